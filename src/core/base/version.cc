/*
 * Holds the version and build texts, linkable elsewhere through the header's extern.
 */
#include "core/base/version.h"

const char *const PROGRAM_VERSION = "1.1203.1006";
const char *const BUILD_STAMP = "2019-01-03 20:01:33";
