/*
 * Lets other code read the version and build texts.
 */
#pragma once

extern const char *const PROGRAM_VERSION;
extern const char *const BUILD_STAMP;
