/*
 * Cuts spaces off both ends bytewise, which suits UTF-8: no multibyte character contains the byte
 * 32.
 */
#include "core/survey/trim-blanks.h"

Glib::ustring trim_blanks(const Glib::ustring &text) {
  const std::string &bytes = text.raw();
  const auto first = bytes.find_first_not_of(' ');
  if (first == std::string::npos) return Glib::ustring();
  const auto last = bytes.find_last_not_of(' ');
  return Glib::ustring(bytes.substr(first, last - first + 1));
}
