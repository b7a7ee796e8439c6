/*
 * Sends formatted messages to standard output, or into a log while the calling thread has a
 * capture in force. The current log is one pointer per thread, so a capture leaves the output of
 * other threads alone.
 */
#include "core/data/message-log.h"

#include <cstdarg>
#include <cstdio>

#include "core/base/debug.h"

namespace {

thread_local MessageLog *capturing = nullptr;

// Formats twice, first on a copy of args to measure the length, because a va_list can't be walked
// twice. A failed or empty format gives an empty text.
std::string format_text(const char *format, va_list args) {
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  std::string text(length > 0 ? length : 0, '\0');
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
  return text;
}

}  // namespace

// Keeps the previous log, so nested captures must end in reverse order.
MessageLog::Capture::Capture(MessageLog &log) : saved(capturing) { capturing = &log; }

MessageLog::Capture::~Capture() { capturing = saved; }

void MessageLog::print() const {
  // Adding a log to itself would grow parts while the loop walks it.
  if (capturing && capturing != this) {
    for (const auto &part : parts) capturing->add(part.first, part.second);
    return;
  }
  for (const auto &part : parts) {
    std::fputs(part.first.c_str(), stdout);
    if (part.second) std::fflush(stdout);
  }
}

std::string MessageLog::text() const {
  std::string all;
  for (const auto &part : parts) all += part.first;
  return all;
}

void say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  if (capturing) {
    capturing->add(format_text(format, args), false);
  } else {
    std::vprintf(format, args);
  }
  va_end(args);
}

void say_debug(int threshold, const char *format, ...) {
  if (debug_level <= threshold) return;
  va_list args;
  va_start(args, format);
  if (capturing) {
    capturing->add(format_text(format, args), true);  // as debug_printf flushes
  } else {
    std::vprintf(format, args);
    std::fflush(stdout);
  }
  va_end(args);
}
