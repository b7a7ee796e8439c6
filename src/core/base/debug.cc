/*
 * Prints diagnostics above a threshold: at the starting level 0, messages with threshold 0 stay
 * silent.
 */
#include "core/base/debug.h"

#include <cstdarg>
#include <cstdio>

int debug_level = 0;

void debug_printf(int threshold, const char *format, ...) {
  if (debug_level <= threshold) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}
