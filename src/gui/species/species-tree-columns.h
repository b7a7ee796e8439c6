#pragma once

#include <gtkmm.h>

#include <vector>

class SpeciesHost;
struct AbundanceChoice;
template <typename T>
class IdTable;
using AbundanceChoiceList = IdTable<AbundanceChoice>;

// A tree store of plain toolkit type with these columns. A store created the
// usual C++ way routes every row access of the trees and filters through C++
// overrides checked at run time, which triples the cost of a search.
Glib::RefPtr<Gtk::TreeStore> create_species_store(const Gtk::TreeModel::ColumnRecord &columns);

// Column record shared by every species tree of a window.
class SpeciesTreeColumns : public Gtk::TreeModel::ColumnRecord {
 public:
  explicit SpeciesTreeColumns(SpeciesHost *owner);
  ~SpeciesTreeColumns() override;

  // Fills all eight columns; name and second name are the common and
  // scientific names (of the family on a family row, whose id is negative).
  void fill_row(const Gtk::TreeModel::Row &row, int id, const Glib::ustring &name,
                const Glib::ustring &second_name, const Glib::ustring &spanish_name, int code,
                bool listed, int shading);
  void set_abundance(const Gtk::TreeModel::Row &row, int code);
  // A new row filled as fill_row fills one, inserted with all its values in
  // one step (one signal, whatever watches the store).
  Gtk::TreeModel::iterator insert_row(const Glib::RefPtr<Gtk::TreeStore> &store,
                                      const Gtk::TreeModel::iterator *parent, int position, int id,
                                      const Glib::ustring &name, const Glib::ustring &second_name,
                                      const Glib::ustring &spanish_name, int code, bool listed,
                                      int shading);
  // The label a species' code shows: from the list its popup offered.
  Glib::ustring label_for(int species_id, int code) const;

  Gtk::TreeModelColumn<int> species_id;
  Gtk::TreeModelColumn<Glib::ustring> common_name_markup;
  Gtk::TreeModelColumn<Glib::ustring> scientific_name_markup;
  Gtk::TreeModelColumn<Glib::ustring> both_names_markup;
  Gtk::TreeModelColumn<Glib::ustring> spanish_name_markup;
  Gtk::TreeModelColumn<int> abundance;
  Gtk::TreeModelColumn<Glib::ustring> abundance_label;
  Gtk::TreeModelColumn<bool> is_listed;

  // Abundance choices of the current survey type; null until one is chosen.
  const AbundanceChoiceList *choice_list = nullptr;
  SpeciesHost *window;
  Glib::ustring empty_label;

 private:
  void print_abundance(int id, int code, const Glib::ustring &label) const;
};
