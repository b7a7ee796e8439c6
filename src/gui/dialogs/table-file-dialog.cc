#include "gui/dialogs/table-file-dialog.h"

#include <glib.h>
#include <glibmm/markup.h>
#include <glibmm/miscutils.h>

#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/survey-folders.h"
#include "gui/base/icons.h"
#include "gui/dialogs/question-dialog.h"

const char *const CSV_EXTENSION = ".csv";
const char *const XLSX_EXTENSION = ".xlsx";

namespace {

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

Glib::RefPtr<Gtk::FileFilter> add_filter(Gtk::FileChooserDialog &dialog, const Glib::ustring &name,
                                         const char *pattern) {
  auto filter = Gtk::FileFilter::create();
  filter->set_name(name);
  filter->add_pattern(pattern);
  dialog.add_filter(filter);
  return filter;
}

}  // namespace

std::string ask_table_file(Gtk::Window &window, const Glib::ustring &title,
                           const std::string &proposed_name, Gtk::Widget *extra) {
  Gtk::FileChooserDialog dialog(window, title, Gtk::FILE_CHOOSER_ACTION_SAVE);
  give_app_icons(dialog);
  dialog.set_local_only(true);
  dialog.set_do_overwrite_confirmation(true);
  dialog.add_button(Gtk::Stock::CANCEL, Gtk::RESPONSE_CANCEL);
  dialog.add_button(Gtk::Stock::SAVE, Gtk::RESPONSE_OK);
  auto csv = add_filter(dialog, _("CSV tables"), "*.csv");
  auto xlsx = add_filter(dialog, _("Spreadsheet workbooks (.xlsx)"), "*.xlsx");
  dialog.set_filter(csv);
  if (extra) {
    dialog.set_extra_widget(*extra);
    dialog.set_default_size(820, 560);
  }
  dialog.set_current_folder(user_documents_dir());
  dialog.set_current_name(proposed_name);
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

