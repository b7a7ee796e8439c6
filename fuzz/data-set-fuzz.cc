// The whole data-set loader with one table of the small data set replaced by
// the input: the first byte chooses the table, the rest is its contents.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/data-tables.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "fuzz-support.h"

namespace {

// The position in this list is part of the input format, since the first byte modulo the count
// picks the entry. With 13 names, a byte of 14 gives 14 % 13 = 1, "habitatregion.csv". Inserting
// or reordering names makes saved inputs land on other tables.
const char *const TABLES[] = {
    "region-info.csv",       "habitatregion.csv",   "habitat.csv",
    "abundance-choices.csv", "species-views.csv",   "species-view-definitions.csv",
    "data-definitions.csv",  "data-parameters.csv", "PAC-family-info.csv",
    "PAC-species-info.csv",  "PAC-geog.csv",        "TWA-species-info.csv",
    "data-file-info.txt",
};
constexpr std::size_t TABLE_COUNT = sizeof TABLES / sizeof TABLES[0];

std::string set_dir;
// Filled in the order of TABLES, so one index serves both. Each run puts its table back from here.
std::vector<std::string> originals;  // by table
// Still includes the original of the table an input replaces, so the limit built from it is
// somewhat loose.
std::size_t plain_lines = 0;         // of the whole set without the input

std::size_t lines_of(const std::string &text) {
  // Starts at one so that a last line without a newline counts: "a\nb" gives 2, and so does "a\n".
  // The result may be one too high but never too low, as an upper limit needs.
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

// A metadata line without an equals sign ends the program by design.
bool ends_the_program(const std::string &table, const std::string &contents) {
  if (table != "data-file-info.txt") return false;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    // With CRLF endings a blank line arrives as a lone "\r"; stripping it keeps that line from
    // passing for one without an equals sign.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.find('=') == std::string::npos) return true;
    // After a last line without a newline this is one past the size, which ends the loop.
    start = end + 1;
  }
  return false;
}

// Memory follows the rows: no id-indexed table holds more entries than the
// files have lines, whatever ids they name.
void check_bounded(const DataTables &t, std::size_t lines) {
  // The table pointers are followed unchecked, so this may run only after a load that returned
  // STATUS_OK.
  const RegionInfo &regions = *t.region_info;
  FUZZ_CHECK(regions.subtypes.stored() <= lines);
  for (const auto &region : regions.fish_info_by_region)
    FUZZ_CHECK(region.second.species.stored() <= lines);
  const HabitatInfo &habitats = *t.habitat_info;
  FUZZ_CHECK(habitats.habitat_names.stored() <= lines);
  for (const auto &region : habitats.habitats_by_region)
    FUZZ_CHECK(region.second.stored() <= lines);
  // Summed over all subtypes before comparing, whereas the region loops above test each region's
  // table by itself.
  std::size_t choices = 0;
  for (const auto &list : t.abundance_choices->choices_by_subtype.entries())
    choices += list.second.stored();
  FUZZ_CHECK(choices <= 2 * lines);
  FUZZ_CHECK(t.species_views->view_rows.stored() <= lines);
  FUZZ_CHECK(t.species_views->view_members.stored() <= lines);
  FUZZ_CHECK(t.species_views->view_subregions.stored() <= lines);
}

// Reads what the pages read, through the lookups they use.
void read_back(const DataTables &t) {
  const RegionInfo &regions = *t.region_info;
  for (const auto &entry : regions.subtype_ids_by_subregion) {
    for (int id : entry.second) {
      // The id comes from another index, so comparing it with the record found shows that both
      // agree.
      const SurveySubtype &s = regions.subtype(id);
      FUZZ_CHECK(s.id == id);
      // The size is dropped; the call is there to make the lookup run.
      t.abundance_choices->choices(id).size();
    }
    // Follows the ids across tables: subregion to region code, to that region's fish, then each
    // row of each view to a species.
    const RegionFishInfo &fish = regions.fish_info(regions.region_code(entry.first));
    for (const auto &view : regions.subregion_views(entry.first).views)
      for (const auto &row : t.species_views->rows_of(view.first))
        fish.species_by_id(row.first).common_name.size();
  }
  for (const auto &region : t.habitat_info->habitat_choices_by_region)
    FUZZ_CHECK(region.second.labels.size() == region.second.values.size());
}

// Called after failed loads as well; delete ignores null pointers. Without it the tables of every
// input would pile up in the long-lived fuzzing process.
void free_tables(DataTables &t) {
  delete t.data_file_info;
  delete t.data_defs;
  delete t.data_params;
  delete t.region_info;
  delete t.habitat_info;
  delete t.abundance_choices;
  delete t.species_views;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  quiet_process();
  // Works on a private copy of the set, so overwriting a table leaves the source folder as it was.
  set_dir = fuzz_dir() + "data-files/";
  g_mkdir_with_parents(set_dir.c_str(), 0700);
  const std::string from = fuzz_data_set();
  GDir *dir = g_dir_open(from.c_str(), 0, nullptr);
  if (!dir) std::abort();
  while (const char *name = g_dir_read_name(dir)) {
    const std::string contents = read_bytes(from + "/" + name);
    write_bytes(set_dir + name, reinterpret_cast<const uint8_t *>(contents.data()), contents.size());
    plain_lines += lines_of(contents);
  }
  g_dir_close(dir);
  for (const char *table : TABLES) originals.push_back(read_bytes(set_dir + table));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t table = data[0] % TABLE_COUNT;
  const std::string contents(reinterpret_cast<const char *>(data + 1), size - 1);
  // Must come before the write: returning here leaves the copy untouched, with nothing to restore.
  if (ends_the_program(TABLES[table], contents)) return 0;
  const std::string path = set_dir + TABLES[table];
  write_bytes(path, data + 1, size - 1);
  DataTables tables;
  if (tables.load_data_set(set_dir) == STATUS_OK) {
    // A refused set is a normal outcome; only an accepted one has to meet the checks.
    check_bounded(tables, plain_lines + lines_of(contents));
    read_back(tables);
  }
  free_tables(tables);
  const std::string &original = originals[table];
  // Restores the table whether or not the load succeeded, so the next input differs from the plain
  // set in one table only.
  write_bytes(path, reinterpret_cast<const uint8_t *>(original.data()), original.size());
  return 0;
}
