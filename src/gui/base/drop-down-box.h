#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtkmm.h>

// A text drop-down that keeps an integer id beside every label and answers
// none_id when nothing valid is selected.
class DropDownBox : public Gtk::ComboBoxText {
public:
  struct Item {
    int id;
    Glib::ustring label;
  };

  DropDownBox(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  // Adds entries start..n-1, then 0..start-1.
  void fill(const std::vector<int> &values, const std::vector<Glib::ustring> &labels,
            int none, int start);
  void fill_pairs(const std::vector<std::pair<int, Glib::ustring>> &pairs, int none);
  void clear(int none);
  // Appends one item without touching the selection.
  void add_item(int id, const Glib::ustring &label);

  bool select_id(int id);
  bool select_label(const Glib::ustring &label);
  int active_id() const;
  Glib::ustring active_label() const;

  std::vector<Item> items;
  int none_id = -1;
  // Typed digits choose by id (a month by its number) rather than by label.
  void choose_digits_by_id(bool by_id) { digits_by_id = by_id; }

protected:
  // The mouse wheel scrolls the page: a form scrolled past a drop-down must
  // not change its choice unseen.
  bool on_scroll_event(GdkEventScroll *event) override;
  // Typed letters and digits choose, as in a list: "18", "dec", "flo".
  bool on_key_press_event(GdkEventKey *event) override;
  bool on_focus_out_event(GdkEventFocus *event) override;

private:
  void take_items(std::vector<Item> filled, int none);
  bool take_typed(gunichar c, guint32 time);
  std::string typed;
  guint32 typed_at = 0;
  bool digits_by_id = false;
};
