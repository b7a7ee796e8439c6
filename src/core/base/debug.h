#pragma once

// Verbosity set by the "-d" option; read-only once the program runs.
extern int debug_level;

// Prints to standard output, printf-style, only while debug_level > threshold.
// Messages shown at level -1 and up use threshold -2.
void debug_printf(int threshold, const char *format, ...) __attribute__((format(printf, 2, 3)));
