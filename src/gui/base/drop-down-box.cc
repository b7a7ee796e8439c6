#include "gui/base/drop-down-box.h"

#include <algorithm>

#include "core/base/debug.h"
#include "core/survey/survey-info-rules.h"

namespace {

// A drop-down laid out as a grid (wrap width set) rebuilds its whole popup
// for every row added; filling it flat and restoring the grid once is many
// times faster for the 31 days.
class FlatWhileFilling {
public:
  explicit FlatWhileFilling(Gtk::ComboBox &box) : box(box), wrap(box.get_wrap_width()) {
    if (wrap)
      box.set_wrap_width(0);
  }
  ~FlatWhileFilling() {
    if (wrap)
      box.set_wrap_width(wrap);
  }

private:
  Gtk::ComboBox &box;
  int wrap;
};

} // namespace

DropDownBox::DropDownBox(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &)
    : Gtk::ComboBoxText(cobject) {}

void DropDownBox::fill(const std::vector<int> &values, const std::vector<Glib::ustring> &labels,
                       int none, int start) {
  FlatWhileFilling flat(*this);
  clear(none);
  for (size_t i : fill_order(labels.size(), start)) {
    int value = i < values.size() ? values[i] : none;
    debug_printf(9, "Adding item: %d = \"%s\"\n", value, labels[i].c_str());
    add_item(value, labels[i]);
  }
  unset_active();
}

void DropDownBox::fill_pairs(const std::vector<std::pair<int, Glib::ustring>> &pairs, int none) {
  FlatWhileFilling flat(*this);
  clear(none);
  for (const auto &pair : pairs)
    add_item(pair.first, pair.second);
  unset_active();
}

void DropDownBox::clear(int none) {
  none_id = none;
  items.clear();
  remove_all();
  unset_active();
}

void DropDownBox::add_item(int id, const Glib::ustring &label) {
  items.push_back({id, label});
  append(label);
}

bool DropDownBox::select_id(int id) {
  if (id == none_id) {
    unset_active();
    return true;
  }
  auto found = std::find_if(items.begin(), items.end(), [id](const Item &i) { return i.id == id; });
  if (found == items.end()) {
    unset_active();
    return false;
  }
  set_active(static_cast<int>(found - items.begin()));
  return true;
}

bool DropDownBox::select_label(const Glib::ustring &label) {
  auto found = std::find_if(items.begin(), items.end(),
                            [&label](const Item &i) { return i.label == label; });
  if (found == items.end()) {
    unset_active();
    return false;
  }
  set_active(static_cast<int>(found - items.begin()));
  return true;
}

int DropDownBox::active_id() const {
  int row = get_active_row_number();
  if (row < 0 || row >= static_cast<int>(items.size()))
    return none_id;
  return items[row].id;
}

Glib::ustring DropDownBox::active_label() const {
  int row = get_active_row_number();
  if (row < 0)
    return Glib::ustring();
  if (row >= static_cast<int>(items.size()))
    return get_active_text();
  return items[row].label;
}

bool DropDownBox::on_scroll_event(GdkEventScroll *) { return false; }
