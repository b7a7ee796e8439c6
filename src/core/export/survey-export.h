#pragma once

#include <glibmm/ustring.h>

#include <functional>
#include <string>
#include <vector>

#include "core/survey/survey-file-write.h"

#include "core/export/table-writer.h"

struct DataTables;

// Saved surveys as one spreadsheet table (csv-table.h): a heading row, then
// one row per marked species per survey, the survey's own columns repeated
// on each row; a survey without species gives one row with the species
// columns empty. Coded values come as a code column and a label column; the
// labels are those of the data set in use, and a code it does not know keeps
// its code with an empty label. After the species columns come the
// species' Spanish name, the version of the data set that gave the labels
// and, for an uploaded survey, the day it was uploaded.

// The headings, in column order.
const std::vector<std::string> &export_headings();

// A file that did not go into the table, and why.
struct LeftOutFile {
  std::string path;
  std::string reason;
};

struct ExportCounts {
  int surveys = 0;
  int rows = 0;  // data rows, the heading row not counted
  std::vector<LeftOutFile> left_out;
};

struct SurveyExport : ExportCounts {
  std::string csv;       // the whole CSV table, heading row included
  std::string workbook;  // the whole .xlsx file, when one was asked for
  const std::string &file_bytes() const { return workbook.empty() ? csv : workbook; }
};

// The table of the files, in the order given, row by row into `out`.
ExportCounts export_surveys_to(TableWriter &out, const DataTables &tables,
                               const std::vector<std::string> &paths,
                               const Glib::ustring &contact_email);

// The table of the files, in the order given. A file that cannot be read as a
// survey, by the rules of opening one, is left out whole, with the message
// opening or describing it gives. `contact_email` is named in the message
// for files too old to read.
SurveyExport export_surveys(const DataTables &tables, const std::vector<std::string> &paths,
                            const Glib::ustring &contact_email);

// The table in the form the file name asks for: a workbook for a name ending
// in ".xlsx" (in `workbook`), the CSV table for any other (in `csv`).
SurveyExport export_surveys_for_file(const DataTables &tables,
                                     const std::vector<std::string> &paths,
                                     const Glib::ustring &contact_email,
                                     const std::string &file_name);

// The same CSV table, handed to `sink` piece by piece so that memory does not
// grow with it; the result's `csv` stays empty. What `sink` throws ends the
// export and reaches the caller.
SurveyExport export_surveys(const DataTables &tables, const std::vector<std::string> &paths,
                            const Glib::ustring &contact_email, const ExportSink &sink);

// The table of the survey files below the paths, in survey_files_below's
// order, each file read once.
ExportCounts export_surveys_below_to(TableWriter &out, const DataTables &tables,
                                     const std::vector<std::string> &paths,
                                     const Glib::ustring &contact_email);
SurveyExport export_surveys_below(const DataTables &tables, const std::vector<std::string> &paths,
                                  const Glib::ustring &contact_email, const ExportSink &sink);

// The table written to `path` in the form its name asks for (a workbook for
// ".xlsx", CSV streamed row by row otherwise), through the atomic replace of
// write_export_file; `below` takes the paths as survey_files_below does.
// Throws a Glib::ustring saying why the file could not be written.
ExportCounts export_surveys_to_file(const DataTables &tables, const std::vector<std::string> &paths,
                                    const Glib::ustring &contact_email, const std::string &path,
                                    bool below);

// The survey files below the given paths, in the start page's order: a path
// that is a file is taken as it is; in a folder, its files by member id and
// path, then its subfolders ("In Progress", "Ready To Upload", "Uploaded" in
// that order, the others by name), each in the same way. What a save is still
// writing and the upload receipt log are no surveys and are passed over.
std::vector<std::string> survey_files_below(const std::vector<std::string> &paths);

// The name the window proposes for an export made on that local date:
// "MAROLA-surveys-YYYY-MM-DD.csv", or with the extension given.
std::string export_file_name(int year, int month, int day, const char *extension = ".csv");

// "Exported 3 surveys (7 rows) to PATH." and, for files left out, one more
// line per file with its reason; plain text.
std::string export_summary(const SurveyExport &result, const std::string &path);

// Writes the table to `path` through the atomic replace of survey files, so a
// failure leaves the old file, or none, and nothing half written. Throws a
// Glib::ustring saying why it failed.
void write_export_file(const std::string &path, const std::string &bytes);

// The same replace for a table made piece by piece: sink() takes the pieces,
// commit() puts the whole in place; dropped without commit() nothing changes.
class ExportFile {
 public:
  explicit ExportFile(const std::string &path);

  ExportSink sink();
  void commit();

 private:
  std::string path;
  std::string etag;
  SafeFileWriter file;
};
