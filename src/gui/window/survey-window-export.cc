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
#include "gui/pages/start-panel.h"
#include "gui/window/survey-window.h"

namespace {

const char *const CSV_EXTENSION = ".csv";
const char *const XLSX_EXTENSION = ".xlsx";

std::string todays_export_name(const char *extension) {
  GDateTime *now = g_date_time_new_now_local();
  const std::string name = export_file_name(g_date_time_get_year(now), g_date_time_get_month(now),
                                            g_date_time_get_day_of_month(now), extension);
  g_date_time_unref(now);
  return name;
}

bool ends_with(const std::string &text, const std::string &end) {
  return text.size() >= end.size() &&
         g_ascii_strcasecmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// The name with the extension of the chosen file type in place of a known one.
std::string with_extension(std::string name, const char *extension) {
  for (const char *known : {CSV_EXTENSION, XLSX_EXTENSION})
    if (ends_with(name, known)) name.resize(name.size() - std::string(known).size());
  return name + extension;
}

// The choice of what to export, shown in the save dialog.
class ExportScope {
 public:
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
    all_.set_label(format_message(
        P_("All saved surveys (%d survey)", "All saved surveys (%d surveys)", all), all));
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

  Gtk::Widget &widget() { return box_; }

  std::vector<std::string> paths() const {
    if (survey_.get_active()) return {choices_.survey_path};
    if (heading_.get_active()) return choices_.heading_paths;
    return choices_.all_paths;
  }

 private:
  const StartPanel::ExportChoices &choices_;
  Gtk::Box box_;
  Gtk::Label heading_label_;
  Gtk::RadioButton survey_, heading_, all_;
};

Glib::RefPtr<Gtk::FileFilter> add_filter(Gtk::FileChooserDialog &dialog, const Glib::ustring &name,
                                         const char *pattern) {
  auto filter = Gtk::FileFilter::create();
  filter->set_name(name);
  filter->add_pattern(pattern);
  dialog.add_filter(filter);
  return filter;
}

// Where the table goes and which surveys it takes; an empty path when the
// user cancelled.
std::string ask_export_path(SurveyWindow &window, ExportScope &scope) {
  Gtk::FileChooserDialog dialog(window, _("Export Surveys"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (!app_icons.empty()) dialog.set_icon_list(app_icons);
  dialog.set_local_only(true);
  dialog.set_do_overwrite_confirmation(true);
  dialog.add_button(Gtk::Stock::CANCEL, Gtk::RESPONSE_CANCEL);
  dialog.add_button(Gtk::Stock::SAVE, Gtk::RESPONSE_OK);
  auto csv = add_filter(dialog, _("CSV tables"), "*.csv");
  auto xlsx = add_filter(dialog, _("Spreadsheet workbooks (.xlsx)"), "*.xlsx");
  dialog.set_filter(csv);
  dialog.set_extra_widget(scope.widget());
  dialog.set_default_size(820, 560);
  dialog.set_current_folder(user_documents_dir());
  dialog.set_current_name(todays_export_name(CSV_EXTENSION));
  // Choosing a file type puts its extension on the name.
  dialog.property_filter().signal_changed().connect([&dialog, xlsx]() {
    const bool workbook = dialog.get_filter() == xlsx;
    dialog.set_current_name(
        with_extension(dialog.get_current_name(), workbook ? XLSX_EXTENSION : CSV_EXTENSION));
  });
  if (dialog.run() != Gtk::RESPONSE_OK) return std::string();
  std::string path = dialog.get_filename();
  if (ends_with(path, CSV_EXTENSION) || ends_with(path, XLSX_EXTENSION)) return path;
  // A name without a known extension takes that of the chosen type; the
  // dialog asked about the name as typed, so a file of the longer name is
  // asked about here, and Cancel exports nothing.
  path += dialog.get_filter() == xlsx ? XLSX_EXTENSION : CSV_EXTENSION;
  dialog.hide();
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) &&
      run_question(window, _("Replace the file?"),
                   Glib::Markup::escape_text(
                       format_message(_("A file named \"%s\" already exists. Replace it?"),
                                      Glib::path_get_basename(path).c_str())),
                   Gtk::MESSAGE_QUESTION,
                   {{"gtk-cancel", Gtk::RESPONSE_CANCEL}, {_("_Replace"), Gtk::RESPONSE_ACCEPT}},
                   Gtk::RESPONSE_CANCEL) != Gtk::RESPONSE_ACCEPT)
    return std::string();
  return path;
}

}  // namespace

void SurveyWindow::on_export_surveys(const Glib::ustring &) { export_surveys_dialog(); }

int SurveyWindow::export_surveys_dialog() {
  const StartPanel::ExportChoices choices = start_page->export_choices();
  if (choices.all_paths.empty()) {
    run_info_dialog(*this, _("Nothing To Export"), _("There are no saved surveys to export."), true,
                    true);
    return STATUS_CANCELLED;
  }
  ExportScope scope(choices, current_page() == start_page->page_number);
  const std::string path = ask_export_path(*this, scope);
  if (path.empty()) return STATUS_CANCELLED;
  try {
    const SurveyExport result =
        export_surveys_for_file(*app, scope.paths(), app->contact_email, path);
    for (const LeftOutFile &file : result.left_out)
      std::fprintf(stderr, "%s: %s\n", file.path.c_str(), file.reason.c_str());
    write_export_file(path, result.file_bytes());
    run_info_dialog(*this, _("Surveys Exported"),
                    Glib::Markup::escape_text(export_summary(result, path)), true, true);
  } catch (...) {
    const std::string why =
        capture_error_text(_("Unknown error (sorry!)"), _("Unknown error (sorry!)"));
    return show_error_titled(_("Export Failed"), _("Could not export the surveys to %s:\n%s"),
                             Glib::Markup::escape_text(path).c_str(),
                             Glib::Markup::escape_text(why).c_str());
  }
  return STATUS_OK;
}
