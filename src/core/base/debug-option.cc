/*
 * Takes a leading debug switch out of the arguments: with "-d2" first, debug_level becomes 2 and
 * argc drops by one.
 */
#include "core/base/debug-option.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/base/debug.h"

void take_debug_option(int &argc, char **argv) {
  if (argc < 2 || std::strncmp(argv[1], "-d", 2) != 0) return;
  debug_level = std::atoi(argv[1] + 2);
  std::printf("Debug level %d\n", debug_level);
  for (int i = 1; i < argc; ++i) argv[i] = argv[i + 1];  // the final null moves too
  --argc;
}
