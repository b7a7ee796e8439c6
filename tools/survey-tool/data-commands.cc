// The data set commands: check-data, dump-data, dump-csv.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "core/base/status.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/from-csv.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "survey-tool/command.h"
#include "survey-tool/data-json.h"
#include "survey-tool/options.h"

namespace {

// The loader's messages join file names straight onto the directory, so it has to end in a slash:
// "data" becomes "data/", and "data/" stays as it is. The empty test comes first because back() on
// an empty string is undefined; an empty argument becomes "/".
std::string as_dir(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string dump(const nlohmann::ordered_json &document) {
  // Indents by one space and leaves non-ASCII text unescaped. With the replace handler, invalid
  // UTF-8 becomes U+FFFD; the default handler would throw and no document would be printed.
  return document.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The species list is indexed by id and its gaps have a negative id, so its size would count too
// many: ids -1, 1, 2, -1, 4 count as 3. A species listed in two regions counts twice.
int count_species(const RegionInfo &regions) {
  int count = 0;
  for (const auto &region : regions.fish_info_by_region)
    for (const SpeciesEntry &s : region.second.species)
      if (s.id >= 0) ++count;
  return count;
}

int count_families(const RegionInfo &regions) {
  int count = 0;
  for (const auto &region : regions.fish_info_by_region)
    count += static_cast<int>(region.second.families.size());
  return count;
}

int count_zones(const RegionInfo &regions) {
  int count = 0;
  for (const auto &region : regions.fish_info_by_region)
    count += static_cast<int>(region.second.zones.size());
  return count;
}

int count_views(const RegionInfo &regions) {
  int count = 0;
  for (const auto &subregion : regions.views_by_subregion)
    count += static_cast<int>(subregion.second.views.size());
  return count;
}

// Subtypes also sit at the index of their id; a record with an empty subregion code is a gap and
// is not counted.
int count_subtypes(const RegionInfo &regions) {
  int count = 0;
  for (const SurveySubtype &s : regions.subtypes)
    if (!s.subregion_code.empty()) ++count;
  return count;
}

int count_habitats(const HabitatInfo &habitats) {
  int count = 0;
  for (const Glib::ustring &name : habitats.habitat_names)
    if (!name.empty()) ++count;
  return count;
}

// Call this only after a successful load: the table pointers are dereferenced without a null test.
void print_summary(const std::string &dir, const DataTables &t) {
  const RegionInfo &r = *t.region_info;
  std::printf(
      "%s loaded (timestamp %s): %d regions, %d subregions, %d survey types, %d species, "
      "%d families, %d zones, %d views, %d habitats, %d definition groups, %d parameters\n",
      dir.c_str(), t.data_file_info->timestamp.c_str(),
      static_cast<int>(r.fish_info_by_region.size()),
      static_cast<int>(r.subtype_ids_by_subregion.size()), count_subtypes(r), count_species(r),
      count_families(r), count_zones(r), count_views(r), count_habitats(*t.habitat_info),
      static_cast<int>(t.data_defs->groups.size()), static_cast<int>(t.data_params->params.size()));
}

int load(const std::string &dir, DataTables &tables) {
  int status = tables.load_data_set(dir);
  // Pushes out what the loader buffered, so that its messages come before the lines written to
  // standard error below.
  std::fflush(stdout);
  if (status == STATUS_OK) return status;
  // The program says only that no data set is valid; a maintainer needs the cause.
  if (tables.data_file_info && !tables.data_file_info->valid)
    std::fprintf(stderr,
                 "%sdata-file-info.txt is missing or lacks a non-empty \"timestamp\" or "
                 "\"updated\"\n",
                 dir.c_str());
  std::fprintf(stderr, "%s did not load\n", dir.c_str());
  return status;
}

int check_data(int argc, char **argv) {
  int status;
  auto args = parse_command_line(
      argc, argv, "DIR", "Loads the data set in DIR the way the program loads the one it chose.",
      "Prints the data set's messages as the program does, then a one-line summary.\n"
      "Exit status: 0 when the data set loaded, 1 when it did not.",
      1, status);
  if (status) return status;
  // args[0] may be read only once the status is known to be zero.
  std::string dir = as_dir(args[0]);
  DataTables tables;
  if (load(dir, tables) != STATUS_OK) return 1;
  print_summary(dir, tables);
  return 0;
}

// The loader's messages go to standard error meanwhile, so that standard
// output holds the JSON document alone.
int load_quietly(const std::string &dir, DataTables &tables) {
  // Text buffered earlier would otherwise be written after the switch and land on standard error.
  std::fflush(stdout);
  int saved = dup(1);
  dup2(2, 1);
  int status = load(dir, tables);
  // Must run before descriptor 1 is restored, or leftover loader text would end up in the JSON
  // document.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  return status;
}

int dump_data(int argc, char **argv) {
  int status;
  auto args = parse_command_line(argc, argv, "DIR",
                                 "Loads the data set in DIR and prints its tables as JSON.",
                                 DATA_JSON_DESCRIPTION, 1, status);
  if (status) return status;
  std::string dir = as_dir(args[0]);
  DataTables tables;
  if (load_quietly(dir, tables) != STATUS_OK) return 1;
  // Written only after load_quietly has given standard output back.
  std::cout << dump(data_tables_json(tables)) << std::endl;
  return 0;
}

// Prints every row the reader yields, whatever its column count.
class CsvDumper : public FromCSV {
 public:
  int handle_headings(const CsvRow &row) override { return print(row); }
  // Every data row passes here first, so a row without values (a line of a
  // stray carriage return) still prints, while the end of the data does not.
  int check_column_count(int, const CsvRow &) override {
    data_row = true;
    return STATUS_OK;
  }
  int handle_row(const CsvRow &row) override {
    // A call with the flag down is the end of the data. For rows A and B, each check raises the
    // flag and each print lowers it, so the closing call finds it down and prints nothing.
    if (!data_row) return STATUS_OK;
    data_row = false;
    return print(row);
  }

 private:
  bool data_row = false;
  int print(const CsvRow &row) {
    // Starting from an array makes a row without values print as [] and not as null.
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (std::string_view value : row) values.push_back(std::string(value));
    // Indent -1 keeps the array on one line. Line breaks and NUL bytes inside a value come out
    // escaped, so one row is one output line and c_str() cuts nothing off.
    std::string line =
        values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::printf("%s\n", line.c_str());
    return STATUS_OK;
  }
};

int dump_csv(int argc, char **argv) {
  int status;
  auto args = parse_command_line(
      argc, argv, "FILE", "Prints each row that the CSV reader yields for FILE.",
      "One JSON array of strings per non-empty line, the heading line included; the\n"
      "reader's own messages (botched quoting, bad UTF-8) appear where it gives them.\n"
      "Exit status: 0 when the file was read, 1 when it could not be opened.",
      1, status);
  if (status) return status;
  CsvDumper dumper;
  return dumper.read_csv(args[0]) == STATUS_OK ? 0 : 1;
}

// The constructor does the registering during static initialisation. No other file can name this
// object, so if this code were put in a static library the linker could leave it out and the
// commands would vanish.
RegisterToolCommands data_commands({
    {"check-data", "load a data set and summarise it", check_data},
    {"dump-data", "print a data set's tables as JSON", dump_data},
    {"dump-csv", "print the rows the CSV reader yields for a file", dump_csv},
});

}  // namespace
