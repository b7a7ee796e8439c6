#pragma once

#include <gtkmm.h>

// Calls `changed` whenever an entry, drop-down or check button in the widget
// or anywhere below it changes.
void connect_to_changes(Gtk::Widget &widget, const sigc::slot<void> &changed);
