/*
 * Hooks one slot to the change signals of a whole widget tree by recursing through its containers.
 */
#include "gui/base/widget-changes.h"

void connect_to_changes(Gtk::Widget &widget, const sigc::slot<void> &changed) {
  if (auto *entry = dynamic_cast<Gtk::Entry *>(&widget))
    entry->signal_changed().connect(changed);
  else if (auto *combo = dynamic_cast<Gtk::ComboBox *>(&widget))
    combo->signal_changed().connect(changed);
  else if (auto *toggle = dynamic_cast<Gtk::ToggleButton *>(&widget))
    toggle->signal_toggled().connect(changed);
  // Not an else branch: buttons and combo boxes are containers too. Children added later are not
  // connected.
  if (auto *container = dynamic_cast<Gtk::Container *>(&widget))
    for (Gtk::Widget *child : container->get_children()) connect_to_changes(*child, changed);
}
