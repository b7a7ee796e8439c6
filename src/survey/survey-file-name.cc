/*
 * Builds a survey's file name from its member, subregion, date, dive start and zone, and finds a
 * path for it that is not in use. Member 42, subregion CAL, 5 March 2024, dive start 9 and no zone
 * give "42-CAL-20240305-0900"; a second such survey gets "-1" before the extension.
 */
#include "survey/survey-file-name.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>

#include "survey/survey-document.h"
#include "survey/trim-blanks.h"

namespace {

// Taking the byte as unsigned keeps the bytes of UTF-8 letters, 128 and up, out of the control
// range. A zero byte is caught by the first test, before strchr could match its terminator.
bool is_unsafe_in_name(unsigned char c) {
  return c < 32 || c == 127 || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

std::string digits(const char *format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string dive_start_text(int dive_start) {
  // Both 24 and -1 are written as midnight; other hours are scaled, so 9 gives "0900".
  if (dive_start == 24 || dive_start == -1) return "0000";
  return digits("%04d", dive_start * 100);
}

// lstat, not stat: a dangling link still occupies the name.
bool name_is_taken(const std::string &path) {
  GStatBuf info;
  return g_lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string safe_file_name_text(const std::string &text) {
  std::string safe = text;
  for (char &c : safe) {
    if (is_unsafe_in_name(static_cast<unsigned char>(c))) c = '_';
  }
  return safe;
}

std::string survey_file_base_name(const SurveyNameParts &parts) {
  std::string name;
  const std::string member = trim_blanks(parts.member_id).raw();
  if (!member.empty()) name = safe_file_name_text(member) + "-";
  name += safe_file_name_text(parts.subregion_code) + "-";
  name += digits("%04d", parts.year) + digits("%02d", parts.month) + digits("%02d", parts.mday);
  name += "-" + dive_start_text(parts.dive_start);
  const std::string zone = trim_blanks(parts.zonecode).raw();
  if (!zone.empty()) name += "-" + safe_file_name_text(zone);
  // A leading dot would hide the file on Unix. The name holds at least its dashes, so name[0]
  // exists.
  if (name[0] == '.') name[0] = '_';
  return name;
}

std::string find_free_survey_path(const std::string &folder, const std::string &base,
                                  const std::string &current_path) {
  for (long n = 0;; ++n) {
    std::string candidate = folder + "/" + base;
    if (n > 0) candidate += "-" + std::to_string(n);
    candidate += SURVEY_FILE_EXTENSION;
    // The survey's own current path counts as free, so saving again does not move it to a new
    // number.
    if (candidate == current_path || !name_is_taken(candidate)) {
      std::printf("Selected filename %s\n", candidate.c_str());
      return candidate;
    }
    std::printf("Tried filename %s but it exists\n", candidate.c_str());
  }
}
