/*
 * Reads one region's families, species and zones from three CSV files into a RegionFishInfo.
 * load_region_lists makes a short-lived reader for each file; the reader does its whole read in
 * its constructor and writes straight into its owner through handle_row. Families are read before
 * species, because a species row fills in a placeholder for a family that is still missing or
 * unnamed. The lookups at the end hand out references, to a shared empty entry where nothing
 * matches.
 */
#include "core/data/region-fish-info.h"

#include <cstdio>

#include "core/base/debug.h"
#include "core/base/status.h"
#include "core/data/message-log.h"

namespace {

const char *const FAMILY_HEADINGS[] = {"familyid", "scientificname", "commonname", nullptr};
const char *const SPECIES_HEADINGS[] = {"speciesid", "scientificname",   "commonname",
                                        "familyid",  "invertebratetype", "rarefishind",
                                        nullptr};
const char *const GEOG_HEADINGS[] = {"geogid", "name", nullptr};

}  // namespace

class RegionFishInfo::FamilyInfo : public FromCSV {
 public:
  FamilyInfo(const std::string &dir, RegionFishInfo *owner_, const std::string &code)
      : owner(owner_) {
    // Must be set before read_csv, which does the reading right here in the constructor.
    quiet = owner->read_quietly;
    loaded = read_csv(dir + code + "-family-info.csv") == STATUS_OK;
  }
  int handle_headings(const CsvRow &row) override { return map_headings(row, FAMILY_HEADINGS); }
  int handle_row(const CsvRow &row) override;

  RegionFishInfo *owner;
};

class RegionFishInfo::SpeciesInfo : public FromCSV {
 public:
  SpeciesInfo(const std::string &dir, RegionFishInfo *owner_, const std::string &code)
      : owner(owner_) {
    quiet = owner->read_quietly;
    loaded = read_csv(dir + code + "-species-info.csv") == STATUS_OK;
  }
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  RegionFishInfo *owner;

 private:
  FamilyEntry &family_of(const std::string &family_id);

  bool spanish = false;
  int id_column = -1;
  int invertebrate_column = -1;
  int rare_column = -1;
  int family_column = -1;
  int scientific_column = -1;
  int common_column = -1;
  int spanish_column = -1;
  // Cache for family_of: the entry found for last_family_id, null until the first species row.
  FamilyEntry *last_family = nullptr;
  std::string last_family_id;
};

class RegionFishInfo::GeogInfo : public FromCSV {
 public:
  GeogInfo(const std::string &dir, RegionFishInfo *owner_, const std::string &code)
      : owner(owner_) {
    quiet = owner->read_quietly;
    loaded = read_csv(dir + code + "-geog.csv") == STATUS_OK;
  }
  int handle_headings(const CsvRow &row) override { return map_headings(row, GEOG_HEADINGS); }
  int handle_row(const CsvRow &row) override;

  RegionFishInfo *owner;
};

int RegionFishInfo::FamilyInfo::handle_row(const CsvRow &row) {
  if (row.empty()) return STATUS_OK;
  const std::string id = bytes(row, "familyid");
  // An id given twice is listed twice here, while its entry in families holds the names from the
  // later row.
  owner->family_ids.push_back(id);
  FamilyEntry &family = owner->families[id];
  family.key = id;
  family.scientific_name = bytes(row, "scientificname");
  family.common_name = bytes(row, "commonname");
  // Either name alone is enough; with neither, family 12 becomes "Unnamed family 12", so species
  // rows find it named.
  if (family.scientific_name.empty() && family.common_name.empty()) {
    say("Warning: %s family %s has no name!\n", owner->region_code.c_str(), id.c_str());
    family.common_name = "Unnamed family " + id;
  }
  return STATUS_OK;
}

int RegionFishInfo::SpeciesInfo::handle_headings(const CsvRow &row) {
  // Makes room by the number of lines before the rows arrive, which spares repeated growing and
  // moving of entries.
  owner->species.reserve(owner->species.stored() + count_lines());
  int status = map_headings(row, SPECIES_HEADINGS);
  spanish = has_heading("spanishname");
  id_column = column("speciesid");
  invertebrate_column = column("invertebratetype");
  rare_column = column("rarefishind");
  family_column = column("familyid");
  scientific_column = column("scientificname");
  common_column = column("commonname");
  spanish_column = column("spanishname");
  return status;
}

// Species rows mostly come in runs of one family.
FamilyEntry &RegionFishInfo::SpeciesInfo::family_of(const std::string &family_id) {
  if (!last_family || family_id != last_family_id) {
    last_family = &owner->families[family_id];  // entries never move
    last_family_id = family_id;
  }
  return *last_family;
}

int RegionFishInfo::SpeciesInfo::handle_row(const CsvRow &row) {
  if (row.empty()) return STATUS_OK;
  int id = 0;
  // An unusable id fails the row before a slot is made for it.
  if (id_of(at(row, id_column), "speciesid", id) != STATUS_OK) return STATUS_ERROR;
  SpeciesEntry &species = owner->species.slot(id);
  species.id = id;
  species.invertebrate_type = static_cast<int8_t>(leading_int(at(row, invertebrate_column)));
  species.rare_indicator = static_cast<int8_t>(leading_int(at(row, rare_column)));
  if (species.rare_indicator > owner->max_rare_indicator)
    owner->max_rare_indicator = species.rare_indicator;
  bool fish = species.invertebrate_type == 0;
  const char *code = owner->region_code.c_str();

  species.family_id = at(row, family_column);
  if (species.family_id.empty()) {
    species.family_id = "(empty)";
    // Threshold -2 lets the message out from debug level -1 upward, so also at level 0.
    if (fish) say_debug(-2, "Region %s species id %d has no family!\n", code, id);
  }
  FamilyEntry &family = family_of(species.family_id);
  // A family that only species rows name gets its key and name from the first such row: "77" gives
  // the key "Undefined family 77" and the name "Unnamed family (Undefined family 77)". Later rows
  // find both filled, so each message comes at most once per family, and not at all when that
  // first row is an invertebrate.
  if (family.key.empty()) {
    family.key = "Undefined family " + species.family_id;
    if (fish)
      say_debug(-2, "Region %s family id %s is not defined!\n", code, species.family_id.c_str());
  }
  if (family.common_name.empty()) {
    family.common_name = "Unnamed family (" + family.key + ")";
    if (fish)
      say_debug(-2, "Region %s family id %s has no name!\n", code, species.family_id.c_str());
  }
  species.scientific_name = std::string(at(row, scientific_column));
  species.common_name = std::string(at(row, common_column));
  // Without this optional heading, has_spanish_names is not set and the column is not read.
  if (spanish) {
    owner->has_spanish_names = true;
    species.spanish_name = std::string(at(row, spanish_column));
  }
  return STATUS_OK;
}

int RegionFishInfo::GeogInfo::handle_row(const CsvRow &row) {
  if (row.empty()) return STATUS_OK;
  int id = int_value(row, "geogid");
  owner->zones[id] = bytes(row, "name");
  owner->zone_ids.push_back(id);
  return STATUS_OK;
}

int RegionFishInfo::load_region_lists(const std::string &dir, const std::string &code) {
  // Set first because the readers name the region in their messages.
  region_code = code;
  say_debug(3, "Starting to read family & species info for %s\n", code.c_str());
  // The first file that fails ends the load; lists_loaded is then not set, though lists read
  // before it keep their entries.
  if (!FamilyInfo(dir, this, code).is_loaded()) return STATUS_ERROR;
  if (!SpeciesInfo(dir, this, code).is_loaded()) return STATUS_ERROR;
  if (!GeogInfo(dir, this, code).is_loaded()) return STATUS_ERROR;
  say_debug(3, "Read family (%d), species (%d), and geog (%d) info for %s\n",
            static_cast<int>(family_ids.size()), static_cast<int>(species.size()),
            static_cast<int>(zones.size()), code.c_str());
  lists_loaded = true;
  return STATUS_OK;
}

const FamilyEntry &RegionFishInfo::family(const Glib::ustring &family_id) const {
  // Static, so the returned reference outlives the call.
  static const FamilyEntry none;
  auto found = families.find(family_id);
  return found == families.end() ? none : found->second;
}

const SpeciesEntry &RegionFishInfo::species_by_id(int id) const {
  if (id < 0) return species.gap();
  return species[id];
}
