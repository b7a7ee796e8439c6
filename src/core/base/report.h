#pragma once

#include <cstddef>
#include <exception>
#include <string>

// One report as the user is meant to see it. `text` is Pango markup.
struct Report {
  std::string title;  // never empty: "Error occurred" when none was given
  std::string text;   // kind prefix, message and, for OS errors, the system's text
  int kind = 0;
  bool fatal = false;  // fatal: error dialog with Close; otherwise warning with OK
};

// Shows reports to the user. The program installs a GTK one (modal dialog);
// tools keep none (the standard-error echo is their output); tests record.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Returns only once the user has dismissed the report.
  virtual void present(const Report &report) = 0;
};

// Installs `presenter` (not owned; null removes it) and returns the previous one.
Presenter *set_presenter(Presenter *presenter);

// While one lives, what its thread would report is held back, neither shown
// nor echoed, and a fatal report throws Fatal instead of ending the process:
// for work done ahead on a thread of its own, which is done again where
// reports can be shown when it had any.
class HeldReports {
 public:
  struct Fatal {};
  HeldReports();
  ~HeldReports();
  HeldReports(const HeldReports &) = delete;
  HeldReports &operator=(const HeldReports &) = delete;
  bool any() const { return held; }
  void hold() { held = true; }

 private:
  HeldReports *saved;
  bool held = false;
};

#define MAROLA_PRINTF(f, a) __attribute__((format(printf, f, a)))

int show_error(const char *format, ...) MAROLA_PRINTF(1, 2);
int show_error_titled(const std::string &title, const char *format, ...) MAROLA_PRINTF(2, 3);
// Appends ": ", the description of errno and " (errno)" to the message.
int show_os_error_titled(const std::string &title, const char *format, ...) MAROLA_PRINTF(2, 3);
int show_error_kind(int kind, const char *format, ...) MAROLA_PRINTF(2, 3);
[[noreturn]] void fatal_error(const char *format, ...) MAROLA_PRINTF(1, 2);
[[noreturn]] void fatal_error_kind(int kind, const char *format, ...) MAROLA_PRINTF(2, 3);
[[noreturn]] void assertion_failed(const char *condition, const char *source, int line);

// The process exit status of a fatal report of `kind`.
int exit_status_for_kind(int kind);
// "Uh oh, Internal Error: " for internal errors, "Uh oh, " for assertions, else "".
const char *kind_prefix(int kind);
// printf into a string of whatever length the result needs.
std::string format_message(const char *format, ...) MAROLA_PRINTF(1, 2);

// The message of a caught exception: thrown text is the message itself, a
// Glib::Exception or std::exception gives what(), anything else gives
// `unknown_error`; an empty result becomes `unknown_exception`.
std::string capture_error_text(std::exception_ptr caught, const char *unknown_error,
                               const char *unknown_exception);
// The same for the exception being handled; call it inside a catch block.
std::string capture_error_text(const char *unknown_error, const char *unknown_exception);

// Replaces the file at `path` with `length` bytes of `data`. Reports a failure
// with show_error and returns STATUS_ERROR; STATUS_OK otherwise.
int write_file_contents(const std::string &path, const char *data, std::size_t length);
