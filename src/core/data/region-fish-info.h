#pragma once

#include <glibmm/ustring.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/data/collated-map.h"
#include "core/data/from-csv.h"
#include "core/data/id-table.h"

struct FamilyEntry {
  // The family id; "Undefined family " + id for one only species rows name.
  std::string key;
  Glib::ustring scientific_name;
  Glib::ustring common_name;  // never empty once a species names the family
};

struct SpeciesEntry {
  SpeciesEntry() = default;
  SpeciesEntry(const SpeciesEntry &) = default;
  SpeciesEntry &operator=(const SpeciesEntry &) = default;
  SpeciesEntry &operator=(SpeciesEntry &&) = default;
  // Declared noexcept so that a growing species list moves its entries
  // instead of copying them (ustring's own move is not marked noexcept).
  SpeciesEntry(SpeciesEntry &&other) noexcept
      : id(other.id),
        rare_indicator(other.rare_indicator),
        invertebrate_type(other.invertebrate_type),
        scientific_name(std::move(other.scientific_name)),
        common_name(std::move(other.common_name)),
        spanish_name(std::move(other.spanish_name)),
        family_id(std::move(other.family_id)) {}

  int id = -1;  // -1 in a slot no row filled; such slots are skipped
  int8_t rare_indicator = 0;
  int8_t invertebrate_type = 0;  // 0 is a fish
  Glib::ustring scientific_name;
  Glib::ustring common_name;
  Glib::ustring spanish_name;
  std::string family_id;  // "(empty)" when the row gives none
};

// The family, species and zone lists of one region, read from the region's
// "-family-info.csv", "-species-info.csv" and "-geog.csv".
class RegionFishInfo {
 public:
  class FamilyInfo;
  class SpeciesInfo;
  class GeogInfo;

  // STATUS_OK once all three files loaded, else STATUS_ERROR.
  int load_region_lists(const std::string &dir, const std::string &code);

  // The family of a species' family_id; an empty entry when there is none.
  const FamilyEntry &family(const Glib::ustring &family_id) const;
  // The species of an id; an entry with id -1 for ids without a species.
  const SpeciesEntry &species_by_id(int id) const;

  std::vector<Glib::ustring> family_ids;  // family-file order
  IdTable<SpeciesEntry> species;          // by species id
  CollatedMap<FamilyEntry> families;      // by family id
  std::map<int, Glib::ustring> zones;     // zone id -> name
  std::vector<int> zone_ids;              // file order
  std::string region_code;
  bool lists_loaded = false;
  bool has_spanish_names = false;
  int8_t max_rare_indicator = 0;
  // Read with quiet tables (see FromCSV), as when read ahead on another thread.
  bool read_quietly = false;
};
