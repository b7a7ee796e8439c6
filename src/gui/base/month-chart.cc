/*
 * Draws a row of equal-width columns, one per bar, and lets both mouse and keyboard read them out.
 * set_bars replaces the data and clears the keyboard position. Drawing and mouse hit-testing both
 * take their columns from bar_geometry, so a tooltip belongs to the column under the pointer.
 * Arrow keys and incoming focus go through focus_bar, which keeps the index in range, renames the
 * accessible object and asks for a redraw.
 */
#include "gui/base/month-chart.h"

#include <algorithm>

namespace {

constexpr double LABEL_HEIGHT = 34;
constexpr double TOP_GAP = 16;
constexpr double SIDE_GAP = 8;

// The theme's accent (the selection colour), for the bars.
Gdk::RGBA accent_colour(const Glib::RefPtr<Gtk::StyleContext> &style, const Gdk::RGBA &fallback) {
  Gdk::RGBA colour;
  if (style->lookup_color("theme_selected_bg_color", colour)) return colour;
  return fallback;
}

}  // namespace

MonthChart::MonthChart() {
  set_has_tooltip(true);
  set_size_request(360, 170);
  set_can_focus(true);
  add_events(Gdk::KEY_PRESS_MASK | Gdk::FOCUS_CHANGE_MASK);
  signal_query_tooltip().connect(sigc::mem_fun(*this, &MonthChart::query_tooltip));
}

void MonthChart::set_bars(std::vector<Bar> bars, const Glib::ustring &text) {
  shown = std::move(bars);
  description = text;
  // An index kept from a longer list would make query_tooltip read past the end of a shorter one.
  focused = -1;
  auto accessible = get_accessible();
  if (accessible) {
    // A name already kept is not read again, because focus_bar may since have appended a bar's
    // text to it.
    if (name.empty()) name = accessible->get_name();
    accessible->set_name(name);
    accessible->set_description(description);
  }
  queue_draw();
}

void MonthChart::focus_bar(int index) {
  // clamp needs an upper bound of at least 0, which an empty chart cannot give.
  if (shown.empty()) return;
  focused = std::clamp(index, 0, static_cast<int>(shown.size()) - 1);
  // A screen reader says the new name: the chart's, then the bar's numbers.
  if (auto accessible = get_accessible())
    accessible->set_name(name + ": " + shown[focused].tooltip);
  trigger_tooltip_query();
  queue_draw();
}

bool MonthChart::on_focus_in_event(GdkEventFocus *event) {
  // Focus first lands on the last bar; focus that returns later keeps its bar.
  if (focused < 0) focus_bar(static_cast<int>(shown.size()) - 1);
  return Gtk::DrawingArea::on_focus_in_event(event);
}

bool MonthChart::on_key_press_event(GdkEventKey *event) {
  const int last = static_cast<int>(shown.size()) - 1;
  switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      focus_bar(focused - 1);
      return true;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      focus_bar(focused + 1);
      return true;
    case GDK_KEY_Home:
      focus_bar(0);
      return true;
    case GDK_KEY_End:
      focus_bar(last);
      return true;
    default:
      return Gtk::DrawingArea::on_key_press_event(event);
  }
}

void MonthChart::bar_geometry(double &left, double &step) const {
  const double width = std::max(1, get_allocated_width()) - 2 * SIDE_GAP;
  // At 376 pixels and 12 bars, (376 - 16) / 12 gives 30 per bar; the empty case avoids dividing by
  // zero.
  step = shown.empty() ? width : width / shown.size();
  left = SIDE_GAP;
}

int MonthChart::bar_at(double x) const {
  double left = 0, step = 0;
  bar_geometry(left, step);
  // The cast below truncates toward zero, so without this test x = 5 would give -0.1 and count as
  // bar 0.
  if (shown.empty() || x < left) return -1;
  const int index = static_cast<int>((x - left) / step);
  return index < static_cast<int>(shown.size()) ? index : -1;
}

bool MonthChart::on_draw(const Cairo::RefPtr<Cairo::Context> &cr) {
  auto style = get_style_context();
  const int width = get_allocated_width(), height = get_allocated_height();
  style->render_background(cr, 0, 0, width, height);
  const Gdk::RGBA text = style->get_color(style->get_state());
  const Gdk::RGBA bar = accent_colour(style, text);
  // Starting at 1 keeps the height division defined when all counts are zero.
  int highest = 1;
  for (const Bar &b : shown) highest = std::max(highest, b.value);
  double left = 0, step = 0;
  bar_geometry(left, step);
  const double base = height - LABEL_HEIGHT;
  const double room = std::max(1.0, base - TOP_GAP);

  // The base line, in the text colour but faint.
  cr->set_source_rgba(text.get_red(), text.get_green(), text.get_blue(), 0.35);
  cr->set_line_width(1);
  // The half pixel centres the one-pixel line on a pixel row, which keeps it sharp.
  cr->move_to(left, base + 0.5);
  cr->line_to(left + step * shown.size(), base + 0.5);
  cr->stroke();

  for (std::size_t i = 0; i < shown.size(); ++i) {
    const double x = left + step * i;
    // At height 170 the room is 170 - 34 - 16 = 120, so a count of 3 beside a highest of 6 is 60
    // tall.
    const double h = room * shown[i].value / highest;
    if (shown[i].value > 0) {
      cr->set_source_rgba(bar.get_red(), bar.get_green(), bar.get_blue(), bar.get_alpha());
      cr->rectangle(x + step * 0.15, base - h, step * 0.7, h);
      cr->fill();
      auto count = create_pango_layout(Glib::ustring::format(shown[i].value));
      int w = 0, lh = 0;
      count->get_pixel_size(w, lh);
      style->render_layout(cr, x + (step - w) / 2, base - h - lh, count);
    }
    if (has_focus() && static_cast<int>(i) == focused)
      style->render_focus(cr, x + 1, TOP_GAP / 2, step - 2, base - TOP_GAP / 2 + LABEL_HEIGHT - 2);
    if (!shown[i].label.empty()) {
      auto label = create_pango_layout(shown[i].label);
      int w = 0, lh = 0;
      label->get_pixel_size(w, lh);
      style->render_layout(cr, x + (step - w) / 2, base + 2, label);
    }
  }
  return true;
}

bool MonthChart::query_tooltip(int x, int, bool keyboard,
                                  const Glib::RefPtr<Gtk::Tooltip> &tip) {
  if (keyboard) {
    tip->set_text(focused >= 0 ? shown[focused].tooltip : description);
    return true;
  }
  const int index = bar_at(x);
  if (index < 0) return false;
  tip->set_text(shown[index].tooltip);
  return true;
}
