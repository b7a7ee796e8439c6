#pragma once

#include <cstddef>
#include <map>

#include "data/id-set.h"

// The entry of the choice list whose label a code shows: codes beyond the list
// take the last entry; -1 when no label applies (negative code, no list).
int abundance_label_index(int code, size_t choice_count);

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
