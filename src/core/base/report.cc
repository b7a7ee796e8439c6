/*
 * Formats messages, reports errors and ends the process after fatal ones. The printf-style
 * functions build the text and pass it to report(), which prints it on standard error and calls
 * the installed presenter. While a HeldReports object is active on the thread, report() only tells
 * that object, and a fatal report throws HeldReports::Fatal instead of ending the process.
 * capture_error_text() turns a caught exception into text for such messages.
 */
#include "core/base/report.h"

#include <giomm/file.h>
#include <glibmm/exception.h>
#include <glibmm/ustring.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/i18n.h"
#include "core/base/status.h"

namespace {

Presenter *installed_presenter = nullptr;
// Separate for each thread, so holding reports on one does not silence another; the presenter
// above is shared by the whole process.
thread_local HeldReports *holding = nullptr;

constexpr const char *DEFAULT_TITLE = N_("Error occurred");

std::string vformat(const char *format, va_list args) {
  std::vector<char> buffer(1024);
  va_list again;
  // The first vsnprintf() uses up args, so the second pass needs a copy taken beforehand.
  va_copy(again, args);
  int needed = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  if (needed < 0) {
    va_end(again);
    return std::string();
  }
  // The count leaves out the closing NUL: 1023 characters fit into the 1024 bytes, while 1024
  // characters need a buffer of 1025.
  if (static_cast<std::size_t>(needed) >= buffer.size()) {
    buffer.resize(needed + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
  }
  va_end(again);
  return std::string(buffer.data(), needed);
}

std::string os_error_suffix(int error_number) {
  // In English on Linux, error 2 gives ": No such file or directory (2)".
  return format_message(": %s (%d)", std::strerror(error_number), error_number);
}

int report(int kind, bool fatal, const std::string &title, const std::string &message) {
  if (holding) {
    holding->hold();
    // The fatal functions go on to end_process() once this returns; throwing keeps them from
    // getting there.
    if (fatal) throw HeldReports::Fatal();
    return kind;
  }
  Report r;
  r.kind = kind;
  r.fatal = fatal;
  // N_ only marks the default title for the catalogue, so it is translated here, at the time of
  // the report.
  r.title = title.empty() ? _(DEFAULT_TITLE) : title;
  r.text = std::string(kind_prefix(kind)) + message;
  // Flushed first, so that earlier output stays ahead of the error when both streams go to the
  // same place.
  std::fflush(stdout);
  std::fprintf(stderr, "*** %s: %s\n", fatal ? "FATAL ERROR" : "ERROR", r.text.c_str());
  std::fflush(stderr);
  if (installed_presenter) installed_presenter->present(r);
  return kind;
}

[[noreturn]] void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // std::exit() runs the destructors of static objects but does not unwind the stack, so those of
  // local objects are skipped.
  std::exit(status);
}

}  // namespace

// Holders nest: each remembers the one before it and puts it back at its end. They have to end in
// reverse order, on the thread that made them.
HeldReports::HeldReports() : saved(holding) { holding = this; }

HeldReports::~HeldReports() { holding = saved; }

// The presenter is not owned here and has to outlive its time as the installed one. The previous
// one is returned so that a caller can restore it.
Presenter *set_presenter(Presenter *presenter) {
  Presenter *previous = installed_presenter;
  installed_presenter = presenter;
  return previous;
}

int exit_status_for_kind(int kind) {
  switch (kind) {
    case STATUS_OK:
      return 0;
    case 8:
      return 2;
    case STATUS_INTERNAL_ERROR:
      return 45;
    case STATUS_ASSERTION:
      return 47;
    default:
      return 1;
  }
}

const char *kind_prefix(int kind) {
  if (kind == STATUS_INTERNAL_ERROR) return _("Uh oh, Internal Error: ");
  if (kind == STATUS_ASSERTION) return _("Uh oh, ");
  return "";
}

std::string format_message(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return text;
}

int show_error(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  return report(STATUS_ERROR, false, std::string(), message);
}

int show_error_titled(const std::string &title, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  return report(STATUS_ERROR, false, title, message);
}

int show_os_error_titled(const std::string &title, const char *format, ...) {
  int error_number = errno;  // before formatting can disturb it
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  return report(STATUS_ERROR, false, title, message + os_error_suffix(error_number));
}

int show_error_kind(int kind, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  return report(kind, false, std::string(), message);
}

void fatal_error(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  report(STATUS_ERROR, true, std::string(), message);
  end_process(1);
}

void fatal_error_kind(int kind, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  report(kind, true, std::string(), message);
  end_process(exit_status_for_kind(kind));
}

// Ends the process with status 47 by way of exit_status_for_kind(), unless reports are held.
void assertion_failed(const char *condition, const char *source, int line) {
  fatal_error_kind(STATUS_ASSERTION, _("Assertion failed at %s line %d: %s"), source, line,
                   condition);
}

std::string capture_error_text(std::exception_ptr caught, const char *unknown_error,
                               const char *unknown_exception) {
  std::string text;
  try {
    // Thrown strings do not derive from std::exception and need handlers of their own. A null
    // pointer throws nothing here and ends up, like an exception with an empty text, as
    // unknown_exception.
    if (caught) std::rethrow_exception(caught);
  } catch (const char *s) {
    text = s ? s : "";
  } catch (const std::string &s) {
    text = s;
  } catch (const Glib::ustring &s) {
    text = s.raw();
  } catch (const Glib::Exception &e) {
    text = e.what().raw();
  } catch (const std::exception &e) {
    text = e.what();
  } catch (...) {
    text = unknown_error;
  }
  if (text.empty()) text = unknown_exception;
  return text;
}

// Meant for use inside a catch block; elsewhere there is no current exception and the result is
// unknown_exception.
std::string capture_error_text(const char *unknown_error, const char *unknown_exception) {
  return capture_error_text(std::current_exception(), unknown_error, unknown_exception);
}

int write_file_contents(const std::string &path, const char *data, std::size_t length) {
  try {
    std::string new_etag;
    Gio::File::create_for_path(path)->replace_contents(data, length, std::string(), new_etag);
    return STATUS_OK;
  } catch (...) {
    std::string text = capture_error_text(_("Unknown error (sorry!)"), _("Unknown exception (sorry!)"));
    // show_error() hands back STATUS_ERROR, so a failed write reaches the caller as a status and
    // not as an exception.
    return show_error(_("FAILED to write to %s!\n%s"), path.c_str(), text.c_str());

  }
}
