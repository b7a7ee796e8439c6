/*
 * Builds the dialogs around server exchanges on nested GTK main loops, so a call returns only when
 * its dialog is done. A wait starts a timer that polls the job from inside the dialog's loop,
 * draws its progress and answers the dialog itself once the job has finished. Cancelling only asks
 * the job to end; the wait goes on until the job reports that it has.
 */
#include "gui/dialogs/net-dialogs.h"
#include "core/base/i18n.h"

#include "gui/base/icons.h"
#include "core/net/http-client.h"
#include "core/base/report.h"
#include "core/net/upload.h"

int run_info_dialog(Gtk::Window &parent, const Glib::ustring &title, const Glib::ustring &markup,
                    bool modal, bool ok_button, const std::vector<DialogButton> &buttons) {
  Gtk::MessageDialog dialog(parent, markup, true, Gtk::MESSAGE_INFO,
                            ok_button ? Gtk::BUTTONS_OK : Gtk::BUTTONS_NONE, modal);
  for (const DialogButton &button : buttons) dialog.add_button(button.label, button.response);
  dialog.set_title(title);
  give_app_icons(dialog);
  int response = dialog.run();
  dialog.hide();
  return response;
}

std::vector<DialogButton> follow_up_buttons() {
  std::vector<DialogButton> buttons;
  // The labels are translated on each call, so they follow the language in force then.
  for (const FollowUpButton &button : FOLLOW_UP_BUTTONS)
    buttons.push_back({_(button.label), button.response});
  return buttons;
}

void BusyCursor::set(bool busy) {
  Glib::RefPtr<Gdk::Window> gdk_window = window_.get_window();
  // An unrealized window has no Gdk window yet and so no cursor to change.
  if (!gdk_window) return;
  if (busy)
    gdk_window->set_cursor(Gdk::Cursor::create(window_.get_display(), Gdk::WATCH));
  else
    gdk_window->set_cursor();
  // The request blocks the main loop, so the cursor must reach the screen now.
  window_.get_display()->flush();
}

std::string progress_text(const BackgroundJob &job) {
  std::uint64_t done = job.done_bytes();
  std::int64_t total = job.total_bytes();
  // A known total shows even before the first byte: done 0 with total 500 goes on to the "of"
  // form, while done 0 with total 0 or -1 gives an empty text. A negative total means unknown.
  if (done == 0 && total <= 0) return "";
  if (total >= 0)
    return format_message(_("%s of %s"), byte_count_text(done).c_str(),
                          byte_count_text(static_cast<std::uint64_t>(total)).c_str());
  return format_message(_("%s so far"), byte_count_text(done).c_str());
}

namespace {

// GTK's own response codes are negative, so a positive one cannot be mistaken for Cancel or a
// closed window.
constexpr int RESPONSE_FINISHED = 1;

// Only one exchange at a time: a second one started from within the first's
// dialog (nothing the user can do) simply blocks.
bool progress_shown = false;

}  // namespace

void ProgressWaiter::wait(BackgroundJob &job) {
  if (progress_shown) {
    BlockingWaiter().wait(job);
    return;
  }
  progress_shown = true;
  Gtk::Dialog dialog(_(TITLE), parent_, true);
  dialog.set_name(DIALOG_NAME);
  dialog.set_resizable(false);
  dialog.set_default_size(380, -1);
  give_app_icons(dialog);
  Gtk::Box *area = dialog.get_content_area();
  area->set_spacing(8);
  area->set_border_width(12);
  Gtk::Label what(job.what() + "…");
  what.set_xalign(0);
  Gtk::ProgressBar bar;
  Gtk::Label bytes;
  bytes.set_xalign(0);
  area->pack_start(what, Gtk::PACK_SHRINK);
  area->pack_start(bar, Gtk::PACK_SHRINK);
  if (job.counts_bytes) area->pack_start(bytes, Gtk::PACK_SHRINK);
  Gtk::Button *cancel = dialog.add_button("gtk-cancel", Gtk::RESPONSE_CANCEL);
  dialog.show_all_children();

  auto update = [&]() {
    job.check_deadline();
    std::int64_t total = job.total_bytes();
    // A total of 0 or below would give no usable fraction, so the bar only pulses.
    if (total > 0)
      bar.set_fraction(static_cast<double>(job.done_bytes()) / static_cast<double>(total));
    else
      bar.pulse();
    if (job.counts_bytes) bytes.set_text(progress_text(job));
    if (job.finished()) dialog.response(RESPONSE_FINISHED);
    return true;
  };
  // The callback holds references to the locals of this call, so it must be disconnected before
  // they go.
  sigc::connection timer = Glib::signal_timeout().connect(update, 100);
  // After a cancel the dialog runs again until the timer sees the job finished; a job already
  // finished skips the dialog.
  while (!job.finished()) {
    if (dialog.run() == RESPONSE_FINISHED) break;
    // Cancel, Escape or the window frame: the job ends as a failure.
    job.cancel(CANCELLED_REASON);
    cancel->set_sensitive(false);
    what.set_text(_("Cancelling…"));
  }
  timer.disconnect();
  dialog.hide();
  progress_shown = false;
}
