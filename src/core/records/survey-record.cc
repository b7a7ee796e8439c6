/*
 * Reduces a saved survey file to the place, date, dive start and marked species that the records
 * need. The survey reader delivers elements in sequence; apply copies the wanted ones into the
 * record while the marks gather in a map by species id. The map becomes the record's species list
 * after the last element, and any exception turns the whole result into a damaged record.
 */
#include "core/records/survey-record.h"

#include <cstdio>
#include <map>

#include "core/base/report.h"
#include "core/data/from-csv.h"
#include "core/survey/survey-reader.h"

namespace {

const char *const STATE_FOLDERS[] = {"In Progress", "Ready To Upload", "Uploaded"};

std::string state_folder_of(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::string();
  const std::string folder = path.substr(0, slash);
  // For "/home/Uploaded/a" the folder is "/home/Uploaded" and the name "Uploaded". A folder
  // without a slash works too: npos + 1 wraps to 0, so the whole text is taken.
  const std::string name = folder.substr(folder.rfind('/') + 1);
  for (const char *state : STATE_FOLDERS)
    if (name == state) return name;
  return std::string();
}

void apply(SurveyRecord &record, std::map<int, int> &species, const SurveyElement &element) {
  switch (element.field) {
    case SurveyField::subregion:
      record.subregion = element.text.raw();
      break;
    case SurveyField::zonecode:
      record.zone_code = element.text.raw();
      break;
    case SurveyField::survey_subtype:
      record.survey_subtype = leading_int(element.text.raw());
      break;
    case SurveyField::year:
      record.year = leading_int(element.text.raw());
      break;
    case SurveyField::month:
      record.month = element.number;
      break;
    case SurveyField::mday:
      record.mday = element.number;
      break;
    case SurveyField::dive_start:
      record.dive_start = element.number;
      break;
    case SurveyField::ids:
      // Setting up a subregion empties the selection, and a later duplicate
      // id overrides an earlier one, as when the survey is opened.
      for (const auto &[id, code] : element.species) species[id] = code;
      break;
    default:
      break;
  }
}

}  // namespace

SurveyRecord read_survey_record(const std::string &path, const Glib::ustring &contact_email) {
  SurveyRecord record;
  record.path = path;
  record.state_folder = state_folder_of(path);
  std::map<int, int> species;
  try {
    for (const SurveyElement &element : read_survey_file(path, contact_email)) {
      // Marks read before a subregion element are dropped, so the order of elements in the file
      // matters.
      if (element.field == SurveyField::subregion) species.clear();
      apply(record, species, element);
    }
  } catch (...) {
    // A fresh record is returned so that fields filled in before the failure do not show up as
    // survey data.
    SurveyRecord damaged;
    damaged.path = path;
    damaged.state_folder = record.state_folder;
    damaged.damaged = true;
    damaged.reason = capture_error_text("Unknown error", "Unknown error");
    return damaged;
  }
  // Codes of 0 or below are not marks. Walking the map leaves the list sorted by id.
  for (const auto &[id, code] : species)
    if (code > 0) record.species.emplace_back(id, code);
  if (record.year <= 0) record.year = record.month = record.mday = 0;
  return record;
}

std::string record_date_text(int year, int month, int mday) {
  if (year <= 0) return std::string();
  char text[32];
  // An impossible month drops the day as well: (2026, 0, 5) gives "2026", while (2026, 6, 0) gives
  // "2026-06".
  if (month < 1 || month > 12)
    std::snprintf(text, sizeof text, "%04d", year);
  else if (mday < 1 || mday > 31)
    std::snprintf(text, sizeof text, "%04d-%02d", year, month);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, mday);
  return text;
}
