#pragma once

#include <utility>
#include <vector>

#include <gtkmm.h>

// A modal question with markup text, the program's icons and the given
// buttons (label or stock id, response); answers the response.
int run_question(Gtk::Window &parent, const Glib::ustring &title, const Glib::ustring &markup,
                 Gtk::MessageType type,
                 const std::vector<std::pair<Glib::ustring, int>> &buttons);
