/*
 * Runs the information dialogs around network work and switches a window's wait cursor. The dialog
 * is a local object, so it lives only for the call.
 */
#include "net/net-dialogs.h"

#include "app/icons.h"
#include "net/upload.h"

int run_info_dialog(Gtk::Window &parent, const Glib::ustring &title, const Glib::ustring &markup,
                    bool modal, bool ok_button, const std::vector<DialogButton> &buttons) {
  // The text is parsed as Pango markup, so callers must escape characters such as "&" in plain
  // text.
  Gtk::MessageDialog dialog(parent, markup, true, Gtk::MESSAGE_INFO,
                            ok_button ? Gtk::BUTTONS_OK : Gtk::BUTTONS_NONE, modal);
  for (const DialogButton &button : buttons) dialog.add_button(button.label, button.response);
  dialog.set_title(title);
  if (!app_icons.empty()) dialog.set_icon_list(app_icons);
  int response = dialog.run();
  dialog.hide();
  return response;
}

std::vector<DialogButton> follow_up_buttons() {
  std::vector<DialogButton> buttons;
  for (const FollowUpButton &button : FOLLOW_UP_BUTTONS)
    buttons.push_back({button.label, button.response});
  return buttons;
}

void BusyCursor::set(bool busy) {
  Glib::RefPtr<Gdk::Window> gdk_window = window_.get_window();
  // A window not yet realized has no GDK window and is left alone.
  if (!gdk_window) return;
  if (busy)
    gdk_window->set_cursor(Gdk::Cursor::create(window_.get_display(), Gdk::WATCH));
  else
    gdk_window->set_cursor();
  // The request blocks the main loop, so the cursor must reach the screen now.
  window_.get_display()->flush();
}
