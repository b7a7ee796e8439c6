#include "core/survey/survey-file-name.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>

#include "core/survey/survey-document.h"
#include "core/survey/trim-blanks.h"

namespace {

// The longest file name most file systems take, in bytes.
constexpr size_t NAME_BYTES = 255;
// Room kept for a collision counter: "-" and up to six digits.
constexpr size_t COUNTER_ROOM = 7;

bool is_unsafe_in_name(unsigned char c) {
  return c < 32 || c == 127 || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

std::string digits(const char *format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string dive_start_text(int dive_start) {
  if (dive_start == 24 || dive_start == -1) return "0000";
  return digits("%04d", dive_start * 100);
}

// A text cut to at most `size` bytes, never inside a character.
std::string cut_to(const std::string &text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) size--;
  return text.substr(0, size);
}

// Shortens the member id and zone code, the parts the user typed, so that
// the whole name with its separators, a counter and the extension fits the
// file system's limit; each keeps at least half the room when it needs it.
// True when either was cut.
bool fit_user_parts(std::string &member, std::string &zone, size_t fixed_size) {
  const size_t reserved = fixed_size + COUNTER_ROOM + std::strlen(SURVEY_FILE_EXTENSION) +
                          (member.empty() ? 0 : 1) + (zone.empty() ? 0 : 1);
  const size_t room = reserved < NAME_BYTES ? NAME_BYTES - reserved : 0;
  if (member.size() + zone.size() <= room) return false;
  const size_t half = room / 2;
  if (member.size() <= half) {
    zone = cut_to(zone, room - member.size());
  } else if (zone.size() <= half) {
    member = cut_to(member, room - zone.size());
  } else {
    member = cut_to(member, half);
    zone = cut_to(zone, room - member.size());
  }
  return true;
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

std::string survey_file_base_name(const SurveyNameParts &parts, bool *shortened) {
  std::string member = safe_file_name_text(trim_blanks(parts.member_id).raw());
  std::string zone = safe_file_name_text(trim_blanks(parts.zonecode).raw());
  std::string fixed = safe_file_name_text(parts.subregion_code) + "-";
  fixed += digits("%04d", parts.year) + digits("%02d", parts.month) + digits("%02d", parts.mday);
  fixed += "-" + dive_start_text(parts.dive_start);
  const bool cut = fit_user_parts(member, zone, fixed.size());
  if (shortened) *shortened = cut;

  std::string name;
  if (!member.empty()) name = member + "-";
  name += fixed;
  if (!zone.empty()) name += "-" + zone;
  if (name[0] == '.') name[0] = '_';
  return name;
}

std::string find_free_survey_path(const std::string &folder, const std::string &base,
                                  const std::string &current_path,
                                  const std::vector<std::string> &also_free_in) {
  for (long n = 0;; ++n) {
    std::string name = base;
    if (n > 0) name += "-" + std::to_string(n);
    name += SURVEY_FILE_EXTENSION;
    const std::string candidate = folder + "/" + name;
    bool taken_elsewhere = false;
    for (const std::string &other : also_free_in)
      taken_elsewhere = taken_elsewhere || name_is_taken(other + "/" + name);
    if (candidate == current_path || (!name_is_taken(candidate) && !taken_elsewhere)) {
      std::printf("Selected filename %s\n", candidate.c_str());
      return candidate;
    }
    std::printf("Tried filename %s but it exists\n", candidate.c_str());
  }
}
