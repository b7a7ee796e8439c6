#include "core/records/life-list-export.h"

#include <cstdio>

#include "core/export/survey-export.h"
#include "core/survey/csv-table.h"

const std::vector<std::string> &life_list_headings() {
  static const std::vector<std::string> headings = {
      "species",   "family",            "times_seen",  "first_seen", "last_seen",
      "highest_abundance", "region",    "region_code", "species_id", "scientific_name"};
  return headings;
}

std::string life_list_region(const LifeListEntry &entry) {
  return entry.region_name.empty() ? entry.region_code : entry.region_name;
}

std::vector<std::string> life_list_fields(const LifeListEntry &entry) {
  return {entry.name,
          entry.family,
          std::to_string(entry.times_seen),
          entry.first_seen.text(),
          entry.last_seen.text(),
          entry.highest_label.empty() && entry.highest_code > 0 ? std::to_string(entry.highest_code)
                                                                : entry.highest_label,
          life_list_region(entry),
          entry.region_code,
          std::to_string(entry.species_id),
          entry.scientific_name};
}

std::string life_list_csv(const DiveRecords &records) {
  std::string csv = csv_record(life_list_headings());
  for (const LifeListEntry &entry : records.life_list) csv += csv_record(life_list_fields(entry));
  return csv;
}

std::string life_list_file_name(int year, int month, int day) {
  char name[64];
  std::snprintf(name, sizeof name, "MAROLA-life-list-%04d-%02d-%02d.csv", year, month, day);
  return name;
}

std::vector<std::string> life_list_paths(const std::vector<std::string> &paths) {
  return survey_files_below(paths);
}
