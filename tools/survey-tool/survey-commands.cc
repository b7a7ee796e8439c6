// The survey file commands: describe, check-survey, survey-name, export, life-list.
#include <glibmm/optioncontext.h>
#include <glibmm/optiongroup.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/app/my-app.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "survey-tool/command.h"
#include "core/survey/loaded-survey-name.h"
#include "core/app/survey-catalogue.h"
#include "core/export/survey-export.h"
#include "core/records/dive-records.h"
#include "core/records/life-list-export.h"
#include "core/records/record-cache.h"
#include "core/survey/survey-file-name.h"
#include "core/survey/survey-reader.h"
#include "core/survey/survey-info-rules.h"

namespace {

// parse() appends this to the description of each command here, so it must hold true for all of
// them.
const char *const DATA_HELP =
    "Without --data the data set is chosen as the program chooses it (the newer of\n"
    "\"data-files/\" in the working directory, or else the installed data set, and\n"
    "the downloaded copy).";

// Options every survey command takes, and the files it is given.
struct SurveyOptions {
  // Empty means no --data was given, and make_app() then lets the program's own rule pick the
  // folder.
  std::string data_dir;
  bool member_id = false;
  // 0 stands for "not given"; survey_name() then uses the current local year.
  int year = 0;
  // Empty means standard output.
  std::string output;
  std::vector<std::string> files;
};

// Bit flags, so each value must be a separate power of two. A command could ask for several at
// once: MEMBER_ID_OPTION | OUTPUT_OPTION is 5, and parse() tests each bit with &.
enum ExtraOption { NO_EXTRA = 0, MEMBER_ID_OPTION = 1, YEAR_OPTION = 2, OUTPUT_OPTION = 4 };

// Leave arg null for a plain switch such as --member-id; an option with a value passes the
// placeholder that the help shows, such as "DIR".
Glib::OptionEntry entry(const char *name, const char *description, const char *arg = nullptr) {
  Glib::OptionEntry e;
  e.set_long_name(name);
  e.set_description(description);
  if (arg) e.set_arg_description(arg);
  return e;
}

// Parses the options; 0 when the command may run, else its exit status.
int parse(int argc, char **argv, const char *parameters, const char *summary,
          const char *description, int extras, bool many_files, SurveyOptions &options) {
  // argv[0] is the subcommand's name here, because main passes argv + 1; for describe this gives
  // "marola-survey-tool describe".
  const std::string usage_name = std::string("marola-survey-tool ") + argv[0];
  Glib::OptionContext context(parameters);
  context.set_summary(summary);
  context.set_description(std::string(description) + "\n" + DATA_HELP);
  Glib::OptionGroup group("main", "");
  auto data = entry("data", "use the data set in DIR", "DIR");
  group.add_entry_filename(data, options.data_dir);
  auto member = entry("member-id", "print the member id before each description");
  // An entry is added to the group only when its bit is set in extras. An option that a command
  // did not ask for is therefore unknown to the parser and ends in status 2, instead of being
  // accepted and ignored, and its field in options keeps its default.
  if (extras & MEMBER_ID_OPTION) group.add_entry(member, options.member_id);
  auto year = entry("year", "take YEAR as the current year", "YEAR");
  if (extras & YEAR_OPTION) group.add_entry(year, options.year);
  auto output = entry("output", "write the table to FILE instead of standard output", "FILE");
  if (extras & OUTPUT_OPTION) group.add_entry_filename(output, options.output);
  context.set_main_group(group);
  try {
    // Parsing removes the recognised options from argv and lowers argc, so the loop below can take
    // everything after argv[0] as a file.
    if (!context.parse(argc, argv)) return 2;
  } catch (const Glib::Error &e) {
    std::fprintf(stderr, "%s: %s\n", usage_name.c_str(), e.what().c_str());
    return 2;
  }
  for (int i = 1; i < argc; ++i) options.files.push_back(argv[i]);
  // At least one file is always needed; with many_files false, exactly one. So check-survey with
  // two files prints the usage and returns 2.
  if (options.files.empty() || (!many_files && options.files.size() != 1)) {
    std::fprintf(stderr, "Usage: %s %s\n(\"%s --help\" tells more)\n", usage_name.c_str(),
                 parameters, usage_name.c_str());
    return 2;
  }
  return 0;
}

// The application object over the chosen data set (a data set that does not
// load ends the tool, as it ends the program).
std::unique_ptr<MyApp> make_app(const SurveyOptions &options) {
  // With no --data, program_data_dir_for() supplies the folder and this constructor gets no
  // NoDataSet marker. The application pointer is empty in both branches, as the tool runs no
  // Gio::Application.
  if (options.data_dir.empty())
    return std::make_unique<MyApp>(Glib::RefPtr<Gio::Application>(),
                                   program_data_dir_for(SHARE_FROM_BINARY));
  std::string dir = options.data_dir;
  if (dir.back() != '/') dir += '/';
  // The object is first made without a data set and the load is then a separate step, so its
  // status can be tested and the message can name the folder the user gave.
  auto app = std::make_unique<MyApp>(Glib::RefPtr<Gio::Application>(), dir, MyApp::NoDataSet());
  if (app->load_data_set(dir) != STATUS_OK)
    fatal_error("The data set in %s did not load", dir.c_str());
  return app;
}

// The reader's failure text, as loading a survey captures it.
std::string failure_text() {
  // The exception is not passed in: each caller runs this inside its catch (...) block, while the
  // exception is still being handled. Keep it there when changing a caller.
  return capture_error_text("Unknown error (sorry!)", "Unknown exception (sorry!)");
}

// Goes through all files even after one fails, printing one result line for each, so that output
// lines can be matched to the arguments by position.
int describe(int argc, char **argv) {
  SurveyOptions options;
  if (int status =
          parse(argc, argv, "FILE...", "Describes saved surveys in one line each.",
                "Prints, per file, the line the start page and the file dialogs show,\n"
                "or an empty line for a file that is no readable survey (a \"File scan:\"\n"
                "line before it says why). With --member-id each line starts with the\n"
                "member id as a number (-1 for none) and a tab, and the description\n"
                "leaves the member out.\n"
                "Exit status: 0 when every file was described, 1 otherwise.",
                MEMBER_ID_OPTION, true, options))
    return status;
  auto app = make_app(options);
  int result = 0;
  for (const std::string &path : options.files) {
    // Set anew for each file, so a file that yields no member id prints -1 and not the id of the
    // file before it.
    int member_id = -1;
    // The pointer doubles as a switch: a non-null one asks for the id separately and, as the help
    // says, leaves the member out of the text.
    const std::string text =
        describe_survey_file(*app, path, options.member_id ? &member_id : nullptr);
    if (options.member_id)
      std::printf("%d\t%s\n", member_id, text.c_str());
    else
      std::printf("%s\n", text.c_str());
    // An empty description is the only sign of an unreadable file.
    if (text.empty()) result = 1;
  }
  return result;
}

// Reads the survey only to see whether reading throws; the elements are discarded. The failure
// message goes to standard output, because it is this command's answer just as "OK" is.
int check_survey(int argc, char **argv) {
  SurveyOptions options;
  if (int status = parse(argc, argv, "FILE", "Checks a saved survey as opening it would.",
                         "Runs the structural checks and the element rules of loading and prints\n"
                         "\"OK\" or the message that opening the file would show after its path.\n"
                         "Exit status: 0 for OK, 1 otherwise.",
                         NO_EXTRA, false, options))
    return status;
  auto app = make_app(options);
  try {
    read_survey_file(options.files[0], app->contact_email);
  } catch (...) {
    std::printf("%s\n", failure_text().c_str());
    return 1;
  }
  std::printf("OK\n");
  return 0;
}

// Unlike check_survey(), this keeps the elements and builds the name from them. Failures go to
// standard error, so standard output holds a name or nothing.
int survey_name(int argc, char **argv) {
  SurveyOptions options;
  if (int status =
          parse(argc, argv, "FILE", "Prints the name saving a saved survey would choose.",
                "The base name, without folder, counter and extension, that the program\n"
                "gives the survey when it is opened and saved again: values its drop-downs\n"
                "do not offer (a dive start the data set lacks) are unset by then; the\n"
                "year is kept as the file has it.\n"
                "Exit status: 0 with the name printed, 1 when the file cannot be opened.",
                YEAR_OPTION, false, options))
    return status;
  auto app = make_app(options);
  std::vector<SurveyElement> elements;
  try {
    elements = read_survey_file(options.files[0], app->contact_email);
  } catch (...) {
    std::fprintf(stderr, "%s: %s\n", options.files[0].c_str(), failure_text().c_str());
    return 1;
  }
  // Since 0 means "not given", --year 0 acts as if the option were absent.
  const int year = options.year != 0 ? options.year : current_local_year();
  std::printf("%s\n",
              survey_file_base_name(name_parts_from_elements(elements, *app, year)).c_str());
  return 0;
}

// The data set's lines go to standard error while it loads, so that standard
// output holds nothing but the table.
std::unique_ptr<MyApp> make_quiet_app(const SurveyOptions &options) {
  // Text already buffered must leave before the descriptor is switched, or it would come out on
  // standard error with the loading lines.
  std::fflush(stdout);
  // Keeps a second descriptor for the real standard output, the only way back to it once dup2 has
  // replaced descriptor 1.
  const int saved = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  auto app = make_app(options);
  // Flushes again before switching back: loading lines still in the stdio buffer would otherwise
  // be written to the restored standard output and end up in the table.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return app;
}

void print_left_out(const SurveyExport &result) {
  for (const LeftOutFile &file : result.left_out)
    std::fprintf(stderr, "%s: %s\n", file.path.c_str(), file.reason.c_str());
}

// Has two paths. Without --output the table is streamed piece by piece to standard output; with
// it, export_surveys_to_file() writes the file and a summary follows on standard error. Both name
// the left-out files and return 1 if there were any.
int export_command(int argc, char **argv) {
  SurveyOptions options;
  if (int status = parse(
          argc, argv, "PATH...", "Exports saved surveys to one table for a spreadsheet.",
          "Writes one row per marked species per survey (one row with empty species\n"
          "columns for a survey without species), the survey's own columns repeated\n"
          "on each row, in the standard CSV form (comma, double quotes, CRLF, UTF-8).\n"
          "A PATH that is a folder gives its surveys and those of its subfolders, in\n"
          "the start page's order. A file that is no readable survey is left out and\n"
          "named on standard error with the reason. Without --output the table goes\n"
          "to standard output; a file given with --output is replaced whole. A file\n"
          "name ending in .xlsx gives a spreadsheet workbook instead: a frozen heading\n"
          "row with a filter, the survey and upload dates as dates, numbers as numbers\n"
          "and every other cell as text.\n"
          "Exit status: 0 when every file went in, 1 when some were left out or the\n"
          "table could not be written, 2 for a bad command line.",
          OUTPUT_OPTION, true, options))
    return status;
  auto app = make_quiet_app(options);
  if (options.output.empty()) {
    // Each piece is written by its size, not as a C string, so a zero byte would not cut it short.
    const SurveyExport result =
        export_surveys_below(*app, options.files, app->contact_email, [](const std::string &piece) {
          std::fwrite(piece.data(), 1, piece.size(), stdout);
        });
    print_left_out(result);
    // Flushing here, and not at program exit, lets a write error that shows up only now, such as a
    // full disk, still change the exit status.
    if (std::fflush(stdout) != 0) return 1;
    return result.left_out.empty() ? 0 : 1;
  }
  SurveyExport result;
  try {
    // Assigns just the ExportCounts base part of result; the members SurveyExport adds keep their
    // defaults. The SurveyExport type is kept because print_left_out() takes one.
    static_cast<ExportCounts &>(result) =
        export_surveys_to_file(*app, options.files, app->contact_email, options.output, true);
  } catch (...) {
    std::fprintf(stderr, "Could not write %s: %s\n", options.output.c_str(),
                 failure_text().c_str());
    return 1;
  }
  print_left_out(result);
  // Must be worked out before left_out is cleared below; afterwards the list is empty and the
  // status would be 0 even with files left out.
  const int status = result.left_out.empty() ? 0 : 1;
  result.left_out.clear();  // named above already
  std::fprintf(stderr, "%s\n", export_summary(result, options.output).c_str());
  return status;
}

// Collects the records of all surveys first, reports the damaged ones, then writes the table in
// one go to standard output or to the file.
int life_list_command(int argc, char **argv) {
  SurveyOptions options;
  if (int status = parse(
          argc, argv, "PATH...", _("Writes the life list of saved surveys as one CSV table."),
          _("Writes one row per species seen, by region: its name, family, the number\n"
          "of surveys that list it, the first and last date it was seen, the highest\n"
          "abundance recorded and the region, then the region code, species id and\n"
          "scientific name, in the standard CSV form (comma, double quotes, CRLF,\n"
          "UTF-8). A PATH that is a folder gives its surveys and those of its\n"
          "subfolders. A file that is no readable survey is left out and named on\n"
          "standard error with the reason; a survey of a region the data set does not\n"
          "have counts under its subregion code, and a species the region does not\n"
          "list keeps its id as its name. Without --output the table goes to standard\n"
          "output; a file given with --output is replaced whole, and one whose name\n"
          "ends in .xlsx gets a spreadsheet workbook with the same columns.\n"
          "Exit status: 0 when every file went in, 1 when some were left out or the\n"
          "table could not be written, 2 for a bad command line."),
          OUTPUT_OPTION, true, options))
    return status;
  auto app = make_quiet_app(options);
  SurveyRecordCache cache;
  // Works from the inside out: life_list_paths() turns the arguments into survey paths, the cache
  // supplies the records for them, and compute_dive_records() combines these into the list.
  // Species names follow the interface language, Spanish or else English.
  const DiveRecords records =
      compute_dive_records(*app, cache.records(life_list_paths(options.files), app->contact_email),
                           interface_is_spanish() ? NameLanguage::SPANISH : NameLanguage::ENGLISH);
  // damaged and damaged_reasons run in parallel: the reason at index i belongs to the path at
  // index i.
  for (std::size_t i = 0; i < records.damaged.size(); ++i)
    std::fprintf(stderr, "%s: %s\n", records.damaged[i].c_str(), records.damaged_reasons[i].c_str());
  if (options.output.empty()) {
    const std::string csv = life_list_csv(records);
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    if (std::fflush(stdout) != 0) return 1;
  } else {
    try {
      // The output name is passed along because its ending decides the format, .xlsx giving a
      // workbook. Building the bytes happens inside the try as well, so a failure there is
      // reported like a failed write.
      write_export_file(options.output, life_list_file_bytes(records, options.output));
    } catch (...) {
      std::fprintf(stderr, "Could not write %s: %s\n", options.output.c_str(),
                   failure_text().c_str());
      return 1;
    }
  }
  // Damaged surveys give 1 even though the table of the others has been written.
  return records.damaged.empty() ? 0 : 1;
}

// Registers these commands during static initialisation. The first string is what the user types
// and main compares, the second is the summary in the usage list.
RegisterToolCommands survey_commands({
    {"describe", "describe saved surveys in one line each", describe},
    {"check-survey", "check a saved survey as opening it would", check_survey},
    {"survey-name", "print the file name saving a survey would choose", survey_name},
    {"export", "export saved surveys to one CSV table or .xlsx workbook", export_command},
    {"life-list", "write the life list of saved surveys as one CSV table", life_list_command},
});

}  // namespace
