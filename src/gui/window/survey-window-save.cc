// Saving the survey under a name made from its contents, and asking before
// unsaved changes would be lost.
#include <cstdio>

#include <glibmm/markup.h>

#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "gui/base/icons.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "core/survey/survey-file-name.h"
#include "core/survey/survey-file-write.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/dialogs/question-dialog.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/window/survey-window.h"

namespace {

const char *const NOT_SAVED_TITLE = N_("ERROR: Survey NOT Saved!!!");

enum SavedAnswer { START_NEW = 1, QUIT_PROGRAM = 2, OPEN_SAVED = 3, SAVE_AS_NEW = 4 };

std::string folder_of(const std::string &path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Glib::ustring unsaved_question(const Glib::ustring &reason) {
  // TRANSLATORS: %1 says what the user was about to do ("closing this survey").
  return Glib::ustring::compose(
      _("Survey has been changed without being saved!\nSave it before %1?\nClick Save to save and "
        "proceed,\nNo to <b>abandon your survey</b>,\nor Cancel to do nothing instead of %1."),
      reason);
}

// A moved survey's old copy goes only while it is still what this window
// wrote or read; a copy someone changed since stays where it is.
void remove_old_copy(const std::string &path, const std::string &etag) {
  try {
    if (survey_file_etag(path) != etag) {
      std::printf("Kept %s: it was changed by another program\n", path.c_str());
      return;
    }
  } catch (...) {
    return;
  }
  std::remove(path.c_str());
}

}  // namespace

// A survey started with the member carried over counts as unchanged without
// member data, so either baseline can say that nothing changed. A survey
// whose document cannot be made could not be saved as it is: closing it
// must ask rather than drop what the diver entered.
bool SurveyWindow::survey_has_changes() {
  std::string error_text;
  if (build_survey_xml(error_text, true) != STATUS_OK) return true;
  if (survey.document_text == survey.saved_text_no_member) return false;
  if (build_survey_xml(error_text, false) != STATUS_OK) return true;
  return survey.document_text != survey.saved_text;
}

bool SurveyWindow::check_file_save_okay(const Glib::ustring &reason) {
  if (!survey_has_changes()) return true;
  debug_printf(0, "check_file_save_okay(\"%s\"):\n    last saved = %s\n    now = %s\n",
               reason.c_str(), survey.saved_text.c_str(), survey.document_text.c_str());
  write_recovery_copy();
  const int answer = run_question(*this, _("Survey Not Saved Yet!"), unsaved_question(reason),
                                  Gtk::MESSAGE_WARNING,
                                  {{"gtk-save", Gtk::RESPONSE_ACCEPT},
                                   {"gtk-no", Gtk::RESPONSE_NO},
                                   {"gtk-cancel", Gtk::RESPONSE_CANCEL}});
  if (answer == Gtk::RESPONSE_ACCEPT)
    return save_survey(MyApp::IN_PROGRESS, SAVE_AFTER_PROMPT) == STATUS_OK;
  if (answer == Gtk::RESPONSE_NO) forget_recovery_copy();
  return answer == Gtk::RESPONSE_NO;
}

SurveyNameParts SurveyWindow::survey_name_parts() const {
  const SurveyPanel1 &place = *location_page;
  SurveyNameParts parts;
  parts.member_id = member_page->member_id_entry->get_text();
  parts.subregion_code = survey.subregion_code.raw();
  parts.year = place.year_box->active_id();
  parts.month = place.month_box->active_id();
  parts.mday = place.mday_box->active_id();
  parts.dive_start = place.dive_start_box->active_id();
  parts.zonecode = place.zonecode_entry->get_text();
  return parts;
}

// Only a written file changes where the window's survey lives: after a
// failed write the window still names the file it had, with its tag.
void SurveyWindow::record_saved_file(const std::string &path, const std::string &etag) {
  survey.file_path = path;
  survey.file_etag = etag;
  survey.saved_text = survey.document_text;
  remember_saved_member();
}

// A survey written into another state folder has moved: the copy it left
// is the one this window loaded or last wrote (path and tag), never a file
// found by its name, which may be another survey. Files outside the state
// folders (opened from elsewhere) are the user's own and stay.
void SurveyWindow::remove_moved_copy(const std::string &old_path, const std::string &old_etag,
                                     const std::string &new_path) {
  if (old_path.empty() || old_path == new_path || folder_of(old_path) == folder_of(new_path))
    return;
  const std::string old_folder = folder_of(old_path);
  if (old_folder != app->survey_dir(MyApp::IN_PROGRESS) &&
      old_folder != app->survey_dir(MyApp::READY_TO_UPLOAD))
    return;
  remove_old_copy(old_path, old_etag);
}

int SurveyWindow::save_survey(MyApp::WhichDir folder, SaveMode mode) {
  if (survey.subregion_code.empty())
    return show_error_titled(_(NOT_SAVED_TITLE),
                             _("Sorry, you must select a location before you can save a survey!"));
  if (survey.is_uploaded)
    return show_error_titled(_(NOT_SAVED_TITLE),
                             _("This survey was already uploaded and cannot be changed offline."));
  std::string target = survey.file_path;
  try {
    write_survey_file(folder, survey.file_path, target);
  } catch (...) {
    const std::string why =
        capture_error_text(_("Unknown error (sorry!)"), _("Unknown exception (sorry!)"));
    if (why == _(FILE_CHANGED_MESSAGE)) return offer_save_as_new(folder, mode, target);
    return show_error_titled(_(NOT_SAVED_TITLE), _("FAILED to save survey to %s!\n%s"),
                             Glib::Markup::escape_text(target).c_str(),
                             Glib::Markup::escape_text(why).c_str());
  }
  if (mode != SAVE_SILENT) show_saved_dialog(mode);
  return STATUS_OK;
}

// Writes the survey into `folder` under a name made from its contents;
// `tied_path` is the file it replaces (empty: a new file beside any other);
// `as_new` keeps the name free in every state folder.
// Throws why it could not; `target` then names the file it tried.
void SurveyWindow::write_survey_file(MyApp::WhichDir folder, std::string tied_path,
                                     std::string &target, bool as_new) {
  std::string error_text;
  if (build_survey_xml(error_text, false) != STATUS_OK) throw error_text;
  bool shortened = false;
  const std::string base = survey_file_base_name(survey_name_parts(), &shortened);
  if (shortened)
    std::printf("Member id and zone code shortened in the file name %s so that it fits\n",
                base.c_str());
  // Saved as new, a survey takes a name no state folder holds: it is no
  // other survey's continuation.
  std::vector<std::string> others;
  if (as_new)
    for (MyApp::WhichDir state : {MyApp::IN_PROGRESS, MyApp::READY_TO_UPLOAD, MyApp::UPLOADED})
      if (state != folder) others.push_back(app->survey_dir(state));
  target = find_free_survey_path(app->survey_dir(folder), base, tied_path, others);
  const std::string old_etag = tied_path.empty() ? std::string() : survey.file_etag;
  record_saved_file(target, replace_survey_file(target, survey.document_text, old_etag));
  forget_recovery_copy();
  remove_moved_copy(tied_path, old_etag, target);
  start_page->refresh_survey_list();
}

// Another program changed the file since: it is not overwritten, and every
// further save of it would be refused the same way. A new file keeps both
// versions, theirs and the diver's.
int SurveyWindow::offer_save_as_new(MyApp::WhichDir folder, SaveMode mode,
                                    const std::string &refused) {
  const Glib::ustring text =
      Glib::ustring::compose(_("FAILED to save survey to %1!\n%2\n\n"),
                             Glib::Markup::escape_text(refused),
                             Glib::Markup::escape_text(_(FILE_CHANGED_MESSAGE))) +
      _("Save as New Survey keeps both versions: the other program's in its file, and this "
        "survey in a new file beside it.");
  std::fprintf(stderr, "*** ERROR: %s\n", text.c_str());
  const int answer =
      run_question(*this, _(NOT_SAVED_TITLE), text, Gtk::MESSAGE_ERROR,
                   {{_("Save as New Survey"), SAVE_AS_NEW}, {_("OK"), Gtk::RESPONSE_OK}}, SAVE_AS_NEW);
  if (answer != SAVE_AS_NEW) return STATUS_ERROR;
  return save_as_new_survey(folder, mode);
}

int SurveyWindow::save_as_new_survey(MyApp::WhichDir folder, SaveMode mode) {
  std::string target;
  try {
    write_survey_file(folder, std::string(), target, true);
  } catch (...) {
    const std::string why =
        capture_error_text(_("Unknown error (sorry!)"), _("Unknown exception (sorry!)"));
    return show_error_titled(_(NOT_SAVED_TITLE), _("FAILED to save survey to %s!\n%s"),
                             Glib::Markup::escape_text(target).c_str(),
                             Glib::Markup::escape_text(why).c_str());
  }
  if (mode != SAVE_SILENT) show_saved_dialog(mode);
  return STATUS_OK;
}

void SurveyWindow::show_saved_dialog(SaveMode mode) {
  const Glib::ustring text = Glib::ustring::compose(
      _("Survey saved to %1\n\nTo return to this survey later, select Open Survey under the File "
        "menu."),
      survey.file_path);
  Gtk::MessageDialog dialog(*this, text, false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK, false);
  dialog.set_title(_("Survey Saved"));
  give_app_icons(dialog);
  if (mode == SAVE_INTERACTIVE) {
    dialog.add_button(_("Open Saved Survey"), OPEN_SAVED);
    dialog.add_button(_("Start New Survey"), START_NEW);
    dialog.add_button(_("Quit Program"), QUIT_PROGRAM);
  }
  const int answer = dialog.run();
  dialog.hide();
  if (answer == START_NEW)
    start_new_survey();
  else if (answer == OPEN_SAVED)
    open_survey_dialog();
  else if (answer == QUIT_PROGRAM)
    quit_program();
}
