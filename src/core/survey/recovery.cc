/*
 * Keeps copies of unsaved documents on disk and finds those left by programs that have ended. A
 * write goes from the caller's thread to the writer thread, which takes this program's lock,
 * replaces the sidecar and then the document, and records the result in `slots`. At start-up
 * take_orphans claims the locks of dead owners, checks their copies and moves unusable ones aside;
 * discard or release_orphans then settles what was offered. The token and the folder check must be
 * ready before a job is posted, and `slots` is shared between threads under slots_lock.
 */
#include "core/survey/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <glibmm/ustring.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <sstream>
#include <utility>

#include "core/base/bounded-file.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/survey/survey-file-write.h"
#include "core/survey/survey-parser.h"

namespace {

const char *const COPY_SUFFIX = ".recovery";
const char *const INFO_SUFFIX = ".info";
const char *const LOCK_SUFFIX = ".lock";

bool ends_with(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string text) {
  for (char &c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

std::vector<std::string> names_in(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir gives no useful order; sorting here is what makes take_orphans return its copies
  // sorted by path.
  std::sort(names.begin(), names.end());
  return names;
}

// "<owner>-<slot>.recovery" -> "<owner>"; empty for any other name.
std::string owner_of_copy(const std::string &name) {
  if (!ends_with(name, COPY_SUFFIX)) return std::string();
  const std::string base = name.substr(0, name.size() - std::strlen(COPY_SUFFIX));
  // The last dash is the one before the slot, since the token has a dash of its own:
  // "p42-5f-3.recovery" belongs to "p42-5f".
  const std::string::size_type dash = base.rfind('-');
  if (dash == std::string::npos || dash == 0) return std::string();
  return base.substr(0, dash);
}

// The path must end in COPY_SUFFIX, as the length is cut off unchecked; callers pass names that
// owner_of_copy has accepted.
std::string info_path_for(const std::string &copy_path) {
  return copy_path.substr(0, copy_path.size() - std::strlen(COPY_SUFFIX)) + INFO_SUFFIX;
}

// Paths may hold any bytes; escaped, every value stays on one line.
std::string escaped(const std::string &value) {
  gchar *text = g_strescape(value.c_str(), nullptr);
  std::string result = text;
  g_free(text);
  return result;
}

// A lone backslash at the end escapes nothing (GLib would warn about it on
// every read): it stands for itself.
std::string unescaped(const std::string &value) {
  size_t trailing = 0;
  while (trailing < value.size() && value[value.size() - 1 - trailing] == '\\') ++trailing;
  // An odd run of backslashes leaves one without a partner. With three at the end, one is taken
  // off, the other two become one, and the lone one is put back, giving two.
  const bool lone = trailing % 2 == 1;
  gchar *text = g_strcompress(value.substr(0, value.size() - (lone ? 1 : 0)).c_str());
  std::string result = text;
  g_free(text);
  return lone ? result + "\\" : result;
}

// The keys written here are the ones read_info looks for, so the two must change together.
std::string info_text(const RecoveryInfo &info) {
  std::ostringstream text;
  text << "origin=" << escaped(info.origin_path) << "\n"
       << "origin-etag=" << escaped(info.origin_etag) << "\n"
       << "written=" << info.written << "\n"
       << "owner=" << escaped(info.owner) << "\n"
       << "pid=" << info.pid << "\n";
  return text.str();
}

// A sidecar holds five short lines; anything much larger is no sidecar.
constexpr std::uint64_t MAX_SIDECAR_BYTES = 64 * 1024;
// No path the system can open is longer.
constexpr size_t MAX_ORIGIN_BYTES = 4096;

// The sidecar of a copy; a missing one says nothing. Throws why one that is
// there cannot be used.
RecoveryInfo read_info(const std::string &path) {
  RecoveryInfo info;
  struct stat link_info;
  // Only a file that does not exist counts as missing; after any other lstat failure the read
  // below is still tried.
  if (lstat(path.c_str(), &link_info) != 0 && errno == ENOENT) return info;
  std::istringstream in(read_regular_file(path, MAX_SIDECAR_BYTES, false));
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first equals sign, so a path that contains one stays whole. Lines without one
    // and unknown keys are skipped.
    const std::string::size_type equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "origin")
      info.origin_path = unescaped(value);
    else if (key == "origin-etag")
      info.origin_etag = unescaped(value);
    else if (key == "written")
      info.written = g_ascii_strtoll(value.c_str(), nullptr, 10);
    else if (key == "owner")
      info.owner = unescaped(value);
    else if (key == "pid")
      info.pid = std::atol(value.c_str());
  }
  if (info.origin_path.size() > MAX_ORIGIN_BYTES)
    throw Glib::ustring(
        Glib::ustring::compose(_("%1 names a saved file longer than any path"), path));
  return info;
}

// Gives 0 when the file cannot be examined.
gint64 modification_time(const std::string &path) {
  GStatBuf info;
  return g_stat(path.c_str(), &info) == 0 ? static_cast<gint64>(info.st_mtime) : 0;
}

// Copies and sidecars are the diver's alone, whatever the umask.
void replace_file(const std::string &path, const std::string &text) {
  replace_survey_file(path, text, survey_file_etag(path), 0600);
}

bool is_link(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// "MSGID: the system's reason", MSGID translated with %s for the path;
// errno is taken first.
std::string system_problem(const char *msgid, const std::string &path) {
  // Translating and formatting the message may change errno, so it is saved before either.
  const int error_number = errno;
  return format_message(_(msgid), path.c_str()) + ": " + std::strerror(error_number);
}

// The folder as a folder of the diver's own: created 0700, tightened when
// it is looser. Empty, or why it cannot be used.
std::string make_private_folder(const std::string &folder) {
  struct stat info;
  // lstat looks at the link itself, where stat would report the folder behind it and the link test
  // below could not succeed.
  if (lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT) return folder + ": " + std::strerror(errno);
    // EEXIST is no failure here: something else may have made the path since the first lstat, and
    // the second one judges what is there now.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return system_problem(N_("Could not create %s"), folder);
    if (lstat(folder.c_str(), &info) != 0) return folder + ": " + std::strerror(errno);
  }
  if (S_ISLNK(info.st_mode))
    return format_message(_("%s is a symbolic link, which is not followed"), folder.c_str());
  if (!S_ISDIR(info.st_mode)) return format_message(_("%s is not a folder"), folder.c_str());
  // Tests the group and other bits alone: 0750 leaves 050 and is tightened, 0700 leaves nothing
  // and is kept.
  if ((info.st_mode & 077) != 0) {
    if (chmod(folder.c_str(), 0700) != 0)
      return system_problem(N_("Could not make %s private"), folder);
    std::printf("Made %s readable by its owner only\n", folder.c_str());
  }
  return std::string();
}

// Locks `path` for this process; -1 when another process holds it.
int take_lock(const std::string &path, bool create) {
  // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which would
  // hold the lock after this process has ended. A file that cannot be opened also gives -1.
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return -1;
  // LOCK_NB makes a held lock fail at once instead of waiting for its owner to end. The lock lasts
  // as long as the returned descriptor stays open.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Never over an older damaged copy of the same name: that one is kept too.
std::string free_name(const std::string &path) {
  // Tries the plain name, then ".1", ".2" and so on until one is not taken.
  std::string candidate = path;
  for (int n = 1; g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS); ++n)
    candidate = path + "." + std::to_string(n);
  return candidate;
}

// Empty, or why `from` could not be moved (a missing file needs no move).
std::string move_aside(const std::string &from, const std::string &to) {
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) return std::string();
  if (g_rename(from.c_str(), to.c_str()) != 0) return std::strerror(errno);
  return std::string();
}

}  // namespace

std::string recovery_folder() {
  return std::string(g_get_user_state_dir()) + "/MAROLA-Survey/recovery";
}

bool autosave_enabled() {
  const char *value = std::getenv("MAROLA_AUTOSAVE");
  // Unset means on, and so does any value not listed below, including an empty one.
  if (!value) return true;
  const std::string setting = lower(value);
  return setting != "off" && setting != "no" && setting != "false" && setting != "0";
}

RecoveryStore::RecoveryStore(std::string folder) : folder_path(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
  // Waits first, because running jobs use lock_fd and `slots`. Copies still on disk are left
  // there, and once the lock is closed another program can claim them.
  writer.wait_idle();
  release_orphans();
  if (lock_fd >= 0) close(lock_fd);
}

const std::string &RecoveryStore::owner() {
  // A process number can be used again after its process ends, so the time in microseconds is
  // added to tell the two programs apart. The token then stays the same for the life of the store,
  // as file names are built from it.
  if (token.empty()) {
    char made[64];
    std::snprintf(made, sizeof made, "p%ld-%llx", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(g_get_real_time()));
    token = made;
  }
  return token;
}

int RecoveryStore::new_slot() { return next_slot++; }

std::string RecoveryStore::slot_base(int slot) {
  return folder_path + "/" + owner() + "-" + std::to_string(slot);
}

std::string RecoveryStore::copy_path(int slot) { return slot_base(slot) + COPY_SUFFIX; }

bool RecoveryStore::has_copy(int slot) {
  // Without the wait, a write still queued would be missing from `slots`. The answer comes from
  // that record and not from a look at the disk.
  writer.wait_idle();
  std::lock_guard<std::mutex> held(slots_lock);
  return slots.count(slot) != 0;
}

void RecoveryStore::write(int slot, const std::string &text, const std::string &origin_path,
                          const std::string &origin_etag) {
  std::string failure;
  write_later(slot, text, origin_path, origin_etag,
              [&failure](const std::string &error) { failure = error; });
  // `done` runs on the writer thread and refers to the local `failure`, so the queue has to be
  // idle before that is read or goes out of scope.
  writer.wait_idle();
  if (!failure.empty()) throw Glib::ustring(failure);
}

void RecoveryStore::write_later(int slot, const std::string &text, const std::string &origin_path,
                                const std::string &origin_etag, Done done) {
  // The token is made, and the folder checked, here, not on the writer thread.
  owner();
  // The result is not needed here: write_files throws folder_problem, so the caller hears of it
  // through `done`.
  folder_usable();
  // The slot number is the job's key, which lets a newer text replace a waiting one and lets
  // remove cancel it. The capture copies the strings, since the caller's may be gone when the job
  // runs.
  writer.post(std::to_string(slot), [=] {
    std::string error;
    // Whatever is thrown becomes text for `done` and does not leave the job.
    try {
      write_files(slot, text, origin_path, origin_etag);
    } catch (...) {
      error = capture_error_text(_("Unknown error"), _("Unknown error"));
    }
    if (done) done(error);
  });
}

void RecoveryStore::write_files(int slot, const std::string &text, const std::string &origin_path,
                                const std::string &origin_etag) {
  const std::string path = copy_path(slot);
  {
    // Held only for the comparison and, further down, for the update, so that other threads do not
    // wait for file work. The file test makes a copy deleted from outside be written again even
    // when the text is the same.
    std::lock_guard<std::mutex> held(slots_lock);
    auto kept = slots.find(slot);
    if (kept != slots.end() && kept->second.text == text && kept->second.origin == origin_path &&
        g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
      return;
  }
  if (!folder_problem.empty()) throw Glib::ustring(folder_problem);
  // Made again if someone removed it meanwhile.
  const std::string problem = make_private_folder(folder_path);
  if (!problem.empty()) throw Glib::ustring(problem);
  // Taken at the first write that gets this far and kept for later ones; a failed attempt leaves
  // -1, so the next write tries again.
  if (lock_fd < 0) {
    // The lock first: a copy must never be seen without a live owner.
    lock_fd = take_lock(folder_path + "/" + owner() + LOCK_SUFFIX, true);
    if (lock_fd < 0)
      throw Glib::ustring(system_problem(N_("Could not lock %s"),
                                         folder_path + "/" + owner() + LOCK_SUFFIX));
  }
  RecoveryInfo info;
  info.origin_path = origin_path;
  info.origin_etag = origin_etag;
  info.written = g_get_real_time() / G_USEC_PER_SEC;
  info.owner = owner();
  info.pid = static_cast<long>(getpid());
  // The sidecar first: whoever sees the new copy finds where it came from.
  replace_file(slot_base(slot) + INFO_SUFFIX, info_text(info));
  replace_file(path, text);
  std::lock_guard<std::mutex> held(slots_lock);
  // Recorded only after both files are replaced. If either throws, the old entry stays and the
  // same text is not mistaken for one already written.
  slots[slot] = Slot{text, origin_path};
}

void RecoveryStore::remove(int slot) {
  // Cancelled before the files are deleted, or a waiting write could bring the copy back.
  writer.cancel(std::to_string(slot));
  {
    std::lock_guard<std::mutex> held(slots_lock);
    slots.erase(slot);
  }
  // Without a token this store has written nothing, and copy_path below would make one just to
  // build a name.
  if (token.empty()) return;
  g_unlink(copy_path(slot).c_str());
  g_unlink((slot_base(slot) + INFO_SUFFIX).c_str());
}

void RecoveryStore::remove_copies_of(const std::string &origin_path) {
  // Lets queued writes reach `slots` first, so that their copies are found too.
  writer.wait_idle();
  std::vector<int> gone;
  {
    std::lock_guard<std::mutex> held(slots_lock);
    for (const auto &[slot, kept] : slots)
      if (kept.origin == origin_path) gone.push_back(slot);
  }
  // Done after the lock is released, because remove takes the same mutex and erases from the map
  // being walked.
  for (int slot : gone) remove(slot);
}

std::vector<OrphanCopy> RecoveryStore::take_orphans(const Check &check,
                                                    std::vector<DamagedCopy> &damaged) {
  if (!folder_usable()) return {};
  const std::vector<std::string> names = names_in(folder_path);
  // Collected from lock files as well as copies, so that a lock file left without any copy is also
  // claimed and then cleaned up at the end.
  std::set<std::string> owners;
  for (const std::string &name : names) {
    if (ends_with(name, LOCK_SUFFIX))
      owners.insert(name.substr(0, name.size() - std::strlen(LOCK_SUFFIX)));
    const std::string copy_owner = owner_of_copy(name);
    if (!copy_owner.empty()) owners.insert(copy_owner);
  }
  for (const std::string &dead : owners) {
    // An owner already claimed by an earlier call keeps its lock, and its remaining copies are
    // listed again.
    if (dead == owner() || orphan_locks.count(dead)) continue;
    // A live owner holds its lock; a missing lock file has no owner at all.
    const int fd = take_lock(folder_path + "/" + dead + LOCK_SUFFIX, true);
    if (fd >= 0) orphan_locks[dead] = fd;
  }

  std::vector<OrphanCopy> found;
  for (const std::string &name : names) {
    const std::string copy_owner = owner_of_copy(name);
    if (copy_owner.empty() || !orphan_locks.count(copy_owner)) continue;
    OrphanCopy copy;
    copy.path = folder_path + "/" + name;
    copy.info_path = info_path_for(copy.path);
    if (is_link(copy.path)) {
      std::printf("Left %s alone: a recovery copy that is a symbolic link is not followed\n",
                  copy.path.c_str());
      continue;
    }
    try {
      // Read once under the size limit before `check` sees the path, so that a file too large or
      // not regular is refused first.
      read_regular_file(copy.path, MAX_SURVEY_FILE_BYTES, false);
      check(copy.path);
      copy.info = read_info(copy.info_path);
    } catch (...) {
      damaged.push_back(set_aside(copy, capture_error_text(_("Unknown error"), _("Unknown error"))));
      continue;
    }
    // The copy's own file time replaces the sidecar's, which is written before the copy and may be
    // missing.
    copy.info.written = modification_time(copy.path);
    if (copy.info.owner.empty()) copy.info.owner = copy_owner;
    found.push_back(copy);
  }
  for (auto held = orphan_locks.begin(); held != orphan_locks.end();) {
    // forget_dead_owner may erase this entry, so the name is copied and the iterator moved on
    // before the call.
    const std::string dead = held->first;
    ++held;
    forget_dead_owner(dead);
  }
  return found;
}

bool RecoveryStore::folder_usable() {
  if (!folder_checked) {
    // Set before the work, so that a failure is printed once and later calls return the same
    // answer.
    folder_checked = true;
    const std::string::size_type slash = folder_path.rfind('/');
    // The parent is made private too: for "/s/MAROLA-Survey/recovery" that is "/s/MAROLA-Survey".
    // A parent that is the root is left out.
    if (slash != std::string::npos && slash > 0)
      folder_problem = make_private_folder(folder_path.substr(0, slash));
    if (folder_problem.empty()) folder_problem = make_private_folder(folder_path);
    if (!folder_problem.empty())
      std::printf("Unsaved surveys are not kept for recovery: %s\n", folder_problem.c_str());
  }
  return folder_problem.empty();
}

// Moves a copy that is no survey, with its sidecar, into damaged/; one that
// cannot be moved stays where it is, and says so.
DamagedCopy RecoveryStore::set_aside(const OrphanCopy &copy, const std::string &reason) {
  DamagedCopy bad;
  bad.reason = reason;
  bad.kept_at = copy.path;
  const std::string aside = folder_path + "/damaged";
  const std::string name = copy.path.substr(copy.path.rfind('/') + 1);
  bad.not_moved_because = make_private_folder(aside);
  if (!bad.not_moved_because.empty()) return bad;
  const std::string target = free_name(aside + "/" + name);
  bad.not_moved_because = move_aside(copy.path, target);
  if (!bad.not_moved_because.empty()) return bad;
  // Changed only once the move has succeeded; on the earlier returns kept_at still names the
  // original place.
  bad.kept_at = target;
  // The sidecar gets its own free name, and a failure to move it is not reported, since the
  // document is already in place.
  move_aside(copy.info_path,
             free_name(aside + "/" + name.substr(0, name.size() - std::strlen(COPY_SUFFIX)) +
                       INFO_SUFFIX));
  return bad;
}

// A dead owner with no copy left needs no lock file any more.
void RecoveryStore::forget_dead_owner(const std::string &dead) {
  // Looks at the folder afresh, so files deleted or moved just before no longer count, while a
  // symbolic link left alone still keeps its owner's lock.
  for (const std::string &name : names_in(folder_path))
    if (owner_of_copy(name) == dead) return;
  auto held = orphan_locks.find(dead);
  if (held == orphan_locks.end()) return;
  // Deleted while the lock is still held; closing the descriptor then gives the lock up.
  g_unlink((folder_path + "/" + dead + LOCK_SUFFIX).c_str());
  close(held->second);
  orphan_locks.erase(held);
}

void RecoveryStore::discard(const OrphanCopy &copy) {
  g_unlink(copy.path.c_str());
  g_unlink(copy.info_path.c_str());
  const std::string name = copy.path.substr(copy.path.rfind('/') + 1);
  // Comes after the unlinking, otherwise the copy itself would still count as one left and the
  // lock file would stay.
  forget_dead_owner(owner_of_copy(name));
}

void RecoveryStore::release_orphans() {
  // Closing a descriptor releases its lock but leaves the lock file, so a later take_orphans, here
  // or in another program, can claim the owner again.
  for (const auto &held : orphan_locks) close(held.second);
  orphan_locks.clear();
}

RecoveryStore &program_recovery_store() {
  // Never destroyed: the lock must hold until the process itself ends.
  static RecoveryStore *const store = new RecoveryStore(recovery_folder());
  return *store;
}

std::string recovery_time_text(gint64 written) {
  const std::time_t when = static_cast<std::time_t>(written);
  std::tm local{};
  localtime_r(&when, &local);
  // The format takes 16 characters for a four-digit year, well within the buffer.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}
