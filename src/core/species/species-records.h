#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/species/species-lists.h"
#include "core/species/species-search.h"

// One row of a species list: a family (negative id) or one of its species.
struct SpeciesRecord {
  int id = -1;
  // The name columns' markup, in NameColumn order.
  std::string markup[4];
  // The abundance code and the label it shows; a family has none.
  int abundance = -1;
  std::string label;
  bool listed = false;
};

// The rows of one species list as its trees show them: the families in
// order, each followed by its species.  Kept in plain vectors, so that a tree
// walks them without any store between.
class SpeciesRecords {
 public:
  std::vector<SpeciesRecord> families;
  std::vector<SpeciesRecord> species;

  using Code = std::function<int(int species_id)>;
  using Label = std::function<std::string(int species_id, int code)>;
  // The list's entries under one family row per run of one family; each
  // species with the code it has and that code's label.
  void fill(const std::vector<SpeciesListEntry> &entries, const Code &code_of,
            const Label &label_of);
  void clear();

  // Species of family `f`: [first_species(f), end_species(f)).
  int first_species(int family) const { return first_[family]; }
  int end_species(int family) const { return first_[family + 1]; }
  int family_of(int species_row) const { return family_of_[species_row]; }
  // Every species row of this id, in list order (a species shows once per
  // family it is listed under).
  std::vector<int> rows_of(int species_id) const;
  int largest_id() const { return largest_id_; }

 private:
  std::vector<int> first_{0};
  std::vector<int> family_of_;
  // (id, row), by id.
  std::vector<std::pair<int, int>> by_id_;
  int largest_id_ = 0;
};

// Which rows of a list a tree shows.  Asked about a family first, then about
// each of its species; a family may show with none of its species.
class SpeciesRule {
 public:
  virtual ~SpeciesRule() = default;
  virtual bool family_visible(const SpeciesRecords &records, int family) = 0;
  virtual bool species_visible(const SpeciesRecords &records, int species) = 0;
};

// The rows a tree shows, as positions in the records, each in list order.
struct SpeciesIndex {
  std::vector<int> families;
  // Species shown under families[k]: species[first[k]] up to species[first[k + 1]].
  std::vector<int> first{0};
  std::vector<int> species;

  int family_count() const { return static_cast<int>(families.size()); }
  int species_count(int k) const { return first[k + 1] - first[k]; }
  // Where a species row of the records shows: (family position, position
  // under it), or (-1, -1) when it does not.
  std::pair<int, int> place_of(const SpeciesRecords &records, int species_row) const;
};

// One pass over the records: every row without a rule.
SpeciesIndex select_rows(const SpeciesRecords &records, SpeciesRule *rule);

