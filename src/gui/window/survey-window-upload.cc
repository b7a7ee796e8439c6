// The survey window's uploads, update check and data update.
#include <gtkmm/application.h>

#include "core/base/debug.h"
#include "core/app/my-app.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "core/base/version.h"
#include "core/data/data-file-info.h"
#include "core/app/app-data-loader.h"
#include "gui/dialogs/net-dialogs.h"
#include "core/net/update-check.h"
#include "core/net/upload-receipt.h"
#include "core/net/upload.h"
#include "gui/pages/confirm-panel.h"
#include "core/app/survey-catalogue.h"
#include "gui/window/window-keeper.h"
#include "gui/pages/start-panel.h"
#include "gui/window/survey-window.h"

namespace {

// A client whose requests run while a progress dialog over the window waits
// for them, with the wait cursor on the window.
class WindowClient : public HttpClient {
 public:
  // Both members are built around the window before the body wires them up, so the base class
  // receives a hook and a waiter that already exist. Requests made through this client then drive
  // the window's cursor and progress dialog with no further set-up.
  WindowClient(Gtk::Window &window, bool log_exchange)
      : HttpClient(log_exchange), cursor_(window), progress_(window) {
    // The hook captures this object's address, so a client has to stay where it was built for as
    // long as requests can run through it.
    set_busy_hook([this](bool busy) { cursor_.set(busy); });
    set_waiter(&progress_);
  }

 private:
  BusyCursor cursor_;
  ProgressWaiter progress_;
};

// Lets the batch upload call back into the window: sending one file, moving one back to the
// in-progress folder, listing what is still ready, and asking whether to go on. It holds only a
// reference, so the window must outlive it.
class WindowUploadHost : public UploadHost {
 public:
  explicit WindowUploadHost(SurveyWindow &window) : window_(window) {}
  int upload(const std::string &path) override { return window_.upload_survey_file(path); }
  void return_to_in_progress(const std::string &path) override {
    // The move takes its path by reference and leaves the new location in it, so it works on a
    // copy and the original stays available for the comparison below.
    std::string copy = path;
    window_.app->move_survey_file(MyApp::IN_PROGRESS, copy);
    // If the survey moved is the one open in the window, the window must follow it, or later saves
    // and uploads would name a file that is no longer there.
    if (window_.survey.file_path == path) window_.survey.file_path = copy;
  }
  std::vector<std::string> ready_surveys() override { return list_ready_to_upload(*window_.app); }
  bool continue_with(const std::vector<std::string> &still_ready) override {
    std::string text = continue_upload_question_text(
        describe_survey_list(*window_.app, still_ready, window_.survey.file_path));
    // Only Yes continues: No, or closing the dialog without a button, yields false.
    return run_info_dialog(window_, CONTINUE_UPLOAD_QUESTION_TITLE, text, true, false,
                           {{"gtk-yes", Gtk::RESPONSE_ACCEPT}, {"gtk-no", Gtk::RESPONSE_NO}}) ==
           Gtk::RESPONSE_ACCEPT;
  }

 private:
  SurveyWindow &window_;
};

class WindowUpdateHost : public UpdateHost {
 public:
  explicit WindowUpdateHost(SurveyWindow &window) : window_(window) {}
  bool announce_program(const std::string &markup) override {
    return run_info_dialog(window_, NEW_PROGRAM_TITLE, markup, true, false,
                           {{"gtk-ok", Gtk::RESPONSE_ACCEPT}}) == Gtk::RESPONSE_ACCEPT;
  }
  bool offer_data(const std::string &markup) override {
    return run_info_dialog(window_, NEW_DATA_TITLE, markup, true, false,
                           {{"gtk-yes", Gtk::RESPONSE_ACCEPT},
                            {"gtk-cancel", Gtk::RESPONSE_CANCEL}}) == Gtk::RESPONSE_ACCEPT;
  }
  // Passes on the client the update check is already using, so the download shares its progress
  // dialog and cursor.
  int install_data(HttpClient &client, const std::string &archive_url) override {
    return window_.download_and_install_data(client, archive_url);
  }
  void report_up_to_date() override {
    run_info_dialog(window_, UP_TO_DATE_TITLE, UP_TO_DATE_TEXT, false, true);
  }

 private:
  SurveyWindow &window_;
};

// True when the text starts with the given prefix. A text shorter than the prefix simply compares
// unequal: "/a" against "/a/b" gives false, as does the empty path of a survey never saved.
bool begins_with(const std::string &text, const std::string &start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

int SurveyWindow::upload_survey_file(const std::string &path) {
  WindowClient client(*this, debug_level > 0);
  UploadResult result = send_survey_file(client, app->upload_url, path);
  // Where the survey lies afterwards: an accepted one moves to "Uploaded",
  // under a new name when the name is taken there, and its receipt names it so.
  std::string copy = path;
  if (result.accepted) {
    // Only the open survey is locked; in a batch, the other files leave the window's survey
    // editable.
    if (path == survey.file_path) set_read_only();
    app->move_survey_file(MyApp::UPLOADED, copy);
  }
  // The receipt is recorded for refused and cancelled uploads too. For those nothing was moved, so
  // the path is still the one passed in.
  record_upload_receipt(*app, copy, app->upload_url, result);
  if (!result.accepted) {
    const int status = report_upload_failure(result);
    // A cancelled upload goes through the failure report as well, but gets its own status so that
    // callers can tell it from an error.
    return result.cancelled ? STATUS_CANCELLED : status;
  }
  start_page->refresh_survey_list();
  if (survey.file_path == path) survey.file_path = copy;
  return STATUS_OK;
}

// A failed upload has already been reported by the call below, so only success shows a dialog
// here. The update check runs either way, and after a failure it gets CHOICE_NONE, which leads to
// no follow-up action.
int SurveyWindow::upload_and_report(const std::string &path) {
  int choice = CHOICE_NONE;
  if (upload_survey_file(path) == STATUS_OK)
    choice =
        run_info_dialog(*this, UPLOAD_SUCCESS_TITLE, upload_success_text(app->data_entry_page_url),
                        false, true, follow_up_buttons());
  return check_for_updates(choice);
}

void SurveyWindow::on_upload_this(const Glib::ustring &) {
  if (survey.is_uploaded) {
    show_error_titled("ERROR: Survey Already Uploaded!!!",
                      "This survey was already uploaded and cannot be changed offline.");
    return;
  }
  confirm_page->validate_survey();
  if (!survey.is_valid) {
    show_error_titled(CANT_UPLOAD_TITLE, "%s", CANT_UPLOAD_TEXT);
    go_to_page(confirm_page->page_number);
    return;
  }
  // Saving can move and rename the file, so the path to upload is read from the survey only after
  // the save succeeds. The silent mode keeps the "saved" dialog from appearing before the upload.
  if (save_survey(MyApp::READY_TO_UPLOAD, SAVE_SILENT) == STATUS_OK)
    upload_and_report(survey.file_path);
}

void SurveyWindow::on_upload_clicked() {
  confirm_page->validate_survey();
  if (!survey.is_valid) {
    show_error_titled(CANT_UPLOAD_TITLE, "%s", CANT_UPLOAD_TEXT);
    go_to_page(confirm_page->page_number);
    return;
  }
  if (save_survey(MyApp::READY_TO_UPLOAD, SAVE_SILENT) != STATUS_OK) return;
  // Listed after the save, so that the survey just written to the ready folder is counted. With
  // fewer than two entries there is nothing else to offer and the question is skipped.
  std::vector<std::string> ready = list_ready_to_upload(*app);
  if (ready.size() < 2) {
    upload_and_report(survey.file_path);
    return;
  }
  std::string text =
      upload_all_question_text(describe_survey_list(*app, ready, survey.file_path), true);
  int answer = run_info_dialog(*this, UPLOAD_ALL_QUESTION_TITLE, text, true, false,
                               {{"gtk-yes", Gtk::RESPONSE_ACCEPT},
                                {"gtk-no", Gtk::RESPONSE_NO},
                                {"gtk-cancel", Gtk::RESPONSE_CANCEL}});
  // Yes sends the whole list and No just the open survey. Cancel sends nothing, but the survey
  // stays saved in the ready folder.
  if (answer == Gtk::RESPONSE_ACCEPT)
    upload_surveys(ready);
  else if (answer != Gtk::RESPONSE_CANCEL)
    upload_and_report(survey.file_path);
}

void SurveyWindow::upload_all_ready() {
  // The upload reads files from disk, so edits to an open survey that lies in the ready folder are
  // written out before the list is made.
  if (begins_with(survey.file_path, app->survey_dir(MyApp::READY_TO_UPLOAD)) &&
      survey_has_changes())
    save_survey(MyApp::READY_TO_UPLOAD, SAVE_SILENT);
  std::vector<std::string> ready = list_ready_to_upload(*app);
  if (ready.empty()) {
    show_error_titled(NO_SURVEYS_READY_TITLE, "%s", NO_SURVEYS_READY_TEXT);
    return;
  }
  std::string text =
      upload_all_question_text(describe_survey_list(*app, ready, survey.file_path), false);
  if (run_info_dialog(*this, UPLOAD_ALL_QUESTION_TITLE, text, true, false,
                      {{"gtk-yes", Gtk::RESPONSE_ACCEPT}, {"gtk-cancel", Gtk::RESPONSE_CANCEL}}) ==
      Gtk::RESPONSE_ACCEPT)
    upload_surveys(ready);
}

int SurveyWindow::upload_surveys(const std::vector<std::string> &paths) {
  WindowUploadHost host(*this);
  UploadTally tally = upload_each(paths, host);
  // Surveys moved back to the in-progress folder do not refresh the list themselves, so it is
  // refreshed once the batch has ended.
  start_page->refresh_survey_list();
  int choice = run_info_dialog(*this, upload_tally_title(tally),
                               upload_tally_text(tally, app->data_entry_page_url), false, false,
                               follow_up_buttons());
  return check_for_updates(choice);
}

int SurveyWindow::check_for_updates(int choice) {
  int result;
  {
    // The inner block destroys the client, and with it the progress dialog and busy cursor, before
    // the follow-up below opens dialogs or replaces the window.
    WindowClient client(*this, debug_level > 1);
    WindowUpdateHost host(*this);
    LocalVersions ours{PROGRAM_VERSION, app->data_file_info->timestamp,
                       app->data_file_info->updated};
    result = run_update_check(client, app->version_url, ours, host);
  }
  switch (choice) {
    case CHOICE_START_NEW:
      start_new_survey();
      return STATUS_OK;
    case CHOICE_QUIT:
      quit_program();
      return STATUS_OK;
    case CHOICE_OPEN_SAVED:
      // If no survey was opened, control goes on to the rebuild check, just as when no follow-up
      // was chosen.
      if (open_survey_dialog() == STATUS_OK) return STATUS_OK;
      break;
    default:
      break;
  }
  if (result == STATUS_DATA_RELOADED) rebuild_on_new_data();
  return result;
}

// Only installs and announces the data. The window is rebuilt later by check_for_updates, once the
// client working on this window is gone.
int SurveyWindow::download_and_install_data(HttpClient &client, const std::string &address) {
  int status = install_data_update(*app, client, address);
  if (status == STATUS_DATA_RELOADED)
    run_info_dialog(*this, DATA_INSTALLED_TITLE, DATA_INSTALLED_TEXT, false, true);
  return status;
}

void SurveyWindow::rebuild_on_new_data() {
  // The new window shows the survey as last saved; unsaved changes would be
  // lost without a word, so they are offered for saving first. Cancel keeps
  // this window, on the previous tables, which stay valid.
  if (!check_file_save_okay("switching to the new data files")) return;
  SurveyWindow *fresh = make_kept_survey_window(*app);
  // The survey is read back from its file. One that was never saved has no path, so the new window
  // stays as it was made.
  if (!survey.file_path.empty()) fresh->load_survey(survey.file_path);
  fresh->show();
  hide();
}
