#pragma once

#include <string>
#include <vector>

#include "core/records/dive-records.h"

// The life list as a spreadsheet table (csv-table.h): the columns of the
// window's list, then the codes behind them.

const std::vector<std::string> &life_list_headings();

// One row's fields, in heading order.
std::vector<std::string> life_list_fields(const LifeListEntry &entry);

class TableWriter;

// The whole table through a table writer: counts and ids as numbers, the
// dates seen as dates, everything else as text.
void write_life_list(const DiveRecords &records, TableWriter &out);

// The whole table, heading row included.
std::string life_list_csv(const DiveRecords &records);

// The bytes of the file the diver named: a workbook for a name ending in
// ".xlsx", the CSV table otherwise. Throws a Glib::ustring saying why a
// workbook could not be made.
std::string life_list_file_bytes(const DiveRecords &records, const std::string &file_name);

// The name the window proposes for an export made on that local date:
// "MAROLA-life-list-YYYY-MM-DD.csv".
std::string life_list_file_name(int year, int month, int day);

// What the region column shows: the region's name, or its code when the data
// set does not know it.
std::string life_list_region(const LifeListEntry &entry);

// The survey files the life list is made from: those below the given paths,
// as the export takes them (survey_files_below).
std::vector<std::string> life_list_paths(const std::vector<std::string> &paths);
