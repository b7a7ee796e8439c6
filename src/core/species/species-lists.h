#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/data/id-set.h"

struct SpeciesEntry;
struct FamilyEntry;
class RegionFishInfo;

// One species as a species store takes it: the family is the one it is shown under.
struct SpeciesListEntry {
  const SpeciesEntry *species;
  const FamilyEntry *family;
  bool is_listed;
};

using ViewRows = std::vector<std::pair<int, std::string>>;

// Every species the survey type admits, in species-id order: fish when the
// type has fish, invertebrates only when it has them and the view names them.
std::vector<SpeciesListEntry> build_unlisted_list(const RegionFishInfo &fish,
                                                  const IdSet &view_members, bool has_fish,
                                                  bool has_inverts);
// By family common name, then species common name, in the locale's collation.
void sort_unlisted_list(std::vector<SpeciesListEntry> &list);
// The view's species in view order under the view's families.
std::vector<SpeciesListEntry> build_listed_list(const RegionFishInfo &fish, const ViewRows &rows,
                                                bool has_fish, bool has_inverts);
// The debug listing of a species list, one indented line per entry.
void print_species_list(int threshold, const char *heading,
                        const std::vector<SpeciesListEntry> &list);
