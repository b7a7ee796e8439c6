#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

// A bar chart of one count per month, drawn in the theme's colours. Each bar
// has a tooltip with its month and count, and the whole chart describes
// itself as text to assistive technology. With the keyboard focus, Left and
// Right (Home, End) move between the bars, and the bar in focus names itself.
class MonthChart : public Gtk::DrawingArea {
 public:
  struct Bar {
    Glib::ustring label;    // under the bar, short ("J", "2026")
    Glib::ustring tooltip;  // "March 2026: 3 surveys, 2 dives"
    int value = 0;
  };

  MonthChart();
  // Replaces the bars; `description` is the chart as text.
  void set_bars(std::vector<Bar> bars, const Glib::ustring &description);
  const std::vector<Bar> &bars() const { return shown; }
  // The bar under x, or -1.
  int bar_at(double x) const;
  // The bar the keyboard is on, or -1.
  int focused_bar() const { return focused; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context> &cr) override;
  bool on_key_press_event(GdkEventKey *event) override;
  bool on_focus_in_event(GdkEventFocus *event) override;

 private:
  bool query_tooltip(int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip> &tip);
  void bar_geometry(double &left, double &step) const;
  void focus_bar(int index);
  std::vector<Bar> shown;
  Glib::ustring description;
  Glib::ustring name;
  int focused = -1;
};
