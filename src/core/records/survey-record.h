#pragma once

#include <glibmm/ustring.h>

#include <utility>
#include <string>
#include <vector>

// What the diver's records need of one saved survey file: where and when,
// and the species marked. A file that cannot be read as a survey, by the
// rules of opening one, is kept as damaged with the reason.
struct SurveyRecord {
  std::string path;
  std::string state_folder;  // "In Progress", ...; empty for a file elsewhere
  bool damaged = false;
  std::string reason;  // why a damaged file cannot be read
  std::string subregion;
  std::string zone_code;
  int survey_subtype = -1;
  int year = 0;  // 0 when the survey has no year
  int month = 0;
  int mday = 0;
  int dive_start = -1;
  // (species id, abundance code) of the marked species, by id.
  std::vector<std::pair<int, int>> species;
};

// Reads the file through the survey reader; never throws.
SurveyRecord read_survey_record(const std::string &path, const Glib::ustring &contact_email);

// "YYYY-MM-DD", "YYYY-MM" or "YYYY" as far as the survey gives its date;
// empty without a year.
std::string record_date_text(int year, int month, int mday);
