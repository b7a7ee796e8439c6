/*
 * Lets a tree's row selection be decided by marks or by a search, with an adapter that walks one
 * family's records for the search. Families must be asked before their species, because a search's
 * species answers are read from what the family's evaluation recorded.
 */
#include "core/species/species-rules.h"

Glib::ustring RecordRows::family_markup(NameColumn column) const {
  return records_.families[family_].markup[static_cast<int>(column)];
}

bool RecordRows::next() {
  // The walk starts one before the family's first row, so an empty family ends at once.
  if (at_ + 1 >= records_.end_species(family_)) return false;
  ++at_;
  return true;
}

int RecordRows::species_id() const { return records_.species[at_].id; }

Glib::ustring RecordRows::name_markup(NameColumn column) const {
  return records_.species[at_].markup[static_cast<int>(column)];
}

bool MarkedRule::family_visible(const SpeciesRecords &records, int family) {
  for (int s = records.first_species(family); s < records.end_species(family); ++s) {
    if (marked(records.species[s])) {
      // Counts the family row itself, once; its species are counted in species_visible().
      ++count;
      return true;
    }
  }
  return false;
}

bool MarkedRule::species_visible(const SpeciesRecords &records, int species) {
  if (!marked(records.species[species])) return false;
  ++count;
  return true;
}

bool SearchRule::family_visible(const SpeciesRecords &records, int family) {
  RecordRows rows(records, family);
  return search_.evaluate_family(rows, display);
}

bool SearchRule::species_visible(const SpeciesRecords &records, int species) {
  return search_.species_visible(records.species[species].id);
}
