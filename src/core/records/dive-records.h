#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/records/survey-record.h"

struct DataTables;

// A date as far as a survey gives it; year 0 for none. Compares as a date.
struct RecordDate {
  int year = 0, month = 0, mday = 0;
  bool operator<(const RecordDate &o) const {
    return std::make_tuple(year, month, mday) < std::make_tuple(o.year, o.month, o.mday);
  }
  bool known() const { return year > 0; }
  std::string text() const { return record_date_text(year, month, mday); }
};

// One species of the life list, by region and species id.
struct LifeListEntry {
  std::string region_code;   // the subregion's own code when the data set no longer has it
  std::string region_name;   // empty when the data set does not know the region
  int species_id = 0;
  std::string name;          // the species' name; its id when the region does not list it
  std::string scientific_name;
  std::string family;
  int times_seen = 0;        // surveys that list it
  RecordDate first_seen, last_seen;  // among the dated surveys
  int highest_code = 0;      // highest abundance code recorded
  std::string highest_label; // that category's name, empty when unknown
  std::vector<int> surveys;  // indexes into DiveRecords::surveys, oldest first
};

struct PlaceRecord {
  std::string code;
  std::string name;  // empty when the data set does not know it
  int surveys = 0;
  int species = 0;
};

struct MonthCount {
  int surveys = 0;
  int dives = 0;
};

// Everything "My Dives" shows, computed from the readable surveys.
struct DiveRecords {
  std::vector<SurveyRecord> surveys;        // readable ones, oldest first (undated first)
  std::vector<std::string> damaged;         // paths of files left out
  std::vector<std::string> damaged_reasons; // beside `damaged`
  int dives = 0;
  int undated_surveys = 0;
  std::map<std::pair<int, int>, MonthCount> months;  // (year, month) -> counts
  std::vector<LifeListEntry> life_list;  // by name, then region
  std::vector<PlaceRecord> regions, subregions;  // by code
};

// Which name a species gets: Spanish where the interface is Spanish and the
// region's list has Spanish names.
enum class NameLanguage { ENGLISH, SPANISH };

// Surveys of one day, dive start and place count as one dive (a fish and an
// invertebrate survey of the same dive); a survey without a dive start or a
// full date is a dive of its own.
DiveRecords compute_dive_records(const DataTables &tables,
                                 const std::vector<const SurveyRecord *> &records,
                                 NameLanguage language);

// The month `back` months before (year, month): (2027, 1) less 1 is (2026, 12).
std::pair<int, int> month_before(int year, int month, int back);

// Surveys per month over the `count` months ending with (year, month), oldest first.
std::vector<std::pair<std::pair<int, int>, MonthCount>> recent_months(const DiveRecords &records,
                                                                      int year, int month,
                                                                      int count);

// Whether the interface speaks Spanish: the catalogue in use says so in its
// header, so this follows whatever language the program's texts came in.
bool interface_is_spanish();
