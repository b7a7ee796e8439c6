#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "core/base/i18n.h"
#include "core/net/background-job.h"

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

// Waits for a server exchange or an unpack with a modal progress dialog over
// the window: it says what is being sent or fetched, counts the bytes where
// that means something, and its Cancel button ends the job as "cancelled".
// The window goes on drawing meanwhile, but takes no input.
class ProgressWaiter : public JobWaiter {
 public:
  explicit ProgressWaiter(Gtk::Window &parent) : parent_(parent) {}
  void wait(BackgroundJob &job) override;

  // The dialog's widget name, by which tests tell it from the others.
  static constexpr const char *DIALOG_NAME = "progress-dialog";
  static constexpr const char *TITLE = N_("Please wait");

 private:
  Gtk::Window &parent_;
};

// "1.5 MiB of 3.0 MiB", "12 KiB so far"; empty before the first byte.
std::string progress_text(const BackgroundJob &job);
