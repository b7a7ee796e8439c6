#pragma once

#include <string>

#include "core/base/report.h"

// A message kept twice: in English where it is written down or compared (the
// receipt log, a cancel reason) and in the language of the interface where
// the user reads it.
struct Words {
  std::string english;
  std::string shown;

  Words &operator+=(const Words &more) {
    english += more.english;
    shown += more.shown;
    return *this;
  }
  // Text that is the same in every language (a path, a server's reason).
  Words &operator+=(const std::string &same) {
    english += same;
    shown += same;
    return *this;
  }
};

inline Words operator+(Words a, const Words &b) { return a += b; }
inline Words operator+(Words a, const std::string &b) { return a += b; }

// The English text `msgid` and its translation.
Words words(const char *msgid);
// The same printf-style, the arguments formatted into both.
Words words_format(const char *msgid, ...) MAROLA_PRINTF(1, 2);
