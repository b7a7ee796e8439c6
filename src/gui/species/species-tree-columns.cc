#include "gui/species/species-tree-columns.h"
#include "core/base/i18n.h"

#include "core/base/debug.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"
#include "core/species/abundance.h"
#include "core/species/species-markup.h"
#include "core/app/my-app.h"
#include "gui/species/species-host.h"

namespace {

void put(GValue *value, int number) {
  g_value_init(value, G_TYPE_INT);
  g_value_set_int(value, number);
}

void put(GValue *value, const Glib::ustring &text) {
  g_value_init(value, G_TYPE_STRING);
  g_value_set_string(value, text.c_str());
}

void put(GValue *value, bool flag) {
  g_value_init(value, G_TYPE_BOOLEAN);
  g_value_set_boolean(value, flag);
}

// Several columns in one store call: one change signal per row, not one per
// column, which keeps the filters over the stores from re-checking each time.
void set_columns(const Gtk::TreeModel::Row &row, int *columns, GValue *values, int count) {
  GtkTreeIter iter = *row.gobj();
  gtk_tree_store_set_valuesv(GTK_TREE_STORE(row.get_model_gobject()), &iter, columns, values,
                             count);
  for (int i = 0; i < count; ++i) g_value_unset(&values[i]);
}

}  // namespace

Glib::RefPtr<Gtk::TreeStore> create_species_store(const Gtk::TreeModel::ColumnRecord &columns) {
  std::vector<GType> types(columns.types(), columns.types() + columns.size());
  return Glib::wrap(gtk_tree_store_newv(static_cast<int>(types.size()), types.data()));
}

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

void SpeciesTreeColumns::fill_row(const Gtk::TreeModel::Row &row, int id, const Glib::ustring &name,
                                  const Glib::ustring &second_name,
                                  const Glib::ustring &spanish_name, int code, bool listed,
                                  int shading) {
  const RowMarkup markup = compose_row_markup(id, name, second_name, spanish_name, shading);
  GValue values[6] = {};
  put(&values[0], id);
  put(&values[1], markup.common_name);
  put(&values[2], markup.scientific_name);
  put(&values[3], markup.both_names);
  put(&values[4], markup.spanish_name);
  put(&values[5], listed);
  int columns[6] = {
      species_id.index(),        common_name_markup.index(),  scientific_name_markup.index(),
      both_names_markup.index(), spanish_name_markup.index(), is_listed.index()};
  set_columns(row, columns, values, 6);
  set_abundance(row, code);
}

Gtk::TreeModel::iterator SpeciesTreeColumns::insert_row(
    const Glib::RefPtr<Gtk::TreeStore> &store, const Gtk::TreeModel::iterator *parent, int position,
    int id, const Glib::ustring &name, const Glib::ustring &second_name,
    const Glib::ustring &spanish_name, int code, bool listed, int shading) {
  const RowMarkup markup = compose_row_markup(id, name, second_name, spanish_name, shading);
  const Glib::ustring &label = label_for(id, code);
  GValue values[8] = {};
  put(&values[0], id);
  put(&values[1], markup.common_name);
  put(&values[2], markup.scientific_name);
  put(&values[3], markup.both_names);
  put(&values[4], markup.spanish_name);
  put(&values[5], code);
  put(&values[6], label);
  put(&values[7], listed);
  int columns[8] = {species_id.index(),
                    common_name_markup.index(),
                    scientific_name_markup.index(),
                    both_names_markup.index(),
                    spanish_name_markup.index(),
                    abundance.index(),
                    abundance_label.index(),
                    is_listed.index()};
  GtkTreeIter iter;
  gtk_tree_store_insert_with_valuesv(store->gobj(), &iter,
                                     parent ? const_cast<GtkTreeIter *>(parent->gobj()) : nullptr,
                                     position, columns, values, 8);
  for (GValue &v : values) g_value_unset(&v);
  print_abundance(id, code, label);
  return Gtk::TreeModel::iterator(GTK_TREE_MODEL(store->gobj()), &iter);
}

void SpeciesTreeColumns::print_abundance(int id, int code, const Glib::ustring &label) const {
  debug_printf(4, "set_abundance(): species id %d = %d (%s)\n", id, code, label.c_str());
}

Glib::ustring SpeciesTreeColumns::label_for(int id, int code) const {
  const AbundanceChoiceList *list = choice_list;
  const RegionFishInfo *fish = window->survey.region_fish;
  if (id >= 0 && fish && list) {
    list = choices_for_species(fish->species_by_id(id).invertebrate_type, list,
                               window->app->abundance_choices);
  }
  const int index = abundance_label_index(code, list ? list->size() : 0);
  // The program's own choices ("None", "Present") are in the catalogue.
  return index < 0 ? empty_label : Glib::ustring(_((*list)[index].label.c_str()));

}

void SpeciesTreeColumns::set_abundance(const Gtk::TreeModel::Row &row, int code) {
  const Glib::ustring &label = label_for(row.get_value(species_id), code);
  if (debug_level > 4) print_abundance(row.get_value(species_id), code, label);
  GValue values[2] = {};
  put(&values[0], label);
  put(&values[1], code);
  int columns[2] = {abundance_label.index(), abundance.index()};
  set_columns(row, columns, values, 2);
}
