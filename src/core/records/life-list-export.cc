/*
 * Turns computed life-list entries into a table, either as CSV text or as a workbook. One function
 * makes an entry's text fields, and write_life_list sends them to whichever table writer it is
 * given, so both formats carry the same rows in the same order. The ending of the file name
 * decides the format. Nothing is saved to disk here; callers get the bytes back.
 */
#include "core/records/life-list-export.h"

#include <cstdio>

#include "core/export/survey-export.h"
#include "core/export/table-writer.h"
#include "core/export/xlsx-table.h"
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
  // The order has to match life_list_headings, and write_life_list picks fields by position. The
  // abundance falls back on its code when there is no label: code 3 without a label gives "3",
  // code 0 without one gives an empty field.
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

void write_life_list(const DiveRecords &records, TableWriter &out) {
  out.headings(life_list_headings());
  for (const LifeListEntry &entry : records.life_list) {
    const std::vector<std::string> fields = life_list_fields(entry);
    out.row({text_cell(fields[0]), text_cell(fields[1]), number_cell(fields[2]),
             date_cell(fields[3]), date_cell(fields[4]), text_cell(fields[5]),
             text_cell(fields[6]), text_cell(fields[7]), number_cell(fields[8]),
             text_cell(fields[9])});
  }
  out.finish();
}

std::string life_list_csv(const DiveRecords &records) {
  CsvTableWriter csv;
  write_life_list(records, csv);
  return std::move(csv.text);
}

std::string life_list_file_bytes(const DiveRecords &records, const std::string &file_name) {
  if (!is_xlsx_name(file_name)) return life_list_csv(records);
  XlsxTableWriter workbook("Life List");
  write_life_list(records, workbook);
  return std::move(workbook.bytes);
}

std::string life_list_file_name(int year, int month, int day) {
  char name[64];
  // Zero padding makes the names sort by date: (2027, 3, 5) ends in "2027-03-05.csv".
  std::snprintf(name, sizeof name, "MAROLA-life-list-%04d-%02d-%02d.csv", year, month, day);
  return name;
}

std::vector<std::string> life_list_paths(const std::vector<std::string> &paths) {
  return survey_files_below(paths);
}
