// Opening, starting, deleting and closing surveys: the window operations
// that replace or end the window, each asking first about unsaved changes.
#include <cstdio>

#include <glibmm/markup.h>

#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "gui/base/icons.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "gui/pages/listed-panel.h"
#include "core/app/survey-catalogue.h"
#include "gui/dialogs/survey-preview.h"
#include "core/survey/trim-blanks.h"
#include "gui/window/window-keeper.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/dialogs/question-dialog.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/window/survey-window.h"

namespace {

// The open and delete dialogs: a chooser over the survey folders whose
// preview label describes the file under the cursor.
class SurveyChooser {
 public:
  // The patterns share one filter, so a file is listed when it matches at least one of them. The
  // accept button answers RESPONSE_OK and every other way out answers something else, so the
  // callers need to test for that one value only.
  SurveyChooser(SurveyWindow &parent, const char *title, const std::string &folder,
                const Gtk::StockID &accept, const std::vector<const char *> &patterns)
      : dialog(parent, title, Gtk::FILE_CHOOSER_ACTION_OPEN) {
    give_app_icons(dialog);
    dialog.set_local_only(true);
    dialog.set_current_folder(folder);
    dialog.add_button(Gtk::Stock::CANCEL, Gtk::RESPONSE_CANCEL);
    dialog.add_button(accept, Gtk::RESPONSE_OK);
    auto filter = Gtk::FileFilter::create();
    filter->set_name(_("MAROLA survey files"));
    for (const char *pattern : patterns) filter->add_pattern(pattern);
    dialog.add_filter(filter);
    preview.set_line_wrap(true);
    preview.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    dialog.set_extra_widget(preview);
    MyApp &app = *parent.app;
    // The handler keeps a pointer to this object, so a chooser must not be copied or moved once
    // built; both callers hold it as a local for as long as the dialog runs.
    dialog.signal_update_preview().connect(
        [this, &app] { show_survey_preview(app, dialog, preview); });
  }

  Gtk::FileChooserDialog dialog;
  Gtk::Label preview;
};

}  // namespace

// The question about unsaved changes comes before the chooser. STATUS_CANCELLED stands for a
// refusal at either of them, and this window then stays open; otherwise the result is that of the
// load.
int SurveyWindow::open_survey_dialog() {
  const std::string folder = app->survey_dir(MyApp::IN_PROGRESS);
  debug_printf(2, "survey dir is %s\n", folder.c_str());
  if (!check_file_save_okay(_("closing it to open a different survey"))) return STATUS_CANCELLED;
  SurveyChooser chooser(*this, _("Open saved survey"), folder, Gtk::Stock::OPEN,
                        {"*.MAROLA-Survey", "*.MAROLA_survey"});
  const int answer = chooser.dialog.run();
  if (answer != Gtk::RESPONSE_OK) {
    debug_printf(0, "filedlg for open returned %d\n", answer);
    return STATUS_CANCELLED;
  }
  const std::string path = chooser.dialog.get_filename();
  debug_printf(0, "filedlg for open selected %s\n", path.c_str());
  // The chooser lives until this function returns, so without the hide it would stay on screen
  // during the load and over a possible error message.
  chooser.dialog.hide();
  return open_survey_in_new_window(path);
}

// The survey is loaded into a second window while this one is still open. A failed load discards
// only the new window, so the user is back where they were; this window is hidden after a success
// alone.
int SurveyWindow::open_survey_in_new_window(const std::string &path) {
  SurveyWindow *fresh = make_kept_survey_window(*app);
  const int status = fresh->load_survey(path);
  if (status != STATUS_OK) {
    discard_kept_window(fresh);
    return status;
  }
  fresh->show();
  hide();
  return status;
}

void SurveyWindow::start_new_survey() {
  if (!check_file_save_okay(_("closing it to start a new survey"))) return;
  SurveyWindow *fresh = make_kept_survey_window(*app);
  carry_over_into(*fresh);
  // Has to follow carry_over_into: it fills the fields only when both are empty, so a member
  // carried over from this window wins over the remembered one. In the other order, blank fields
  // here would wipe what was remembered.
  fresh->fill_remembered_member();
  std::string error_text;
  // Values filled in by the program must not count as unsaved changes, so the texts compared
  // against are taken after all the filling. Both builds write to document_text, so the first
  // result is copied before the second build replaces it.
  fresh->build_survey_xml(error_text, true);
  fresh->survey.saved_text_no_member = fresh->survey.document_text;
  fresh->build_survey_xml(error_text, false);
  fresh->survey.saved_text = fresh->survey.document_text;
  // With an id but no last name the window opens on the member page; with both it goes straight to
  // the location page.
  const bool member_known = !fresh->member_page->member_id_entry->get_text().empty() &&
                            !fresh->member_page->last_name_entry->get_text().empty();
  fresh->go_to_page(member_known ? fresh->location_page->page_number
                                 : fresh->member_page->page_number);
  fresh->show();
  // The first field of the page shown, not the page tabs, takes the keys.
  fresh->first_empty_member_field().grab_focus();
  hide();
}

// What a volunteer doing several dives in a row keeps: who, where, which
// kind of survey, and how species names are shown.
void SurveyWindow::carry_over_into(SurveyWindow &fresh) {
  fresh.member_page->member_id_entry->set_text(trim_blanks(member_page->member_id_entry->get_text()));
  fresh.member_page->last_name_entry->set_text(trim_blanks(member_page->last_name_entry->get_text()));
  fresh.location_page->subregion_box->select_label(location_page->subregion_box->active_label());
  const DropDownBox &types = *location_page->survey_subtype_box;
  // With no type chosen here, the new window keeps its own initial choice.
  if (types.active_id() != types.none_id)
    fresh.location_page->survey_subtype_box->select_id(types.active_id());
  const ListedPanel &from = *listed_page;
  ListedPanel &to = *fresh.listed_page;
  for (auto [source, target] : {std::pair{from.name_display_common, to.name_display_common},
                                {from.name_display_scientific, to.name_display_scientific},
                                {from.name_display_both, to.name_display_both}}) {
    if (source->get_active()) target->set_active(true);
  }
  // Copied whether on or off, while the name choices above pass on only the one that is active.
  to.spanish_enable->set_active(from.spanish_enable->get_active());
}

void SurveyWindow::close_survey() {
  if (check_file_save_okay(_("closing this survey"))) hide();
}

void SurveyWindow::quit_program() {
  if (check_file_save_okay(_("exiting this program"))) hide();
}

// GTK reads true as "handled, do not close", hence the negation: when the user cancels at the
// question, the check gives false, this returns true and the window stays.
bool SurveyWindow::on_delete_event(GdkEventAny *) {
  return !check_file_save_okay(_("closing this survey"));
}

// Asks nothing about unsaved changes, since this window stays open with its survey whatever is
// deleted.
void SurveyWindow::delete_survey_dialog() {
  const std::string folder = app->survey_dir(MyApp::TOP_LEVEL);
  debug_printf(2, "survey dir is %s\n", folder.c_str());
  SurveyChooser chooser(*this, _("Delete saved survey"), folder, Gtk::Stock::DELETE,
                        {"*.MAROLA-Survey"});
  const int answer = chooser.dialog.run();
  if (answer != Gtk::RESPONSE_OK) {
    debug_printf(0, "filedlg for delete returned %d\n", answer);
    return;
  }
  const std::string path = chooser.dialog.get_filename();
  debug_printf(0, "filedlg for open selected %s\n", path.c_str());
  confirm_and_delete(path);
}

// Returns true only when the file is gone. An empty description means the file could not be
// recognised as a survey, so a file that merely has the right extension is refused before the user
// is asked anything.
bool SurveyWindow::confirm_and_delete(const std::string &path) {
  const std::string description = describe_survey_file(*app, path);
  // For messages only: an ampersand in a folder name is changed by the escaping, so the removal
  // and the recovery copies below must use the plain path.
  const std::string shown_path = Glib::Markup::escape_text(path);
  if (description.empty()) {
    show_error_titled(_("Not a survey file?"), _("%s does not appear to be a saved survey file!"),
                      shown_path.c_str());
    return false;
  }
  const int answer = run_question(
      *this, _("Really delete saved survey?"),
      _("Really delete this survey?\n\n") + Glib::Markup::escape_text(description),
      Gtk::MESSAGE_INFO, {{"gtk-yes", Gtk::RESPONSE_ACCEPT}, {"gtk-cancel", Gtk::RESPONSE_CANCEL}},
      Gtk::RESPONSE_CANCEL);
  if (answer != Gtk::RESPONSE_ACCEPT) return false;
  if (std::remove(path.c_str()) != 0) {
    show_os_error_titled(_("Deletion Failed"), _("Failed to delete survey file %s"),
                         shown_path.c_str());
    return false;
  }
  // Only after the file is really removed: had the deletion failed, the survey would still exist
  // and its recovery copies would still be wanted.
  forget_recovery_copies_of(path);
  start_page->refresh_survey_list();
  return true;
}
