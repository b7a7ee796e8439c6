/*
 * Builds each message in English and in translation from one msgid, with the same arguments in
 * both.
 */
#include "core/base/words.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/base/i18n.h"

namespace {

std::string vformat(const char *format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int needed = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  // A format error (negative) and an empty result both give an empty string.
  if (needed > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<std::size_t>(needed));
  }
  va_end(again);
  return text;
}

}  // namespace

Words words(const char *msgid) { return {msgid, _(msgid)}; }

Words words_format(const char *msgid, ...) {
  Words out;
  va_list args;
  va_start(args, msgid);
  va_list again;
  // Formatting uses up a va_list, so the translation needs its own copy.
  va_copy(again, args);
  out.english = vformat(msgid, args);
  out.shown = vformat(_(msgid), again);
  va_end(again);
  va_end(args);
  return out;
}
