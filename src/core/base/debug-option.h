#pragma once

// "-d" followed by a number, as the first argument only, sets debug_level,
// is echoed as "Debug level %d" and is removed from the argument vector so
// that the toolkit never sees it.
void take_debug_option(int &argc, char **argv);
