/*
 * Fetches an archive of data files, unpacks and checks it, and swaps it in for the set in use. The
 * work happens in a staging folder inside the local data folder: it first holds the unpacked set
 * and, after the swap, the previous one, so the exchange is done by renames and can be undone if
 * the reload fails. The staging folder is removed when download_and_install() returns, whatever
 * the outcome. Unpacking and checking run as background jobs, and their results are read only
 * after run_job() has joined the worker. Each failure is shown to the user and ends the
 * installation.
 */
#include "core/net/data-install.h"

#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/markup.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/base/debug.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "core/data/data-file-info.h"
#include "core/data/message-log.h"
#include "core/net/unpack.h"

const char *const STAGING_PREFIX = ".data-files-update-";
const char *const DATA_ARCHIVE_NAME = "current-offline-data.tar.bz2";
const char *const DATA_ARCHIVE_TYPE = "application/x-bzip2";
const char *const DATA_INSTALLED_TITLE = "Data File Update Successful";
const char *const DATA_INSTALLED_TEXT = "Data files successfully downloaded and installed.";

namespace {

std::string escaped(const std::string &text) { return Glib::Markup::escape_text(text).raw(); }

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  // The result is ignored and 0 returned so that one entry that cannot be removed does not stop
  // the walk over the others.
  std::remove(path);
  return 0;
}

void remove_tree(const std::string &path) {
  // FTW_DEPTH visits a folder after its contents, since only an empty folder can be removed.
  // FTW_PHYS keeps the walk from following links out of the tree. 16 limits how many folders
  // nftw() holds open at once.
  nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

int check_entry(const char *, const struct stat *st, int type, struct FTW *) {
  // FTW_F stands for anything that is not a folder or a link, pipes and devices included, hence
  // the extra mode test. Links and folders that cannot be read come with other types and are
  // refused as well.
  bool plain = (type == FTW_F && S_ISREG(st->st_mode)) || type == FTW_D;
  return plain ? 0 : 1;
}

// The archive may hold only folders and regular files: a link or device could
// point the data set, or a later write, outside the local data folder.
bool holds_only_plain_entries(const std::string &path) {
  // A non-zero answer from check_entry() stops the walk and becomes its result. A walk that fails
  // gives -1, so it counts as a refusal too.
  return nftw(path.c_str(), check_entry, 16, FTW_PHYS) == 0;
}

// The loader ends the program on a metadata line without "="; a downloaded
// set must not get that far.
bool metadata_well_formed(const std::string &dir) {
  std::ifstream in(dir + "data-file-info.txt", std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Without this, a blank line ending in CR LF would look like a line that lacks "=".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.find('=') == std::string::npos) return false;
  }
  return true;
}

bool is_directory(const std::string &path) {
  struct stat st;
  // lstat() looks at the entry itself, so a link to a folder is not taken for a folder.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Staging {
  std::string dir;  // the staging folder inside the local data folder
  // After a successful swap this also deletes the previous data set, which lies in the staging
  // folder. Anything to be kept must be moved out before the owner goes out of scope.
  ~Staging() {
    if (!dir.empty()) remove_tree(dir);
  }
};

int report_install_failure(const std::string &support_email, const std::string &command_line,
                           const std::string &output, int status) {
  std::string details = install_failure_details(support_email, command_line, output, status);
  // The console gets the text as it is, while the dialog below gets a second copy built from
  // escaped parts.
  std::printf("output:\n%s\n", details.c_str());
  std::fflush(stdout);
  // The tools' output may hold any character ("<stdin>"); only the link is markup.
  std::string shown = install_failure_details(escaped(support_email), escaped(command_line),
                                              escaped(output), status);
  return show_error("Failed to install data update! (%d)%s", status, shown.c_str());
}

// Keeps the reports of a check instead of showing them, so that the first
// one can go into the failure details.
class FirstReport : public Presenter {
 public:
  // Reports are diverted for as long as this object lives, so its scope should cover the check and
  // nothing more.
  FirstReport() { previous_ = set_presenter(this); }
  ~FirstReport() override { set_presenter(previous_); }
  void present(const Report &report) override {
    if (text.empty()) text = report.text;
  }
  std::string text;

 private:
  Presenter *previous_ = nullptr;
};

// Reports carry markup; the details show text as written.
std::string plain_text(const std::string &markup) {
  std::string text;
  for (size_t i = 0; i < markup.size(); ++i) {
    // One pass over the text, with each replacement skipped afterwards, so "&amp;lt;" becomes
    // "&lt;" and is not decoded a second time to "<".
    static const std::pair<const char *, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool replaced = false;
    for (const auto &[entity, c] : entities)
      if (markup.compare(i, std::strlen(entity), entity) == 0) {
        text += c;
        // One less than the entity's length, because the loop's own ++i takes the last step.
        i += std::strlen(entity) - 1;
        replaced = true;
        break;
      }
    if (!replaced) text += markup[i];
  }
  return text;
}

// The loader says why a table failed last, after any warnings.
std::string last_line(const std::string &text) {
  // Trailing newlines are passed over first. For "warn\nbad row\n" end is 11 and the newline
  // before it is at 4, so 7 characters from position 5 give "bad row".
  std::string::size_type end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "(no message)";
  std::string::size_type start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// What is wrong with an unpacked set, or empty when it is fit to use.
std::string unpacked_set_problem(const std::string &staging, DataSetLoader &loader,
                                 JobWaiter *waiter) {
  std::string set = staging + "/data-files/";
  // Comes before the other tests because they open files inside the set, and a link there could
  // lead them elsewhere.
  if (!holds_only_plain_entries(staging))
    return "The archive holds links or special files; it was not installed.";
  if (!is_directory(staging + "/data-files"))
    return "The archive holds no data-files folder; it was not installed.";
  if (!metadata_well_formed(set))
    return "The new data files could not be read; they were not installed.\nThe file "
           "data-file-info.txt has a line without \"=\".";
  std::string reason;
  {
    FirstReport first;
    MessageLog said;
    bool loaded = false;
    // Scratch tables only, so the window may go on drawing meanwhile.
    BackgroundJob job("Checking the new data files", 0, "");
    run_job(
        job,
        [&] {
          // Made inside the work, so that it captures on the worker's thread; said lies outside so
          // that the messages outlast the job.
          MessageLog::Capture capture(said);
          loaded = loader.check(set);
        },
        waiter);
    said.print();
    // A cancelled check also leaves loaded false, so this has to be asked first, or the user would
    // be told that the files are unreadable.
    if (job.cancelled()) return job.cancel_reason();
    if (!loaded) reason = first.text.empty() ? last_line(said.text()) : plain_text(first.text);
  }
  if (!reason.empty())
    return "The new data files could not be read; they were not installed.\n" + reason;
  std::string theirs = DataFileInfo(set).timestamp, ours = loader.in_use_timestamp();
  // The stamps are compared as text, so a newer one must sort later. Equal stamps are refused as
  // well, and installing the same set twice ends here.
  if (!(ours < theirs))
    return "The new data files (" + theirs + ") are not newer than the ones in use (" + ours +
           "); they were not installed.";
  return "";
}

// Swaps the checked set in for the one in place; on failure nothing moved.
bool put_in_place(const std::string &staging, const std::string &local_data_dir) {
  std::string current = local_data_dir + "/data-files";
  std::string previous = staging + "/previous-data-files";
  bool had_current = is_directory(current);
  // The current set is moved aside first, because a folder cannot be renamed onto one that has
  // contents. On a first installation there is none and this step is skipped.
  if (had_current && g_rename(current.c_str(), previous.c_str()) != 0) return false;
  if (g_rename((staging + "/data-files").c_str(), current.c_str()) == 0) return true;
  // The second rename failed, so the first is undone to bring the old set back under its name.
  if (had_current) g_rename(previous.c_str(), current.c_str());
  return false;
}

// Puts the previous set back after the new one failed to load for real.
void take_back(const std::string &staging, const std::string &local_data_dir) {
  std::string current = local_data_dir + "/data-files";
  std::string previous = staging + "/previous-data-files";
  // The rejected set goes back into the staging folder, which frees the name for the previous one
  // and leaves the new files to be deleted with the rest of the staging.
  g_rename(current.c_str(), (staging + "/data-files").c_str());
  if (is_directory(previous)) g_rename(previous.c_str(), current.c_str());
}

std::string no_space_text(const std::string &dir, std::uint64_t reserve) {
  return "Not enough free disk space for the new data files in " + dir + " (" +
         byte_count_text(reserve) + " must stay free); they were not installed.";
}

// The bit of `bytes` at `from_end` bits before the end.
int bit_before_end(const unsigned char *bytes, std::size_t size, std::size_t from_end) {
  // Bits count from the highest bit of the first byte. With 11 bytes, from_end 0 is bit 87, the
  // lowest bit of byte 10; from_end 9 is bit 78, which is byte 9 shifted right by 1.
  std::size_t bit = size * 8 - 1 - from_end;
  return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

// A bzip2 file ends with the end-of-stream mark, its check sum and up to
// seven bits of padding; a body cut short lacks it.
bool whole_bzip2_stream(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  char head[3] = {};
  if (!in.read(head, 3) || std::string(head, 3) != "BZh") return false;
  // 48 bits of mark, 32 of check sum and at most 7 of padding make 87, which fit in 11 bytes. A
  // file shorter than that fails the seek and is refused.
  unsigned char tail[11];
  if (!in.seekg(-11, std::ios::end) || !in.read(reinterpret_cast<char *>(tail), 11)) return false;
  const std::uint64_t END_MARK = 0x177245385090ull;
  // The padding's length is not stored, so each of the eight possible shifts is tried. With no
  // padding the mark runs from 79 down to 32 bits before the end, read highest bit first. The
  // check sum is skipped, not verified.
  for (std::size_t padding = 0; padding < 8; ++padding) {
    std::uint64_t mark = 0;
    for (std::size_t i = 0; i < 48; ++i)
      mark =
          mark << 1 | static_cast<std::uint64_t>(bit_before_end(tail, 11, padding + 32 + 47 - i));
    if (mark == END_MARK) return true;
  }
  return false;
}

// Streams the archive to its file; never held in memory.
int download_archive(HttpClient &client, const std::string &archive_url, const std::string &archive,
                     const InstallLimits &limits) {
  bool wanted = false;
  auto judge = [&wanted](const HttpResponse &response) {
    auto type = response.header("Content-Type");
    debug_printf(0, "data version query response code is %d, type %s\n", response.status,
                 type ? type->c_str() : "(none)");
    // Both must match, so an error page or a login page sent with status 200 is not taken for the
    // archive. The answer is kept in wanted for the test after the download.
    wanted = response.status == 200 && type && *type == DATA_ARCHIVE_TYPE;
    return wanted;
  };
  HttpClient::DownloadRules rules;
  rules.max_bytes = limits.max_archive_bytes;
  rules.free_reserve = limits.unpack.free_space_reserve;
  rules.check_chunked = whole_bzip2_stream;
  const std::string dir = archive.substr(0, archive.rfind('/'));
  HttpResponse response =
      client.download(archive_url, archive, rules, judge, "Fetching the new data files");
  // Asked before the general failure so that the user reads how much space must stay free.
  if (response.disk_full)
    return show_error("%s", escaped(no_space_text(dir, limits.unpack.free_space_reserve)).c_str());
  if (!response.failure.empty())
    return show_error("Failed to download data update! (%d)\n%s", response.status,
                      escaped(response.failure).c_str());
  if (!wanted) return show_error("Failed to download data update! (%d)", response.status);
  struct stat st;
  long long size = stat(archive.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  debug_printf(0, "received body of %lld bytes in %s\n", size, archive.c_str());
  return STATUS_OK;
}

bool process_runs(long pid) {
  // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it does but
  // belongs to someone else. Zero and negative numbers would address groups of processes, so they
  // are excluded.
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::string make_staging(const std::string &dir) {
  std::string pattern = dir + "/" + STAGING_PREFIX + std::to_string(getpid()) + "-XXXXXX";
  // g_mkdtemp() writes the final name over the X's, so it needs a buffer of its own that ends in a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return g_mkdtemp(name.data()) ? name.data() : "";
}

}  // namespace

std::string install_failure_details(const std::string &support_email,
                                    const std::string &command_line, const std::string &output,
                                    int status) {
  // The parts go into the markup unchanged, so a caller that shows the result as markup must
  // escape them first.
  return "\n\nPlease include the following in an email to <a href=\"mailto:" + support_email +
         "\">" + support_email + "</a>:\n\nCommand: " + command_line + "\n\n" + output +
         "\nCommand returned " + std::to_string(status);
}

void remove_stale_staging(const std::string &local_data_dir) {
  GDir *dir = g_dir_open(local_data_dir.c_str(), 0, nullptr);
  if (!dir) return;
  std::vector<std::string> stale;
  const size_t prefix = std::strlen(STAGING_PREFIX);
  while (const char *name = g_dir_read_name(dir)) {
    std::string entry = name;
    if (entry.compare(0, prefix, STAGING_PREFIX) != 0) continue;
    // Another copy of the program may be unpacking into its own right now.
    char *end = nullptr;
    // For ".data-files-update-1234-abcdef" this reads 1234 and stops at the dash. A name without
    // such a number belongs to no known process and is treated as stale.
    long pid = std::strtol(entry.c_str() + prefix, &end, 10);
    bool named_by_pid = end != entry.c_str() + prefix && *end == '-';
    if (named_by_pid && process_runs(pid)) continue;
    std::string path = local_data_dir + "/" + entry;
    if (is_directory(path)) stale.push_back(path);
  }
  g_dir_close(dir);
  // Removed only after the listing is closed, so the folder does not change while it is being
  // read.
  for (const std::string &path : stale) remove_tree(path);
}

int download_and_install(HttpClient &client, const std::string &archive_url,
                         const std::string &local_data_dir, const std::string &support_email,
                         DataSetLoader &loader, const InstallLimits &limits) {
  std::string dir = local_data_dir;
  std::string archive = dir + "/" + DATA_ARCHIVE_NAME;
  // Asked before the download starts, so a disk that is already too full costs no transfer.
  if (free_disk_bytes(dir) < limits.unpack.free_space_reserve)
    return show_error("%s", escaped(no_space_text(dir, limits.unpack.free_space_reserve)).c_str());
  int status = download_archive(client, archive_url, archive, limits);
  if (status != STATUS_OK) return status;
  // The path as it was before conversion is kept for the g_unlink() below; the unpacking uses the
  // converted one.
  const std::string archive_file = archive;
  dir = external_path_form(dir);
  archive = external_path_form(archive);

  Staging staging;
  // Handed to the guard at once, so every return from here on removes the folder.
  staging.dir = make_staging(dir);
  if (staging.dir.empty())
    return report_install_failure(support_email, "mkdir " + dir + "/" + STAGING_PREFIX + "…",
                                  std::strerror(errno), UNPACK_NOT_STARTED);

  // Serves the log and the failure reports; the unpacking itself goes through unpack_archive().
  std::string command = unpack_command_line(archive, staging.dir);
  debug_printf(0, "About to run: %s\n", command.c_str());
  UnpackResult unpacked;
  {
    BusyScope busy(client);
    BackgroundJob job("Unpacking the new data files", 0, "");
    job.counts_bytes = true;
    run_job(
        job, [&] { unpacked = unpack_archive(archive, staging.dir, limits.unpack, &job); },
        client.waiter());
  }
  // An archive that did not fit would keep the disk as full as it left it.
  if (unpacked.out_of_space) g_unlink(archive_file.c_str());
  // A stated problem is reported even when the status is 0, and its text is added to the tool's
  // output.
  if (!unpacked.problem.empty())
    return report_install_failure(support_email, command, unpacked.output + "\n" + unpacked.problem,
                                  unpacked.status);
  if (unpacked.status != 0)
    return report_install_failure(support_email, command, unpacked.output, unpacked.status);

  std::string problem = unpacked_set_problem(staging.dir, loader, client.waiter());
  // The swap is tried only when the checks found nothing. Until it succeeds, the set in use has
  // kept its place or been put back.
  if (problem.empty() && !put_in_place(staging.dir, dir))
    problem = "The new data files could not be moved into place; they were not installed.";
  if (!problem.empty())
    return report_install_failure(support_email, command, unpacked.output + "\n" + problem, 0);

  if (loader.reload() != STATUS_OK) {
    // Must happen before returning, while the staging folder still holds the previous set.
    take_back(staging.dir, dir);
    return report_install_failure(
        support_email, command,
        unpacked.output + "\nThe new data files did not load; the previous ones are kept.", 0);
  }
  std::string installed = DataFileInfo(dir + "/data-files/").timestamp;
  std::string in_use = loader.in_use_timestamp();
  // The loader may settle on a set in another place. The new files stay installed in that case,
  // but the user is told that they are not the ones in use.
  if (in_use != installed)
    return report_install_failure(support_email, command,
                                  unpacked.output + "\nThe new data files (" + installed +
                                      ") were installed in " + dir +
                                      "/data-files, but the program still uses data files of " +
                                      in_use + ", which it finds newer.",
                                  0);
  return STATUS_DATA_RELOADED;
}
