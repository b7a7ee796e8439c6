#pragma once

#include <utility>
#include <vector>

#include <gtkmm.h>

// A modal question with markup text, the program's icons and the given
// buttons (label or stock id, response); answers the response. A question
// that can throw work away names the safe answer as `default_response`, so
// that a hasty Enter keeps everything.
int run_question(Gtk::Window &parent, const Glib::ustring &title, const Glib::ustring &markup,
                 Gtk::MessageType type,
                 const std::vector<std::pair<Glib::ustring, int>> &buttons,
                 int default_response = Gtk::RESPONSE_NONE);
