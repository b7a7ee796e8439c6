/*
 * Builds the lists of species rows from the region's data, filtered by what the survey type
 * admits. The unlisted list walks the species table and takes each family from the species itself,
 * while the listed one walks the view's rows and takes the family the view names. Sorting is a
 * separate step for the caller. Entries hold pointers into the RegionFishInfo, so it must outlive
 * the lists.
 */
#include "core/species/species-lists.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/base/debug.h"
#include "core/data/region-fish-info.h"

namespace {

// Family ids are few, and a lookup in the collated family map is costly.
class FamilyCache {
 public:
  // Keeps a reference to the fish data, so a cache must not outlive it; the builders create one
  // per call.
  explicit FamilyCache(const RegionFishInfo &fish) : fish_(fish) {}
  const FamilyEntry &operator()(const std::string &family_id) {
    auto it = known_.find(family_id);
    if (it == known_.end()) {
      // Stores the address of the entry, not a copy, so repeated ids yield the same pointer, which
      // sort_unlisted_list uses as its map key.
      it = known_.emplace(family_id, &fish_.family(Glib::ustring(family_id))).first;
    }
    return *it->second;
  }

 private:
  const RegionFishInfo &fish_;
  std::unordered_map<std::string, const FamilyEntry *> known_;
};

bool admitted(const SpeciesEntry &s, bool has_fish, bool has_inverts) {
  return s.invertebrate_type == 0 ? has_fish : has_inverts;
}

}  // namespace

std::vector<SpeciesListEntry> build_unlisted_list(const RegionFishInfo &fish,
                                                  const IdSet &view_members, bool has_fish,
                                                  bool has_inverts) {
  std::vector<SpeciesListEntry> list;
  list.reserve(fish.species.stored());
  FamilyCache family_of(fish);
  for (const auto &[id, s] : fish.species.entries()) {
    if (s.id < 0 || !admitted(s, has_fish, has_inverts)) continue;
    const bool listed = view_members.count(s.id) != 0;
    // Fish stay in whether or not the view names them, with the flag telling which; an
    // invertebrate the view does not name is dropped.
    if (s.invertebrate_type != 0 && !listed) continue;
    const FamilyEntry &family = family_of(s.family_id);
    list.push_back({&s, &family, listed});
    debug_printf(39, "unlisted: %d %s (family %s)\n", s.id, s.common_name.c_str(),
                 family.common_name.c_str());
  }
  return list;
}

void sort_unlisted_list(std::vector<SpeciesListEntry> &list) {
  // Collation keys compare like the collation itself, at a fraction of the cost.
  struct Keyed {
    // Points into family_keys, whose std::map nodes stay put while later families are inserted.
    const std::string *family_key;
    std::string species_key;
    SpeciesListEntry entry;
  };
  std::map<const FamilyEntry *, std::string> family_keys;
  std::vector<Keyed> keyed;
  keyed.reserve(list.size());
  for (const SpeciesListEntry &e : list) {
    auto it = family_keys.find(e.family);
    if (it == family_keys.end()) {
      it = family_keys.emplace(e.family, e.family->common_name.collate_key()).first;
    }
    keyed.push_back({&it->second, e.species->common_name.collate_key(), e});
  }
  // Families are compared by name only, so two families with the same common name mix their
  // species; entries equal in both keys keep their incoming order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
    const int by_family = a.family_key->compare(*b.family_key);
    if (by_family != 0) return by_family < 0;
    return a.species_key < b.species_key;
  });
  // Each Keyed owns a copy of its entry, so overwriting the list in place loses nothing.
  for (size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].entry;
}

std::vector<SpeciesListEntry> build_listed_list(const RegionFishInfo &fish, const ViewRows &rows,
                                                bool has_fish, bool has_inverts) {
  std::vector<SpeciesListEntry> list;
  list.reserve(rows.size());
  FamilyCache family_of(fish);
  unsigned position = 0;
  // View order is kept and a species named twice gives two rows, since nothing here sorts or
  // removes duplicates.
  for (const auto &[species_id, family_id] : rows) {
    const SpeciesEntry &s = fish.species_by_id(species_id);
    debug_printf(2, "%u: %d (%s) %s\n", position++, species_id, s.common_name.c_str(),
                 family_id.c_str());
    // A view may name a species the region's list lacks; there is no row to show.
    if (s.id < 0) continue;
    // Rows skipped here or above were still counted in the debug position, which therefore numbers
    // view rows, not list entries.
    if (!admitted(s, has_fish, has_inverts)) continue;
    list.push_back({&s, &family_of(family_id), true});
  }
  return list;
}

void print_species_list(int threshold, const char *heading,
                        const std::vector<SpeciesListEntry> &list) {
  // Returns before walking the list unless debug_level is above the threshold.
  if (debug_level <= threshold) return;
  debug_printf(threshold, "%s\n", heading);
  for (const SpeciesListEntry &e : list) {
    debug_printf(threshold, "    %d %s (family %s)\n", e.species->id,
                 e.species->common_name.c_str(), e.family->common_name.c_str());
  }
}
