#pragma once

#include <glibmm/ustring.h>

#include <string>
#include <vector>

// The parts a survey's file name is made of, as the pages hold them.
struct SurveyNameParts {
  Glib::ustring member_id;  // as typed; blanks are trimmed here
  std::string subregion_code;
  int year = 0;  // 0 when no year is chosen
  int month = 0;
  int mday = 0;
  int dive_start = -1;     // hour; -1 when none is chosen
  Glib::ustring zonecode;  // as typed; blanks are trimmed here
};

// A text made safe to sit inside a file name: it can never name another
// folder. Path separators ('/' and '\'), the characters other common systems
// refuse in names (':' '*' '?' '"' '<' '>' '|') and control characters
// (codes below 32, and 127) each become '_'. Everything else, including
// letters of any script, is kept.
std::string safe_file_name_text(const std::string &text);

// The name without folder, counter and extension:
// [member id "-"] subregion "-" yyyymmdd "-" hhmm ["-" zone code].
// Member id, subregion and zone code go through safe_file_name_text, and a
// leading '.' becomes '_' so that the file is never hidden. Member id and
// zone code are shortened (never inside a character) so that the name with
// a counter of up to six digits and the extension stays within 255 bytes;
// `shortened`, when given, tells whether they were.
std::string survey_file_base_name(const SurveyNameParts &parts, bool *shortened = nullptr);

// The first of folder/base.MAROLA-Survey, folder/base-1.MAROLA-Survey, …
// that is `current_path` itself or does not exist yet, neither in `folder`
// nor under the same name in any of `also_free_in`. Prints one line per
// name passed over and one for the name taken, as the user may need them to
// find a survey later.
std::string find_free_survey_path(const std::string &folder, const std::string &base,
                                  const std::string &current_path,
                                  const std::vector<std::string> &also_free_in = {});
