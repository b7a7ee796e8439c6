#pragma once

#include <gtkmm/builder.h>

// Gives the window's fields the names a screen reader announces: every
// drop-down is named after its caption (or, for the day and year beside the
// month, by what it holds), every tree by what it lists. A named drop-down
// also stops the toolkit from announcing a choice that has been cleared.
void name_fields_for_screen_readers(const Glib::RefPtr<Gtk::Builder> &builder);
