/*
 * Lays out the columns of the species models and words an abundance code for a species. The order
 * of the add() calls fixes the column numbers that the model in species-list.cc answers by, so
 * both must change together.
 */
#include "gui/species/species-tree-columns.h"
#include "core/base/i18n.h"

#include "core/base/debug.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"
#include "core/species/abundance.h"
#include "core/species/species-markup.h"
#include "core/app/my-app.h"
#include "gui/species/species-host.h"

SpeciesTreeColumns::SpeciesTreeColumns(SpeciesHost *owner) : window(owner) {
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

Glib::ustring SpeciesTreeColumns::label_for(int id, int code) const {
  const AbundanceChoiceList *list = choice_list;
  const RegionFishInfo *fish = window->survey.region_fish;
  // A negative ID is a family row; it keeps the general list, as does any row while the fish data
  // is missing.
  if (id >= 0 && fish && list) {
    list = choices_for_species(fish->species_by_id(id).invertebrate_type, list,
                               window->app->abundance_choices);
  }
  // A missing list counts as one of size 0.
  const int index = abundance_label_index(code, list ? list->size() : 0);
  // The program's own choices ("None", "Present") are in the catalogue.
  return index < 0 ? empty_label : Glib::ustring(_((*list)[index].label.c_str()));

}
