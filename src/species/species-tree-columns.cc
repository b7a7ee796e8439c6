/*
 * Registers the columns of the species trees; the order of the add calls fixes their indexes, from
 * species_id at 0 to is_listed at 7.
 */
#include "species/species-tree-columns.h"

SpeciesTreeColumns::SpeciesTreeColumns(SurveyWindow *owner) : window(owner) {
  add(species_id);
  add(common_name_markup);
  add(scientific_name_markup);
  add(both_names_markup);
  add(spanish_name_markup);
  add(abundance);
  add(abundance_label);
  add(is_listed);
}

SpeciesTreeColumns::~SpeciesTreeColumns() = default;
