#pragma once

#include <string>

#include <gtkmm.h>

// The save dialog of a spreadsheet table: a CSV table or a workbook (.xlsx),
// chosen by a file-type choice that puts its extension on the name, in the
// user's documents folder. `extra` (may be null) is shown below the files.
// A name typed without a known extension takes the chosen type's, and a file
// of that longer name is asked about before it is replaced. Gives the path,
// or an empty path when the user cancelled.
std::string ask_table_file(Gtk::Window &parent, const Glib::ustring &title,
                           const std::string &proposed_name, Gtk::Widget *extra);

extern const char *const CSV_EXTENSION;
extern const char *const XLSX_EXTENSION;
