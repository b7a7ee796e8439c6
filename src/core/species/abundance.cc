/*
 * Answers small questions about abundance marks: which choice list labels a species' codes, which
 * entry of it a code shows, and how many marks there are or would be hidden. Code 0 means unmarked
 * throughout the counting functions.
 */
#include "core/species/abundance.h"

#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"

const AbundanceChoiceList *choices_for_species(int invertebrate_type,
                                               const AbundanceChoiceList *own,
                                               const AbundanceChoices *all) {
  if (invertebrate_type != PRESENCE_INVERT_TYPE || !all) return own;
  // An empty presence list would leave the codes without labels, so the species then keeps the
  // survey's own list.
  const AbundanceChoiceList &presence = all->choices(PRESENCE_SUBTYPE);
  return presence.empty() ? own : &presence;
}

int abundance_label_index(int code, size_t choice_count) {
  if (code < 0 || choice_count == 0) return -1;
  const size_t last = choice_count - 1;
  // With five choices, code 2 gives index 2 and code 7 gives index 4, the last. The negative check
  // above has to come first, because the cast would turn -1 into a huge number.
  return static_cast<size_t>(code) < last ? code : static_cast<int>(last);
}

MarkedCounts count_marked_species(const std::map<int, int> &species_abundance,
                                  const IdSet *view_members) {
  MarkedCounts counts;
  for (const auto &[id, code] : species_abundance) {
    if (code == 0) continue;
    if (view_members && view_members->count(id)) {
      ++counts.listed;
    } else {
      ++counts.unlisted;
    }
  }
  return counts;
}

int count_marked(const std::map<int, int> &species_abundance) {
  int n = 0;
  for (const auto &entry : species_abundance) n += entry.second != 0;
  return n;
}

std::vector<int> marks_hidden_by_type(const std::map<int, int> &species_abundance,
                                      const RegionFishInfo &fish, bool has_fish, bool has_inverts) {
  std::vector<int> hidden;
  for (const auto &[id, code] : species_abundance) {
    if (code == 0) continue;
    const bool is_fish = fish.species_by_id(id).invertebrate_type == 0;
    if (is_fish ? !has_fish : !has_inverts) hidden.push_back(id);
  }
  return hidden;
}
