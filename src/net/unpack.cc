/*
 * Unpacks a bzip2-compressed tar archive by running bzip2 and tar as two child processes joined by
 * a pipe, with no shell between them. A second pipe gathers their messages, which are read to the
 * end before either child is waited for. The same argument lists feed both the real run and the
 * command line shown to the user.
 */
#include "net/unpack.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace {

std::string quoted(const std::string &text) {
  gchar *q = g_shell_quote(text.c_str());
  std::string result(q);
  g_free(q);
  return result;
}

// Quotes only arguments that are empty or hold a character special to a shell: /tmp/a.bz2 stays
// bare, /tmp/my file becomes '/tmp/my file'.
std::string joined(const std::vector<std::string> &argv) {
  std::string line;
  for (const std::string &arg : argv) {
    if (!line.empty()) line += ' ';
    bool plain =
        !arg.empty() && arg.find_first_of(" \t\n'\"\\$`*?[]{}()<>|&;#~!") == std::string::npos;
    line += plain ? arg : quoted(arg);
  }
  return line;
}

// The pointers borrow the strings' storage, so argv must outlive the result and stay unchanged.
std::vector<gchar *> c_argv(const std::vector<std::string> &argv) {
  std::vector<gchar *> result;
  for (const std::string &arg : argv) result.push_back(const_cast<gchar *>(arg.c_str()));
  result.push_back(nullptr);
  return result;
}

// Starts one program with the given descriptors; -1 when it cannot start.
GPid start(const std::vector<std::string> &argv, int in_fd, int out_fd, int err_fd) {
  std::vector<gchar *> args = c_argv(argv);
  GPid pid = 0;
  GError *error = nullptr;
  // Without DO_NOT_REAP_CHILD GLib would collect the child itself, and wait_exit_status could not
  // get its status.
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                        (in_fd < 0 ? G_SPAWN_STDIN_FROM_DEV_NULL : 0));
  if (!g_spawn_async_with_fds(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid, in_fd,
                              out_fd, err_fd, &error)) {
    g_error_free(error);
    return -1;
  }
  return pid;
}

int wait_exit_status(GPid pid) {
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0)
    if (errno != EINTR) return -1;
  g_spawn_close_pid(pid);
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // A child killed by a signal reports as a shell would: signal 9 gives 137.
  return 128 + WTERMSIG(wait_status);
}

// Ends when every write end of the pipe is closed, or on a read error, keeping what came so far.
void read_all(int fd, std::string &output) {
  char block[1024];
  for (;;) {
    ssize_t got = read(fd, block, sizeof block);
    if (got > 0)
      output.append(block, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
      return;
  }
}

}  // namespace

std::vector<std::string> bzip2_arguments(const std::string &archive) {
  // The "--" keeps an archive name that starts with a dash from being taken as an option.
  return {"bzip2", "-d", "-c", "-k", "--", archive};
}

std::vector<std::string> tar_arguments(const std::string &target) {
  return {"tar",
          "-C",
          target,
          "-x",
          "-v",
          "-f",
          "-",
          "--no-same-owner",
          "--no-same-permissions",
          "--no-overwrite-dir"};
}

std::string unpack_command_line(const std::string &archive, const std::string &target) {
  return joined(bzip2_arguments(archive)) + " | " + joined(tar_arguments(target));
}

UnpackResult unpack_archive(const std::string &archive, const std::string &target) {
  UnpackResult result;
  int stream[2], output[2];
  if (!g_unix_open_pipe(stream, FD_CLOEXEC, nullptr)) return result;
  if (!g_unix_open_pipe(output, FD_CLOEXEC, nullptr)) {
    close(stream[0]);
    close(stream[1]);
    return result;
  }
  GPid bzip2 = start(bzip2_arguments(archive), -1, stream[1], output[1]);
  // The parent must close its write end, or tar would never see the end of its input.
  close(stream[1]);
  GPid tar = bzip2 < 0 ? -1 : start(tar_arguments(target), stream[0], output[1], output[1]);
  // With no reader left, bzip2 fails on its next write instead of blocking, so it can be waited
  // for even when tar did not start.
  close(stream[0]);
  close(output[1]);
  // Reading comes before waiting: a child blocked on a full pipe would never exit.
  if (tar >= 0) read_all(output[0], result.output);
  close(output[0]);
  int bzip2_status = bzip2 < 0 ? UNPACK_NOT_STARTED : wait_exit_status(bzip2);
  if (bzip2 < 0 || tar < 0) {
    result.output.clear();
    return result;
  }
  int tar_status = wait_exit_status(tar);
  result.status = tar_status != 0 ? tar_status : bzip2_status;
  return result;
}

std::string external_path_form(const std::string &path) {
  // For example "D:/a/b" becomes "/D/a/b"; the letter keeps its case, and "D:a" is returned as it
  // is.
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      path[2] == '/')
    return "/" + std::string(1, path[0]) + path.substr(2);
  return path;
}
