/*
 * Builds a message dialog on the stack, runs it and hands back the response. Closing the window
 * gives GTK's delete-event response, so callers should test for the accepting answer, not for
 * Cancel.
 */
#include "gui/dialogs/question-dialog.h"

#include "gui/base/icons.h"

int run_question(Gtk::Window &parent, const Glib::ustring &title, const Glib::ustring &markup,
                 Gtk::MessageType type,
                 const std::vector<std::pair<Glib::ustring, int>> &buttons,
                 int default_response) {
  Gtk::MessageDialog dialog(parent, markup, true, type, Gtk::BUTTONS_NONE, true);
  for (const auto &button : buttons)
    dialog.add_button(button.first, button.second);
  if (default_response != Gtk::RESPONSE_NONE)
    dialog.set_default_response(default_response);
  dialog.set_title(title);
  give_app_icons(dialog);
  return dialog.run();
}
