// The server commands: upload, check-updates, receipts.
#include <glibmm/miscutils.h>
#include <glibmm/optioncontext.h>
#include <glibmm/optionentry.h>
#include <glibmm/optiongroup.h>

#include <cstdio>
#include <string>

#include "core/base/debug.h"
#include "core/app/my-app.h"
#include "core/base/version.h"
#include "core/data/data-file-info.h"
#include "core/net/update-check.h"
#include "core/net/upload-receipt.h"
#include "core/net/upload.h"
#include "survey-tool/command.h"
#include "survey-tool/options.h"

namespace {

// Sends the files one after another over a single HttpClient. The exit status is 2 for a bad
// command line, before anything is sent, and otherwise 0 or 1 depending on the server's answers.
int upload_command(int argc, char **argv) {
  Glib::OptionContext context("FILE...");
  context.set_summary(
      "Posts each survey file to MAROLA_UPLOAD_URL exactly as the program does and prints\n"
      "\"FILE: uploaded\" or why the server refused it. Files are not moved.\n"
      "Exit status 0 when the server accepted every file, 1 otherwise.");
  Glib::OptionGroup group("main", "");
  context.set_main_group(group);
  Glib::set_prgname("marola-survey-tool upload");
  try {
    context.parse(argc, argv);
  } catch (const Glib::Error &e) {
    std::fprintf(stderr, "marola-survey-tool upload: %s\n", e.what().c_str());
    return 2;
  }
  // Parsing has taken the options out of argv and lowered argc, so what remains is the command
  // name and the files; a count below 2 means no file was named.
  if (argc < 2) {
    std::fprintf(stderr, "Usage: marola-survey-tool upload FILE...\n");
    return 2;
  }
  std::string url = configured_settings().upload_url;
  HttpClient client(debug_level > 0);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    UploadResult result = send_survey_file(client, url, argv[i]);
    std::printf("%s: %s\n", argv[i], result.accepted ? "uploaded" : result.failure_text.c_str());
    // A refusal is remembered but does not end the loop, so the files after it are still sent.
    if (!result.accepted) status = 1;
  }
  return status;
}

// The data set the program would use: the downloaded one unless it is older.
DataFileInfo our_data(const std::string &data_dir, std::string &chosen) {
  // A given directory wins outright, without a look at its validity or age. The slash is added
  // only when missing, so "sets/a" and "sets/a/" both become "sets/a/".
  if (!data_dir.empty()) {
    chosen = data_dir.back() == '/' ? data_dir : data_dir + "/";
    return DataFileInfo(chosen);
  }
  std::string local = Glib::get_user_config_dir() + "/MAROLA-Survey/data-files/";
  DataFileInfo local_info(local), program_info("data-files/");
  // Written as "not older" so that a tie goes to the downloaded copy. When that copy is invalid or
  // older, the data-files/ folder of the working directory is returned even if it is not valid
  // itself, so callers must check valid.
  if (local_info.valid && !(local_info.timestamp < program_info.timestamp)) {
    chosen = local;
    return local_info;
  }
  chosen = "data-files/";
  return program_info;
}

// Plain text equality, with no notion of newer or older: "1.0" and "1.00" count as different.
const char *compared(const std::string &theirs, const std::string &ours) {
  return theirs == ours ? "same as ours" : "differs from ours";
}

// Makes two independent queries, one for the program and one for the data. A failure of the first
// still lets the second run, and either one sets the exit status to 1.
int check_updates_command(int argc, char **argv) {
  Glib::OptionContext context("");
  context.set_summary(
      "Sends the program's two version queries to MAROLA_VERSION_URL and prints the\n"
      "versions and addresses the server announces, each compared with ours.\n"
      "Exit status 0 when both queries were answered in full, 1 otherwise.");
  Glib::OptionGroup group("main", "");
  std::string data_dir;
  Glib::OptionEntry data_entry;
  data_entry.set_long_name("data");
  data_entry.set_arg_description("DIR");
  data_entry.set_description(
      "compare with the data set in DIR (default: the one the program uses)");
  group.add_entry_filename(data_entry, data_dir);
  context.set_main_group(group);
  Glib::set_prgname("marola-survey-tool check-updates");
  try {
    context.parse(argc, argv);
  } catch (const Glib::Error &e) {
    std::fprintf(stderr, "marola-survey-tool check-updates: %s\n", e.what().c_str());
    return 2;
  }
  // Only the command name may be left after parsing, since this command takes no positional
  // arguments.
  if (argc != 1) {
    std::fprintf(stderr, "Usage: marola-survey-tool check-updates [--data DIR]\n");
    return 2;
  }
  std::string version_url = configured_settings().version_url;
  std::string chosen;
  // Fills chosen as well, so the report below can name the folder that the local timestamp came
  // from.
  DataFileInfo ours = our_data(data_dir, chosen);
  HttpClient client(debug_level > 1);
  int status = 0;

  ProgramVersionAnswer program = query_program_version(client, version_url);
  if (program.usable) {
    std::printf("program version: %s (%s, %s)\nprogram address: %s\n", program.version.c_str(),
                compared(program.version, PROGRAM_VERSION), PROGRAM_VERSION,
                program.download_url.c_str());
  } else {
    std::printf("program query failed: status %d or a header missing (%s)\n", program.status,
                program_query_url(version_url).c_str());
    status = 1;
  }
  DataVersionAnswer data = query_data_version(client, version_url);
  if (data.usable) {
    std::printf("data version: %s (%s, %s in %s)\ndata updated: %s\ndata address: %s\n",
                data.version.c_str(), compared(data.version, ours.timestamp),
                ours.valid ? ours.timestamp.c_str() : "none", chosen.c_str(),
                data.last_updated.c_str(), data.download_url.c_str());
  } else {
    // The full query address is printed with the failure, so the same request can be repeated by
    // hand.
    std::printf("data query failed: status %d or a header missing (%s)\n", data.status,
                data_query_url(version_url).c_str());
    status = 1;
  }
  return status;
}

// Builds one line from the fixed fields, then adds each header only when it is not empty. A
// refused upload with error header "full" and message "Try later" reads: time, "failed", status,
// file "to" server, " (X-Survey-Upload-Error: full)", ": Try later".
std::string receipt_text(const UploadReceipt &receipt) {
  // The order of the tests matters: uploaded wins over maybe_received, and "failed" is left for
  // receipts with neither flag.
  const char *outcome = receipt.uploaded         ? "uploaded"
                        : receipt.maybe_received ? RECEIPT_MAYBE_RECEIVED
                                                 : "failed";
  std::string text = receipt.time + " " + outcome + " " + std::to_string(receipt.http_status) +
                     " " + receipt.file_name + " to " + receipt.server;
  if (!receipt.success_header.empty())
    text += " (X-Survey-Upload-Successful: " + receipt.success_header + ")";
  if (!receipt.error_header.empty())
    text += " (X-Survey-Upload-Error: " + receipt.error_header + ")";
  if (!receipt.uploaded && !receipt.message.empty()) text += ": " + receipt.message;
  // The log may come from elsewhere: nothing in it steers the terminal.
  return without_control_characters(text);
}

int receipts_command(int argc, char **argv) {
  int status = 0;
  // The wanted count follows argc: 0 when nothing follows the command name, else 1. That makes LOG
  // optional while two names are still refused, with status set to 2.
  std::vector<std::string> arguments = parse_command_line(
      argc, argv, "[LOG]", "Prints the upload receipts, one line per upload, oldest first.",
      "Each line: time, \"uploaded\", \"failed\" or \"server may have received it\"\n"
      "(cancelled after the survey was sent), the server's status, the survey\n"
      "file's name, the server's address, and the server's success and error\n"
      "headers; a failure ends with the program's message. LOG is the receipt\n"
      "log; without it, upload-receipts.csv in the survey folder.\n"
      "Exit status 0 when the log was read (or there is none yet), 1 otherwise.",
      argc > 1 ? 1 : 0, status);
  if (status != 0) return status;
  const std::string log =
      arguments.empty() ? default_survey_base_dir() + "/" + UPLOAD_RECEIPT_LOG_NAME : arguments[0];
  std::vector<UploadReceipt> receipts;
  try {
    receipts = read_upload_receipts(log);
  } catch (const Glib::ustring &why) {
    std::fprintf(stderr, "Cannot read %s: %s\n", log.c_str(), why.c_str());
    return 1;
  }
  // An empty log is no failure: the notice goes to standard error, standard output stays empty and
  // the exit status is 0.
  if (receipts.empty()) std::fprintf(stderr, "No uploads recorded in %s\n", log.c_str());
  for (const UploadReceipt &receipt : receipts) std::printf("%s\n", receipt_text(receipt).c_str());
  return 0;
}

// Constructing this object at static initialisation puts the commands into the shared table; a new
// server command needs a row here to be found by name and listed in the usage.
RegisterToolCommands net_commands({
    {"upload", "post survey files to the server as the program does", upload_command},
    {"check-updates", "ask the server for the newest program and data versions",
     check_updates_command},
    {"receipts", "print the log of uploads and what the server answered", receipts_command},
});

}  // namespace
