/*
 * Hides the label first, so a file without a path or description never leaves the previous file's
 * text showing.
 */
#include "gui/dialogs/survey-preview.h"

#include "core/app/survey-catalogue.h"

void show_survey_preview(MyApp &app, Gtk::FileChooser &chooser, Gtk::Label &label) {
  label.hide();
  const std::string path = chooser.get_preview_filename();
  if (path.empty()) return;
  const std::string description = describe_survey_file(app, path);
  if (description.empty()) return;
  label.set_text(description);
  label.show();
}
