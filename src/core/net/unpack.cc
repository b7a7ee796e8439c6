/*
 * Unpacks a bzip2-compressed tar archive with two child programs, passing the stream between them
 * by hand so that it can be counted and stopped. unpack_archive checks the disk, opens three
 * pipes, starts both programs in one process group and gives its own pipe ends to a Pump. The
 * Pump's poll loop moves blocks from bzip2 to tar, collects their messages and returns the reason
 * when it stops early. The group is then killed if there was a reason, and both programs are
 * waited for in either case.
 */
#include "core/net/unpack.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <limits>

#include "core/base/report.h"
#include "core/net/background-job.h"
#include "core/net/http-client.h"

namespace {

// Output kept for the failure details; a hostile archive may list millions of names.
constexpr size_t MAX_OUTPUT_KEPT = 64 * 1024;

// GLib allocates the quoted text, so it is copied and freed here. The text it's comes back as
// 'it'\''s'.
std::string quoted(const std::string &text) {
  gchar *q = g_shell_quote(text.c_str());
  std::string result(q);
  g_free(q);
  return result;
}

std::string joined(const std::vector<std::string> &argv) {
  std::string line;
  for (const std::string &arg : argv) {
    if (!line.empty()) line += ' ';
    // An empty argument is quoted too, or it would vanish from the line. /tmp/a.bz2 stays bare,
    // while /tmp/my file gets quotes.
    bool plain =
        !arg.empty() && arg.find_first_of(" \t\n'\"\\$`*?[]{}()<>|&;#~!") == std::string::npos;
    line += plain ? arg : quoted(arg);
  }
  return line;
}

// The pointers borrow the strings' storage, so argv must outlive the result and stay unchanged.
// The null at the end is how exec finds the end of the list.
std::vector<gchar *> c_argv(const std::vector<std::string> &argv) {
  std::vector<gchar *> result;
  for (const std::string &arg : argv) result.push_back(const_cast<gchar *>(arg.c_str()));
  result.push_back(nullptr);
  return result;
}

struct ChildSetup {
  pid_t group;  // 0: lead a new group
  pid_t parent;
};

// Runs in the child before exec: the unpack's programs form one process
// group, which ends when the thread that started them does.
void child_setup(gpointer data) {
  // This runs between fork and exec, where only async-signal-safe calls are allowed: no
  // allocation, no locks, no logging.
  const ChildSetup *setup = static_cast<const ChildSetup *>(data);
  setpgid(0, setup->group);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl took effect, its death signal will never come. The changed
  // parent id shows this, and the child ends itself.
  if (getppid() != setup->parent) _exit(127);
  // A signal mask survives exec, and the starting thread has SIGPIPE blocked. Without this step
  // bzip2 would not be ended by the signal when its reader goes away.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
}

// Starts one program with the given descriptors; -1 when it cannot start.
GPid start(const std::vector<std::string> &argv, int in_fd, int out_fd, int err_fd, pid_t group) {
  std::vector<gchar *> args = c_argv(argv);
  GPid pid = 0;
  GError *error = nullptr;
  ChildSetup setup{group, getpid()};
  // G_SPAWN_DO_NOT_REAP_CHILD makes the program a direct child. Both waitpid later and the parent
  // check in child_setup depend on that.
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                        (in_fd < 0 ? G_SPAWN_STDIN_FROM_DEV_NULL : 0));
  if (!g_spawn_async_with_fds(nullptr, args.data(), nullptr, flags, child_setup, &setup, &pid,
                              in_fd, out_fd, err_fd, &error)) {
    g_error_free(error);
    return -1;
  }
  // Also here, so the group exists before anything signals it.
  setpgid(pid, group == 0 ? pid : group);
  return pid;
}

// Gives the exit code as a shell would: a program ended by SIGKILL (9) yields 137. An interrupted
// wait is repeated; -1 means the wait itself failed.
int wait_exit_status(GPid pid) {
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0)
    if (errno != EINTR) return -1;
  g_spawn_close_pid(pid);
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return 128 + WTERMSIG(wait_status);
}

// Setting the descriptor to -1 makes a second call harmless and marks the stream as ended for the
// Pump's loop.
void close_fd(int &fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Moves the decompressed stream from bzip2 to tar and gathers their output,
// stopping at the first limit.
class Pump {
 public:
  // Takes over the three descriptors and closes them at the latest in the destructor.
  Pump(int from_bzip2, int to_tar, int output, const std::string &target,
       const UnpackLimits &limits, BackgroundJob *job)
      : from_(from_bzip2),
        to_(to_tar),
        output_(output),
        target_(target),
        limits_(limits),
        job_(job) {
    // With blocking descriptors a write to tar could hang while tar itself waits for someone to
    // read its full output pipe.
    for (int fd : {from_, to_, output_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  ~Pump() {
    close_fd(from_);
    close_fd(to_);
    close_fd(output_);
  }

  // Returns the problem that stopped it, or "" when the programs finished.
  std::string run(UnpackResult &result) {
    std::string problem;
    while (problem.empty() && (from_ >= 0 || to_ >= 0 || output_ >= 0)) {
      std::vector<pollfd> fds;
      // A block is read only when the buffer is empty and written only when it is not. So at most
      // one block is held, and bzip2 is slowed to tar's pace.
      if (from_ >= 0 && buffer_.empty()) fds.push_back({from_, POLLIN, 0});
      if (to_ >= 0 && !buffer_.empty()) fds.push_back({to_, POLLOUT, 0});
      if (output_ >= 0) fds.push_back({output_, POLLIN, 0});
      // The poll has no timeout, so a cancel must have a descriptor of its own to wake it.
      if (job_) fds.push_back({job_->cancel_fd(), POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      if (job_ && job_->cancelled()) return job_->cancel_reason();
      // The poll's answers are not looked at: each stream is simply tried, and one that is not
      // ready gives EAGAIN. That also makes going on after EINTR harmless.
      problem = read_output(result.output);
      if (problem.empty()) problem = move_stream();
    }
    return problem;
  }
  bool out_of_space() const { return out_of_space_; }

 private:
  std::string move_stream() {
    if (from_ >= 0 && buffer_.empty()) {
      char block[64 * 1024];
      ssize_t got = read(from_, block, sizeof block);
      if (got > 0) {
        buffer_.assign(block, static_cast<size_t>(got));
        passed_ += static_cast<std::uint64_t>(got);
        // Checked before the block is written, so tar never gets the block that crosses the limit.
        if (passed_ > limits_.max_bytes)
          return "The archive unpacks to more than " + byte_count_text(limits_.max_bytes) +
                 "; it was not installed.";
        // The disk is looked at once per MiB passed; with full 65536-byte reads that is every
        // sixteenth read.
        if (passed_ - checked_at_ >= (1u << 20)) {
          checked_at_ = passed_;
          if (free_disk_bytes(target_) < limits_.free_space_reserve) return no_space();
        }
        if (job_) job_->set_progress(passed_, -1);
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        close_fd(from_);
      }
    }
    if (to_ >= 0 && !buffer_.empty()) {
      // A short write is normal here; the unwritten rest stays in the buffer for the next turn.
      ssize_t put = write(to_, buffer_.data(), buffer_.size());
      if (put > 0)
        buffer_.erase(0, static_cast<size_t>(put));
      else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        // tar has gone; its status tells why.
        buffer_.clear();
        // With bzip2's pipe closed as well, its next write fails, so it ends and does not wait on
        // a full pipe.
        close_fd(to_);
        close_fd(from_);
      }
    }
    // Closing this end is tar's end of input, so it must wait until the last buffered bytes are
    // written.
    if (to_ >= 0 && from_ < 0 && buffer_.empty()) close_fd(to_);
    return "";
  }

  std::string read_output(std::string &output) {
    if (output_ < 0) return "";
    char block[1024];
    ssize_t got = read(output_, block, sizeof block);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      close_fd(output_);
      return "";
    }
    if (got < 0) return "";
    for (ssize_t i = 0; i < got; ++i) lines_ += block[i] == '\n';
    if (output.size() < MAX_OUTPUT_KEPT)
      output.append(block, static_cast<size_t>(got));
    else if (!cut_)
      output += "\n[more output left out]\n", cut_ = true;
    if (lines_ > limits_.max_files)
      return "The archive holds more than " + std::to_string(limits_.max_files) +
             " files; it was not installed.";
    return "";
  }

  std::string no_space() {
    out_of_space_ = true;
    return "Not enough free disk space for the new data files in " + target_ + " (" +
           byte_count_text(limits_.free_space_reserve) +
           " must stay free); they were not "
           "installed.";
  }

  int from_, to_, output_;
  std::string target_;
  UnpackLimits limits_;
  BackgroundJob *job_;
  std::string buffer_;
  // Bytes read from bzip2 so far, and that count at the last look at the disk.
  std::uint64_t passed_ = 0, checked_at_ = 0;
  unsigned lines_ = 0;
  bool cut_ = false;
  bool out_of_space_ = false;
};

// Keeps SIGPIPE from this thread while it writes to tar: a tar that ends
// early must not end the program.
class PipeSignalBlock {
 public:
  PipeSignalBlock() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved_);
  }
  ~PipeSignalBlock() {
    // A pending SIGPIPE of this thread is taken before the mask goes back.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    timespec none{0, 0};
    // The zero timeout takes only what is already pending. Left there, the signal would arrive as
    // soon as the old mask returns and could end the program.
    while (sigtimedwait(&pipe_signal, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  sigset_t saved_;
};

}  // namespace

std::vector<std::string> bzip2_arguments(const std::string &archive) {
  return {"bzip2", "-d", "-c", "-k", "--", archive};
}

// The Pump's file limit relies on -v, and "-f -" makes tar read the stream from its standard
// input. --no-overwrite-dir leaves the attributes of existing folders alone.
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

std::uint64_t free_disk_bytes(const std::string &path) {
  struct statvfs st;
  // An unknown amount of free space thus passes the reserve checks and does not block the unpack.
  if (statvfs(path.c_str(), &st) != 0) return std::numeric_limits<std::uint64_t>::max();
  // The cast comes first so that the product is made in 64 bits. 8192 blocks of 4096 bytes give
  // 33554432, exactly the default reserve, which still passes.
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

UnpackResult unpack_archive(const std::string &archive, const std::string &target,
                            const UnpackLimits &limits, BackgroundJob *job) {
  UnpackResult result;
  if (free_disk_bytes(target) < limits.free_space_reserve) {
    result.status = 0;
    result.out_of_space = true;
    result.problem = "Not enough free disk space for the new data files in " + target + " (" +
                     byte_count_text(limits.free_space_reserve) +
                     " must stay free); they were not installed.";
    return result;
  }
  PipeSignalBlock no_pipe_signal;
  int from_bzip2[2], to_tar[2], output[2];
  // Close-on-exec keeps each program from inheriting the other pipe ends. If tar held the write
  // end of its own input, it would never see the end.
  if (!g_unix_open_pipe(from_bzip2, FD_CLOEXEC, nullptr)) return result;
  if (!g_unix_open_pipe(to_tar, FD_CLOEXEC, nullptr)) {
    close(from_bzip2[0]);
    close(from_bzip2[1]);
    return result;
  }
  if (!g_unix_open_pipe(output, FD_CLOEXEC, nullptr)) {
    for (int fd : {from_bzip2[0], from_bzip2[1], to_tar[0], to_tar[1]}) close(fd);
    return result;
  }
  // Group 0 makes bzip2 the leader, so its pid is also the group id that tar joins and that
  // kill(-bzip2) reaches.
  GPid bzip2 = start(bzip2_arguments(archive), -1, from_bzip2[1], output[1], 0);
  // The parent's copies of the children's ends must go before the pump runs, or its reads would
  // never report the end of a stream.
  close(from_bzip2[1]);
  GPid tar = bzip2 < 0 ? -1 : start(tar_arguments(target), to_tar[0], output[1], output[1], bzip2);
  close(to_tar[0]);
  close(output[1]);
  if (tar >= 0) {
    Pump pump(from_bzip2[0], to_tar[1], output[0], target, limits, job);
    result.problem = pump.run(result);
    result.out_of_space = pump.out_of_space();
    // The group is signalled before bzip2 is reaped, so its number cannot yet belong to another
    // process. The Pump closes its pipes at the end of this block, before the waits below.
    if (!result.problem.empty()) kill(-bzip2, SIGKILL);
  } else {
    for (int fd : {from_bzip2[0], to_tar[1], output[0]}) close(fd);
    if (bzip2 >= 0) kill(-bzip2, SIGKILL);
  }
  int bzip2_status = bzip2 < 0 ? UNPACK_NOT_STARTED : wait_exit_status(bzip2);
  if (bzip2 < 0 || tar < 0) {
    result.output.clear();
    return result;
  }
  int tar_status = wait_exit_status(tar);
  // tar's failure comes first because it can cause the other: if tar exits with 2 and bzip2 then
  // dies of SIGPIPE (141), the result is 2.
  result.status = tar_status != 0 ? tar_status : bzip2_status;
  return result;
}

std::string external_path_form(const std::string &path) {
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      path[2] == '/')
    return "/" + std::string(1, path[0]) + path.substr(2);
  return path;
}
