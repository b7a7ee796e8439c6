#pragma once

#include <initializer_list>
#include <utility>

// A shared library opened when one of its calls is first needed rather than
// at start-up, for the libraries that only some runs use. Opens `soname` from
// the system's library path (kept open for the rest of the process) and sets
// each named call; false, with nothing kept, when the library or any call is
// missing.
bool open_library_calls(const char *soname,
                        std::initializer_list<std::pair<const char *, void **>> calls);
