/*
 * Reads whole files under a size limit and reports refusals as Glib::FileError. The file is opened
 * first, and its type and size are checked on the descriptor before a byte is read, so the checks
 * concern the very file that is read. The refuse helpers throw, so no code after a call to them
 * runs.
 */
#include "core/base/bounded-file.h"

#include <fcntl.h>
#include <glibmm/fileutils.h>
#include <glibmm/ustring.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/base/i18n.h"

namespace {

[[noreturn]] void refuse(const std::string &path, const std::string &why,
                         GFileError code = G_FILE_ERROR_FAILED) {
  throw Glib::FileError(static_cast<Glib::FileError::Code>(code),
                        Glib::ustring::compose(_("Failed to open file “%1”: %2"), path, why));
}

[[noreturn]] void refuse_errno(const std::string &path) {
  // Saved first, because translating and composing the message may change errno.
  const int error_number = errno;
  refuse(path, std::strerror(error_number), g_file_error_from_errno(error_number));
}

[[noreturn]] void refuse_size(const Glib::ustring &why) {
  throw Glib::FileError(Glib::FileError::FAILED, why);
}

// Closes the file however the read ends.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
  OpenFile(const OpenFile &) = delete;
  OpenFile &operator=(const OpenFile &) = delete;
  const int fd;
};

}  // namespace

std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // 1536 bytes come out as "1.5 KiB" and 524288 as "512 KiB". TiB is the last unit, so beyond it
  // the number just grows.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}

std::string read_regular_file(const std::string &path, std::uint64_t limit, bool follow_links) {
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  OpenFile file(open(path.c_str(), flags));
  if (file.fd < 0) {
    // With O_NOFOLLOW a link as the last part of the path fails with ELOOP. When links are
    // followed, the same code means too many of them and gets the system's message.
    if (errno == ELOOP && !follow_links) refuse(path, _("it is a symbolic link"));
    refuse_errno(path);
  }
  struct stat info;
  if (fstat(file.fd, &info) != 0) refuse_errno(path);
  if (!S_ISREG(info.st_mode)) refuse(path, _("it is not a regular file"));
  if (static_cast<std::uint64_t>(info.st_size) > limit)
    refuse_size(Glib::ustring::compose(_("%1 is larger than %2 (%3)"), path, size_text(limit),
                                       size_text(static_cast<std::uint64_t>(info.st_size))));
  std::string text;
  char block[64 * 1024];
  for (;;) {
    const ssize_t got = read(file.fd, block, sizeof block);
    if (got == 0) break;
    if (got < 0) {
      // A signal came before any data did, so the read is simply repeated.
      if (errno == EINTR) continue;
      refuse_errno(path);
    }
    // A file growing while it is read is held to the same limit.
    if (text.size() + static_cast<std::size_t>(got) > limit)
      refuse_size(Glib::ustring::compose(_("%1 is larger than %2"), path, size_text(limit)));
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}
