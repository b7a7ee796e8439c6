#include "gui/base/drop-down-box.h"

#include <algorithm>

#include "core/base/debug.h"
#include "core/species/quick-entry.h"
#include "core/survey/survey-info-rules.h"

namespace {

// The rows as a model of their own, of the columns a text drop-down keeps
// (its text, then an id it leaves empty).
Glib::RefPtr<Gtk::TreeModel> text_rows(const std::vector<DropDownBox::Item> &items) {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  for (const DropDownBox::Item &item : items)
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, item.label.c_str(), -1);
  return Glib::wrap(GTK_TREE_MODEL(store));
}

} // namespace

DropDownBox::DropDownBox(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &)
    : Gtk::ComboBoxText(cobject) {}

void DropDownBox::fill(const std::vector<int> &values, const std::vector<Glib::ustring> &labels,
                       int none, int start) {
  std::vector<Item> filled;
  for (size_t i : fill_order(labels.size(), start)) {
    int value = i < values.size() ? values[i] : none;
    debug_printf(9, "Adding item: %d = \"%s\"\n", value, labels[i].c_str());
    filled.push_back({value, labels[i]});
  }
  take_items(std::move(filled), none);
}

void DropDownBox::fill_pairs(const std::vector<std::pair<int, Glib::ustring>> &pairs, int none) {
  std::vector<Item> filled;
  for (const auto &pair : pairs) filled.push_back({pair.first, pair.second});
  take_items(std::move(filled), none);
}

// A drop-down laid out as a grid (wrap width set) rebuilds its whole popup
// for every row added to its model; given a filled model, it builds it once.
void DropDownBox::take_items(std::vector<Item> filled, int none) {
  unset_active();
  none_id = none;
  set_model(text_rows(filled));
  items = std::move(filled);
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

namespace {

// A pause this long starts a new word, as in the toolkit's list search.
constexpr guint32 TYPING_PAUSE_MS = 1500;

} // namespace

bool DropDownBox::on_key_press_event(GdkEventKey *event) {
  const auto held = event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  const gunichar c = gdk_keyval_to_unicode(event->keyval);
  if (!held && c && g_unichar_isgraph(c) && take_typed(c, event->time))
    return true;
  return Gtk::ComboBoxText::on_key_press_event(event);
}

bool DropDownBox::on_focus_out_event(GdkEventFocus *event) {
  typed.clear();
  return Gtk::ComboBoxText::on_focus_out_event(event);
}

bool DropDownBox::take_typed(gunichar c, guint32 time) {
  if (items.empty())
    return false;
  if (time - typed_at > TYPING_PAUSE_MS)
    typed.clear();
  typed_at = time;
  const bool digit = c >= '0' && c <= '9';
  std::vector<std::string> keys;
  for (const Item &item : items)
    keys.push_back(digit && digits_by_id ? std::to_string(item.id) : fold_for_matching(item.label));
  const std::string one = fold_for_matching(Glib::ustring(1, c));
  // What was typed so far goes on; a key that fits nothing with it starts anew.
  long found = typed_choice(keys, typed + one);
  if (found >= 0) {
    typed += one;
  } else {
    typed = one;
    found = typed_choice(keys, typed);
  }
  if (found < 0) {
    error_bell();
    return true;
  }
  set_active(static_cast<int>(found));
  return true;
}
