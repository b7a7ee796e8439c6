#pragma once

#include <glibmm/ustring.h>

// Removes leading and trailing space characters (code 32 only); tabs and
// line breaks are kept, as the survey files always have.
Glib::ustring trim_blanks(const Glib::ustring &text);
