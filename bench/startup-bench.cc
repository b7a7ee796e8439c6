// Start-up as the user waits for it: from starting a program's process until
// its window is mapped on the X server, for the survey program and, in turn
// with it in the same run, for a bare gtkmm program that loads the same layout
// file and shows the same window.  Each process is ended once its window is
// mapped.  Prints the medians and the median of the pairwise ratios.
//
// Usage: startup-bench FOLDER ROUNDS PROGRAM REFERENCE
// Both programs start in FOLDER (which holds resources/ and data-files/).
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Events of windows that ended with an earlier process.
void drain(Display *x) {
  XSync(x, False);
  while (XPending(x)) {
    XEvent event;
    XNextEvent(x, &event);
  }
}

// Milliseconds from the fork until the process's first top-level window is
// mapped; negative when it never is.
double time_to_map(Display *x, const std::string &folder, const std::string &program) {
  drain(x);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    // What the program prints would only slow the run.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  double result = -1;
  const int fd = ConnectionNumber(x);
  while (Clock::now() - start < std::chrono::seconds(60)) {
    if (!XPending(x)) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(fd, &ready);
      timeval wait{0, 100000};
      select(fd + 1, &ready, nullptr, nullptr, &wait);
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        std::fprintf(stderr, "startup-bench: %s ended before showing a window\n", program.c_str());
        return -1;
      }
      continue;
    }
    XEvent event;
    XNextEvent(x, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect) {
      result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  usleep(50000);
  return result;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: startup-bench FOLDER ROUNDS PROGRAM REFERENCE\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  const std::string program = argv[3], reference = argv[4];
  Display *x = XOpenDisplay(nullptr);
  if (!x) {
    std::fprintf(stderr, "startup-bench: no X server\n");
    return 2;
  }
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  // One of each first, uncounted: files into the page cache, folders made.
  time_to_map(x, folder, program);
  time_to_map(x, folder, reference);
  std::vector<double> a, b, ratios;
  for (int round = 0; round < rounds; ++round) {
    const double ta = time_to_map(x, folder, program);
    const double tb = time_to_map(x, folder, reference);
    if (ta < 0 || tb < 0) return 1;
    a.push_back(ta);
    b.push_back(tb);
    ratios.push_back(ta / tb);
  }
  std::printf("start to window mapped, %d rounds, in turn:\n", rounds);
  std::printf("  program            median %7.1f ms  min %7.1f  max %7.1f\n", median(a),
              *std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()));
  std::printf("  bare layout window median %7.1f ms  min %7.1f  max %7.1f\n", median(b),
              *std::min_element(b.begin(), b.end()), *std::max_element(b.begin(), b.end()));
  std::printf("  ratio program / bare, median of pairs %.2f  (min %.2f, max %.2f)\n",
              median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  XCloseDisplay(x);
  return 0;
}
