#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

// Information dialogs of the uploads and the update check. Each runs until
// answered and returns the response; it is gone when the call returns.
struct DialogButton {
  Glib::ustring label;  // a label or a stock id such as "gtk-yes"
  int response;
};

// `modal`: whether the dialog is modal; `ok_button`: whether it has the
// standard OK button before the given ones.
int run_info_dialog(Gtk::Window &parent, const Glib::ustring &title, const Glib::ustring &markup,
                    bool modal, bool ok_button, const std::vector<DialogButton> &buttons = {});

// The upload report's follow-up buttons: "Open Saved Survey", "Start New
// Survey", "Quit Program".
std::vector<DialogButton> follow_up_buttons();

// Shows the wait cursor on a window while requests block it.
class BusyCursor {
 public:
  explicit BusyCursor(Gtk::Window &window) : window_(window) {}
  void set(bool busy);

 private:
  Gtk::Window &window_;
};
