#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "core/data/id-set.h"

// The entry of the choice list whose label a code shows: codes beyond the list
// take the last entry; -1 when no label applies (negative code, no list).
int abundance_label_index(int code, size_t choice_count);

struct AbundanceChoice;
template <typename T>
class IdTable;
using AbundanceChoiceList = IdTable<AbundanceChoice>;
class AbundanceChoices;
class RegionFishInfo;

// Invertebrates of this type are marked from the choices of this survey
// subtype, whatever the survey's own type.
constexpr int PRESENCE_INVERT_TYPE = 2;
constexpr int PRESENCE_SUBTYPE = 99;

// The list whose labels a species' codes show: the one its popup offered.
const AbundanceChoiceList *choices_for_species(int invertebrate_type,
                                               const AbundanceChoiceList *own,
                                               const AbundanceChoices *all);

struct MarkedCounts {
  int listed = 0;
  int unlisted = 0;
  int total() const { return listed + unlisted; }
};

// Marked species (code not 0) split by membership of the view in use; with no
// view every marked species is unlisted.
MarkedCounts count_marked_species(const std::map<int, int> &species_abundance,
                                  const IdSet *view_members);

// How many species carry a code other than 0.
int count_marked(const std::map<int, int> &species_abundance);

// The marked species (code not 0) that a survey type with these flags does
// not show: fish without has_fish, invertebrates without has_inverts.
std::vector<int> marks_hidden_by_type(const std::map<int, int> &species_abundance,
                                      const RegionFishInfo &fish, bool has_fish, bool has_inverts);
