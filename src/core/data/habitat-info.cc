/*
 * Joins two files into one choice list per region. The region file is read first and gives the
 * habitat id at each position; the habitat file then supplies names and descriptions. The lists
 * are built at the end row of the second file, when both sides of the join are complete.
 */
#include "core/data/habitat-info.h"

#include <cstdio>

#include "core/base/status.h"
#include "core/data/message-log.h"

namespace {
const char *const HABITAT_HEADINGS[] = {"habitatid", "habitatname", "habitatdescr", nullptr};
const char *const REGION_HEADINGS[] = {"regioncode", "habitat", "habitatid", nullptr};
}  // namespace

// A habitat the habitat table lacks is still offered, named by its id, so a
// survey can record it; the data maintainer hears about it.
Glib::ustring HabitatInfo::habitat_label(const Glib::ustring &region, int habitat) const {
  // Indexing a const table adds nothing: an id without a row reads as the empty gap, as does a
  // blank name.
  if (!habitat_names[habitat].empty()) return habitat_names[habitat];
  say("Warning: region %s habitat id %d has no name!\n", region.c_str(), habitat);
  return Glib::ustring::compose("Habitat %1", habitat);
}

HabitatInfo::HabitatRegionInfo::HabitatRegionInfo(const std::string &dir) {
  loaded = read_csv(dir + "habitatregion.csv") == STATUS_OK;
}

int HabitatInfo::HabitatRegionInfo::handle_headings(const CsvRow &row) {
  return map_headings(row, REGION_HEADINGS);
}

int HabitatInfo::HabitatRegionInfo::handle_row(const CsvRow &row) {
  if (row.empty()) return STATUS_OK;
  int position = 0;
  // The position becomes a table slot, so it must pass the id range check; a later row for the
  // same region and position replaces the earlier habitat.
  if (id_value(row, "habitat", position) != STATUS_OK) return STATUS_ERROR;
  int habitat = int_value(row, "habitatid");
  habitats_by_region[text(row, "regioncode")].slot(position) = habitat;
  return STATUS_OK;
}

HabitatInfo::HabitatInfo(const std::string &dir) {
  HabitatRegionInfo regions(dir);
  if (!regions.is_loaded()) return;
  // Must come before read_csv, whose closing call to handle_row walks this map.
  habitats_by_region = std::move(regions.habitats_by_region);
  loaded = read_csv(dir + "habitat.csv") == STATUS_OK;
}

int HabitatInfo::handle_headings(const CsvRow &row) { return map_headings(row, HABITAT_HEADINGS); }

int HabitatInfo::handle_row(const CsvRow &row) {
  if (!row.empty()) {
    int id = 0;
    if (id_value(row, "habitatid", id) != STATUS_OK) return STATUS_ERROR;
    habitat_names.slot(id) = bytes(row, "habitatname");
    habitat_descriptions.slot(id) = bytes(row, "habitatdescr");
    return STATUS_OK;
  }
  for (const auto &region : habitats_by_region) {
    ChoiceList &choices = habitat_choices_by_region[region.first];
    // Visits stored positions only, in ascending order: habitats at positions 2 and 5 give two
    // choices with the values 2 and 5.
    for (const auto &[position, habitat] : region.second.entries()) {
      // A negative habitat id in the region file is treated like an unfilled position.
      if (habitat < 0) continue;
      choices.labels.push_back(habitat_label(region.first, habitat));
      choices.values.push_back(static_cast<int>(position));
    }
  }
  return STATUS_OK;
}
