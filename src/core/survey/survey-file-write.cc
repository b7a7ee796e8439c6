#include "core/survey/survey-file-write.h"

#include "core/base/i18n.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <glib/gstdio.h>
#include <glibmm/ustring.h>

const char *const FILE_CHANGED_MESSAGE =
    N_("The file was changed by another program since this survey was last saved or opened, "
       "so it was not overwritten.");

namespace {

const char *const TEMP_NAME_START = ".MAROLA-Survey.saving-";

// Longer ago than any save takes: such a file is no save still running.
constexpr long STALE_SAVE_SECONDS = 10 * 60;

// `what` is translated here, once errno is taken.
[[noreturn]] void fail(const char *what, const std::string &path, int error_number) {
  throw Glib::ustring(std::string(_(what)) + " " + path + ": " + std::strerror(error_number));
}

std::string folder_of(const std::string &path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file gets what the user's umask allows; a replaced one keeps its mode.
mode_t mode_for(const std::string &path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

void write_all(int fd, const std::string &text, const std::string &target) {
  const char *data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(N_("Could not write"), target, errno);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

// Puts the temporary file in place of a file that was not there: it must not
// replace one that another program created in the meantime.
void rename_into_empty_place(const std::string &temp, const std::string &path) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) throw Glib::ustring(_(FILE_CHANGED_MESSAGE));
  if (errno != EINVAL && errno != ENOSYS) fail(N_("Could not write"), path, errno);
  // Folders on file systems without that rename: a hard link never replaces.
  if (link(temp.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) throw Glib::ustring(_(FILE_CHANGED_MESSAGE));
    fail(N_("Could not write"), path, errno);
  }
  g_unlink(temp.c_str());
}

// The rename itself only lasts once the folder is on the disk too.
void sync_folder(const std::string &folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int create_locked_save_file(const std::string &folder, std::string &name,
                            const std::string &saved_path) {
  name = folder + "/" + TEMP_NAME_START + "XXXXXX";
  const int fd = g_mkstemp_full(&name[0], O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) fail(N_("Could not create"), saved_path.empty() ? name : saved_path, errno);
  // Nobody else knows the new name yet, so the lock is always free.
  flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

std::string survey_file_etag(const std::string &path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::string();
    fail(N_("Could not look at"), path, errno);
  }
  char tag[128];
  std::snprintf(tag, sizeof tag, "%lld.%09ld:%llu:%llu:%lld",
                static_cast<long long>(info.st_mtim.tv_sec), static_cast<long>(info.st_mtim.tv_nsec),
                static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size));
  return tag;
}

// Pieces are gathered up to this size before they are written.
constexpr std::size_t WRITE_CHUNK = 256 * 1024;

// The name holds none of the survey's own: a survey name that just fits the
// file system's limit must still get a temporary file.
SafeFileWriter::SafeFileWriter(const std::string &target) : path(target) {
  fd = create_locked_save_file(folder_of(target), temp_name, target);
  // The lock lasts until the rename is done, past the checked close.
  held = dup(fd);
}

SafeFileWriter::~SafeFileWriter() {
  if (fd >= 0) close(fd);
  if (!kept) g_unlink(temp_name.c_str());
  if (held >= 0) close(held);
}

void SafeFileWriter::append(const std::string &text) {
  if (pending.empty() && text.size() >= WRITE_CHUNK) {
    write_all(fd, text, path);
    return;
  }
  pending += text;
  if (pending.size() >= WRITE_CHUNK) flush();
}

void SafeFileWriter::flush() {
  write_all(fd, pending, path);
  pending.clear();
}

std::string SafeFileWriter::commit(const std::string &expected_etag, int mode) {
  flush();
  // Failures name the file the user knows, not the temporary one.
  if (fchmod(fd, mode >= 0 ? static_cast<mode_t>(mode) : mode_for(path)) != 0)
    fail(N_("Could not set the permissions of"), path, errno);
  if (fsync(fd) != 0) fail(N_("Could not write"), path, errno);
  const int closing = fd;
  fd = -1;
  if (close(closing) != 0) fail(N_("Could not write"), path, errno);
  const std::string written_etag = survey_file_etag(temp_name);
  const std::string current_etag = survey_file_etag(path);
  if (current_etag.empty()) {
    rename_into_empty_place(temp_name, path);
  } else {
    if (current_etag != expected_etag) throw Glib::ustring(_(FILE_CHANGED_MESSAGE));
    if (std::rename(temp_name.c_str(), path.c_str()) != 0) fail(N_("Could not write"), path, errno);
  }
  kept = true;
  sync_folder(folder_of(path));
  return written_etag;
}

std::string replace_survey_file(const std::string &path, const std::string &text,
                                const std::string &expected_etag, int mode) {
  SafeFileWriter file(path);
  file.append(text);
  return file.commit(expected_etag, mode);
}

bool is_unfinished_save_name(const std::string &name) {
  return !name.empty() && name[0] == '.' && name.find(".saving-") != std::string::npos;
}

// "." NAME ".saving-" and the six letters or digits the temporary file's
// name was made with; NAME is the survey's (older saves) or "MAROLA-Survey".
bool is_temporary_save_name(const std::string &name) {
  static const std::string middle = ".saving-";
  constexpr size_t RANDOM = 6;
  if (name.size() < 1 + 1 + middle.size() + RANDOM || name[0] != '.') return false;
  const size_t random_start = name.size() - RANDOM;
  if (name.compare(random_start - middle.size(), middle.size(), middle) != 0) return false;
  for (size_t i = random_start; i < name.size(); i++) {
    if (!g_ascii_isalnum(name[i])) return false;
  }
  return true;
}

void remove_stale_save_files(const std::string &folder, std::time_t now) {
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!is_temporary_save_name(name)) continue;
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // A save holding its file locked is still running, however old the file.
    const bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       now - info.st_mtime >= STALE_SAVE_SECONDS &&
                       flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && unlink(path.c_str()) == 0)
      std::printf("Removed %s, left behind by a save that was interrupted\n", path.c_str());
    close(fd);
  }
  closedir(dir);
}
