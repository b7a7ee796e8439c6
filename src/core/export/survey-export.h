#pragma once

#include <glibmm/ustring.h>

#include <functional>
#include <string>
#include <vector>

#include "core/survey/survey-file-write.h"

struct DataTables;

// Saved surveys as one spreadsheet table (csv-table.h): a heading row, then
// one row per marked species per survey, the survey's own columns repeated
// on each row; a survey without species gives one row with the species
// columns empty. Coded values come as a code column and a label column; the
// labels are those of the data set in use, and a code it does not know keeps
// its code with an empty label.

// The headings, in column order.
const std::vector<std::string> &export_headings();

// A file that did not go into the table, and why.
struct LeftOutFile {
  std::string path;
  std::string reason;
};

struct SurveyExport {
  std::string csv;  // the whole table, heading row included
  int surveys = 0;
  int rows = 0;  // data rows, the heading row not counted
  std::vector<LeftOutFile> left_out;
};

// The table of the files, in the order given. A file that cannot be read as a
// survey, by the rules of opening one, is left out whole, with the message
// opening or describing it gives. `contact_email` is named in the message
// for files too old to read.
SurveyExport export_surveys(const DataTables &tables, const std::vector<std::string> &paths,
                            const Glib::ustring &contact_email);

// Takes the table piece by piece as it is made, the heading row first; what
// it throws ends the export and reaches the caller.
using ExportSink = std::function<void(const std::string &piece)>;

// The same table, handed to `sink` row by row so that memory does not grow
// with it; the result's `csv` stays empty.
SurveyExport export_surveys(const DataTables &tables, const std::vector<std::string> &paths,
                            const Glib::ustring &contact_email, const ExportSink &sink);

// The table of the survey files below the paths, in survey_files_below's
// order, each file read once; rows go to `sink`.
SurveyExport export_surveys_below(const DataTables &tables, const std::vector<std::string> &paths,
                                  const Glib::ustring &contact_email, const ExportSink &sink);

// The survey files below the given paths, in the start page's order: a path
// that is a file is taken as it is; in a folder, its files by member id and
// path, then its subfolders ("In Progress", "Ready To Upload", "Uploaded" in
// that order, the others by name), each in the same way. What a save is still
// writing and the upload receipt log are no surveys and are passed over.
std::vector<std::string> survey_files_below(const std::vector<std::string> &paths);

// The name the window proposes for an export made on that local date:
// "MAROLA-surveys-YYYY-MM-DD.csv".
std::string export_file_name(int year, int month, int day);

// "Exported 3 surveys (7 rows) to PATH." and, for files left out, one more
// line per file with its reason; plain text.
std::string export_summary(const SurveyExport &result, const std::string &path);

// Writes the table to `path` through the atomic replace of survey files, so a
// failure leaves the old file, or none, and nothing half written. Throws a
// Glib::ustring saying why it failed.
void write_export_file(const std::string &path, const std::string &csv);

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
