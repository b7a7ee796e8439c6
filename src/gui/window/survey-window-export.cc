// Exporting saved surveys to a spreadsheet table: the save dialog with what
// to export and in which form, and the report; the table itself is made by
// the core (survey-export.h).
#include <glib.h>
#include <glibmm/markup.h>
#include <glibmm/miscutils.h>

#include <cstdio>

#include "core/app/my-app.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "core/export/survey-export.h"
#include "core/export/xlsx-table.h"
#include "gui/base/icons.h"
#include "gui/dialogs/net-dialogs.h"
#include "gui/dialogs/question-dialog.h"
#include "gui/dialogs/table-file-dialog.h"
#include "gui/pages/start-panel.h"
#include "gui/window/survey-window.h"

namespace {

// Uses the local date, so the proposed name matches the user's calendar day. The GDateTime is
// owned here and released once its three fields are read.
std::string todays_export_name(const char *extension) {
  GDateTime *now = g_date_time_new_now_local();
  const std::string name = export_file_name(g_date_time_get_year(now), g_date_time_get_month(now),
                                            g_date_time_get_day_of_month(now), extension);
  g_date_time_unref(now);
  return name;
}

// The choice of what to export, shown in the save dialog.
class ExportScope {
 public:
  // Builds three radio buttons from the choices and picks the one to start with. An option that
  // has nothing behind it stays visible but greyed out, and its label says why.
  ExportScope(const StartPanel::ExportChoices &choices, bool start_page_shown)
      : choices_(choices), box_(Gtk::ORIENTATION_VERTICAL, 4) {
    const int all = static_cast<int>(choices.all_paths.size());
    const int under = static_cast<int>(choices.heading_paths.size());
    heading_label_.set_markup(Glib::ustring("<b>") + _("What to export") + "</b>");
    heading_label_.set_halign(Gtk::ALIGN_START);
    box_.pack_start(heading_label_, Gtk::PACK_SHRINK);
    survey_.set_label(
        choices.survey_path.empty()
            ? std::string(_("The chosen survey (no survey is chosen)"))
            : format_message(_("The chosen survey: %s"), choices.survey_label.c_str()));
    heading_.set_label(
        choices.heading_label.empty()
            ? std::string(_("The surveys under the chosen heading (no heading is chosen)"))
            : format_message(P_("The surveys under \"%s\" (%d survey)",
                                "The surveys under \"%s\" (%d surveys)", under),
                             choices.heading_label.c_str(), under));
    // The count serves twice, to pick the singular or plural text and to fill it in: 1 gives "(1
    // survey)" and 5 gives "(5 surveys)".
    all_.set_label(format_message(
        P_("All saved surveys (%d survey)", "All saved surveys (%d surveys)", all), all));
    // One group keeps exactly one button active, so paths() can test two of them and take the
    // third as what remains.
    heading_.join_group(survey_);
    all_.join_group(survey_);
    survey_.set_sensitive(!choices.survey_path.empty());
    heading_.set_sensitive(!choices.heading_label.empty());
    for (Gtk::RadioButton *button : {&survey_, &heading_, &all_})
      box_.pack_start(*button, Gtk::PACK_SHRINK);
    // What the start page shows chosen is meant; elsewhere a hidden cursor is not.
    if (start_page_shown && !choices.survey_path.empty())
      survey_.set_active(true);
    else if (start_page_shown && choices.row_chosen)
      heading_.set_active(true);
    else
      all_.set_active(true);
    box_.show_all();
  }

  // The box stays a member of this object, so the scope must outlive the dialog that shows it.
  Gtk::Widget &widget() { return box_; }

  // Reads the buttons at the time of the call, so it gives the user's final choice only after the
  // dialog has closed.
  std::vector<std::string> paths() const {
    if (survey_.get_active()) return {choices_.survey_path};
    if (heading_.get_active()) return choices_.heading_paths;
    return choices_.all_paths;
  }

 private:
  // A reference, not a copy: the choices must live as long as this object, since paths() still
  // reads them.
  const StartPanel::ExportChoices &choices_;
  Gtk::Box box_;
  Gtk::Label heading_label_;
  Gtk::RadioButton survey_, heading_, all_;
};

// Where the table goes and which surveys it takes; an empty path when the
// user cancelled.
std::string ask_export_path(SurveyWindow &window, ExportScope &scope) {
  // The proposed name carries the CSV extension, and the scope's box is handed over to be shown in
  // the same dialog.
  return ask_table_file(window, _("Export Surveys"), todays_export_name(CSV_EXTENSION),
                        &scope.widget());
}

}  // namespace

void SurveyWindow::on_export_surveys(const Glib::ustring &) { export_surveys_dialog(); }

// Returns STATUS_CANCELLED when there is nothing to export or the dialog yields no path, the
// result of the error dialog when the export throws, and STATUS_OK otherwise.
int SurveyWindow::export_surveys_dialog() {
  // Read once and kept to the end of the method, because `scope` refers to it.
  const StartPanel::ExportChoices choices = start_page->export_choices();
  if (choices.all_paths.empty()) {
    run_info_dialog(*this, _("Nothing To Export"), _("There are no saved surveys to export."), true,
                    true);
    return STATUS_CANCELLED;
  }
  ExportScope scope(choices, current_page() == start_page->page_number);
  const std::string path = ask_export_path(*this, scope);
  if (path.empty()) return STATUS_CANCELLED;
  SurveyExport result;
  try {
    // The export returns only the ExportCounts part, so the cast assigns to that base of `result`
    // and leaves its other members as they were.
    static_cast<ExportCounts &>(result) =
        export_surveys_to_file(*app, scope.paths(), app->contact_email, path, false);
  } catch (...) {
    // Called inside the handler, while the exception is still the current one.
    const std::string why =
        capture_error_text(_("Unknown error (sorry!)"), _("Unknown error (sorry!)"));
    // The message is shown as markup, so path and reason are escaped: a folder named "Reef & Bay"
    // would otherwise break it.
    return show_error_titled(_("Export Failed"), _("Could not export the surveys to %s:\n%s"),
                             Glib::Markup::escape_text(path).c_str(),
                             Glib::Markup::escape_text(why).c_str());
  }
  // The reason for each file left out goes to standard error, one line per file; the dialog below
  // shows the summary.
  for (const LeftOutFile &file : result.left_out)
    std::fprintf(stderr, "%s: %s\n", file.path.c_str(), file.reason.c_str());
  run_info_dialog(*this, _("Surveys Exported"),
                  Glib::Markup::escape_text(export_summary(result, path)),
                  true, true);
  return STATUS_OK;
}
