/*
 * Downloads a data archive and installs it as the data-files folder inside the local data folder.
 * download_and_install unpacks into a temporary staging folder beside the set in use, checks the
 * result there, swaps it in by renaming and then has the loader read it. Until the swap, the set
 * in use is untouched; after it, the old set waits in staging so that a failed reload can bring it
 * back. Whatever staging holds at the end is deleted on return, so the old set goes only once the
 * new one has loaded.
 */
#include "net/data-install.h"

#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/markup.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/debug.h"
#include "app/report.h"
#include "app/status.h"
#include "net/unpack.h"

const char *const DATA_ARCHIVE_NAME = "current-offline-data.tar.bz2";
const char *const DATA_ARCHIVE_TYPE = "application/x-bzip2";
const char *const DATA_INSTALLED_TITLE = "Data File Update Successful";
const char *const DATA_INSTALLED_TEXT = "Data files successfully downloaded and installed.";

namespace {

std::string escaped(const std::string &text) { return Glib::Markup::escape_text(text).raw(); }

// Returns 0 even when the removal fails, because any other value would stop the walk and leave the
// rest of the tree behind.
int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  std::remove(path);
  return 0;
}

void remove_tree(const std::string &path) {
  // FTW_DEPTH visits a folder after its contents, as a folder must be empty to be removed;
  // FTW_PHYS removes a link itself instead of walking into its target.
  nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

int check_entry(const char *, const struct stat *st, int type, struct FTW *) {
  // With FTW_PHYS a link arrives as FTW_SL and an unreadable folder as FTW_DNR, so both are
  // refused along with devices and pipes.
  bool plain = (type == FTW_F && S_ISREG(st->st_mode)) || type == FTW_D;
  return plain ? 0 : 1;
}

// The archive may hold only folders and regular files: a link or device could
// point the data set, or a later write, outside the local data folder.
bool holds_only_plain_entries(const std::string &path) {
  // A refused entry ends the walk with 1 and a failed walk gives -1, so either counts as not
  // plain.
  return nftw(path.c_str(), check_entry, 16, FTW_PHYS) == 0;
}

// The loader ends the program on a metadata line without "="; a downloaded
// set must not get that far.
bool metadata_well_formed(const std::string &dir) {
  // The name is appended directly, so dir must end in a slash.
  std::ifstream in(dir + "data-file-info.txt", std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the carriage return of Windows line ends; without it a blank line "\r"
    // becomes empty and passes the next test.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.find('=') == std::string::npos) return false;
  }
  return true;
}

bool is_directory(const std::string &path) {
  struct stat st;
  // lstat does not follow links, so a link to a folder is not taken for a folder.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Deletes the staging folder on every way out of download_and_install. An empty dir means none was
// made yet, and nothing is removed.
struct Staging {
  std::string dir;  // the staging folder inside the local data folder
  ~Staging() {
    if (!dir.empty()) remove_tree(dir);
  }
};

int report_install_failure(const std::string &support_email, const std::string &command_line,
                           const std::string &output, int status) {
  std::string details = install_failure_details(support_email, command_line, output, status);
  std::printf("output:\n%s\n", details.c_str());
  std::fflush(stdout);
  // The tools' output may hold any character ("<stdin>"); only the link is markup.
  std::string shown = install_failure_details(escaped(support_email), escaped(command_line),
                                              escaped(output), status);
  return show_error("Failed to install data update! (%d)%s", status, shown.c_str());
}

// What is wrong with an unpacked set, or empty when it is fit to use.
std::string unpacked_set_problem(const std::string &staging, DataSetLoader &loader) {
  std::string set = staging + "/data-files/";
  // Comes first, so that the later checks do not read through a link.
  if (!holds_only_plain_entries(staging))
    return "The archive holds links or special files; it was not installed.";
  if (!is_directory(staging + "/data-files"))
    return "The archive holds no data-files folder; it was not installed.";
  // The order matters: the loader sees the set only once its metadata has passed.
  if (!metadata_well_formed(set) || !loader.check(set))
    return "The new data files could not be read; they were not installed.";
  return "";
}

// Swaps the checked set in for the one in place; on failure nothing moved.
bool put_in_place(const std::string &staging, const std::string &local_data_dir) {
  std::string current = local_data_dir + "/data-files";
  std::string previous = staging + "/previous-data-files";
  bool had_current = is_directory(current);
  // Staging lies inside the local data folder, so this is a plain rename rather than a copy. On a
  // first install there is no current set and the step is skipped.
  if (had_current && g_rename(current.c_str(), previous.c_str()) != 0) return false;
  if (g_rename((staging + "/data-files").c_str(), current.c_str()) == 0) return true;
  if (had_current) g_rename(previous.c_str(), current.c_str());
  return false;
}

// Puts the previous set back after the new one failed to load for real.
void take_back(const std::string &staging, const std::string &local_data_dir) {
  std::string current = local_data_dir + "/data-files";
  std::string previous = staging + "/previous-data-files";
  // Moves the failed set out of the way first, freeing the name for the previous one; staging's
  // cleanup then deletes it.
  g_rename(current.c_str(), (staging + "/data-files").c_str());
  if (is_directory(previous)) g_rename(previous.c_str(), current.c_str());
}

int download_archive(HttpClient &client, const std::string &archive_url,
                     const std::string &archive) {
  HttpResponse response = client.get(archive_url);
  auto type = response.header("Content-Type");
  debug_printf(0, "data version query response code is %d, type %s\n", response.status,
               type ? type->c_str() : "(none)");
  // The type must match exactly: a 200 reply with "text/html", or with a parameter after the type,
  // is refused before anything is written.
  if (response.status != 200 || !type || *type != DATA_ARCHIVE_TYPE)
    return show_error("Failed to download data update! (%d)", response.status);
  debug_printf(0, "received body of %d bytes at %p\n", static_cast<int>(response.body.size()),
               static_cast<const void *>(response.body.data()));
  return write_file_contents(archive, response.body.data(), response.body.size());
}

}  // namespace

// Inserts its arguments as they are, so text meant for a dialog must be escaped by the caller.
std::string install_failure_details(const std::string &support_email,
                                    const std::string &command_line, const std::string &output,
                                    int status) {
  return "\n\nPlease include the following in an email to <a href=\"mailto:" + support_email +
         "\">" + support_email + "</a>:\n\nCommand: " + command_line + "\n\n" + output +
         "\nCommand returned " + std::to_string(status);
}

int download_and_install(HttpClient &client, const std::string &archive_url,
                         const std::string &local_data_dir, const std::string &support_email,
                         DataSetLoader &loader) {
  std::string dir = local_data_dir;
  std::string archive = dir + "/" + DATA_ARCHIVE_NAME;
  int status = download_archive(client, archive_url, archive);
  if (status != STATUS_OK) return status;
  dir = external_path_form(dir);
  archive = external_path_form(archive);

  Staging staging;
  std::string pattern = dir + "/.data-files-update-XXXXXX";
  // g_mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own end
  // mark.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!g_mkdtemp(name.data()))
    return report_install_failure(support_email, "mkdir " + pattern, std::strerror(errno),
                                  UNPACK_NOT_STARTED);
  staging.dir = name.data();

  std::string command = unpack_command_line(archive, staging.dir);
  debug_printf(0, "About to run: %s\n", command.c_str());
  UnpackResult unpacked;
  {
    // The inner block ends the busy scope before any failure is reported.
    BusyScope busy(client);
    unpacked = unpack_archive(archive, staging.dir);
  }
  if (unpacked.status != 0)
    return report_install_failure(support_email, command, unpacked.output, unpacked.status);

  std::string problem = unpacked_set_problem(staging.dir, loader);
  if (problem.empty() && !put_in_place(staging.dir, dir))
    problem = "The new data files could not be moved into place; they were not installed.";
  // The status is 0 here because the unpack command itself succeeded; the added problem text says
  // what went wrong.
  if (!problem.empty())
    return report_install_failure(support_email, command, unpacked.output + "\n" + problem, 0);

  if (loader.reload() != STATUS_OK) {
    take_back(staging.dir, dir);
    return report_install_failure(
        support_email, command,
        unpacked.output + "\nThe new data files did not load; the previous ones are kept.", 0);
  }
  return STATUS_DATA_RELOADED;
}
