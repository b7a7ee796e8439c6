// Exporting saved surveys to a spreadsheet table: the save dialog and the
// report; the table itself is made by the core (survey-export.h).
#include <glib.h>
#include <glibmm/markup.h>

#include <cstdio>

#include "gui/base/icons.h"
#include "core/app/my-app.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "gui/dialogs/net-dialogs.h"
#include "core/export/survey-export.h"
#include "gui/pages/start-panel.h"
#include "gui/window/survey-window.h"

namespace {

std::string todays_export_name() {
  GDateTime *now = g_date_time_new_now_local();
  const std::string name = export_file_name(g_date_time_get_year(now), g_date_time_get_month(now),
                                            g_date_time_get_day_of_month(now));
  g_date_time_unref(now);
  return name;
}

// Where the table goes; empty when the user cancelled.
std::string ask_export_path(SurveyWindow &window) {
  Gtk::FileChooserDialog dialog(window, "Export Surveys", Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (!app_icons.empty()) dialog.set_icon_list(app_icons);
  dialog.set_local_only(true);
  dialog.set_do_overwrite_confirmation(true);
  dialog.add_button(Gtk::Stock::CANCEL, Gtk::RESPONSE_CANCEL);
  dialog.add_button(Gtk::Stock::SAVE, Gtk::RESPONSE_OK);
  auto filter = Gtk::FileFilter::create();
  filter->set_name("CSV tables");
  filter->add_pattern("*.csv");
  dialog.add_filter(filter);
  dialog.set_current_folder(user_documents_dir());
  dialog.set_current_name(todays_export_name());
  if (dialog.run() != Gtk::RESPONSE_OK) return std::string();
  return dialog.get_filename();
}

}  // namespace

void SurveyWindow::on_export_surveys(const Glib::ustring &) { export_surveys_dialog(); }

int SurveyWindow::export_surveys_dialog() {
  const std::vector<std::string> paths = start_page->chosen_survey_paths();
  if (paths.empty()) {
    run_info_dialog(*this, "Nothing To Export", "There are no saved surveys to export.", true,
                    true);
    return STATUS_CANCELLED;
  }
  const std::string path = ask_export_path(*this);
  if (path.empty()) return STATUS_CANCELLED;
  SurveyExport result;
  try {
    ExportFile file(path);
    result = export_surveys(*app, paths, app->contact_email, file.sink());
    for (const LeftOutFile &left : result.left_out)
      std::fprintf(stderr, "%s: %s\n", left.path.c_str(), left.reason.c_str());
    file.commit();
  } catch (...) {
    const std::string why = capture_error_text("Unknown error (sorry!)", "Unknown error (sorry!)");
    return show_error_titled("Export Failed", "Could not export the surveys to %s:\n%s",
                             Glib::Markup::escape_text(path).c_str(),
                             Glib::Markup::escape_text(why).c_str());
  }
  run_info_dialog(*this, "Surveys Exported",
                  Glib::Markup::escape_text(export_summary(result, path)), true, true);
  return STATUS_OK;
}
