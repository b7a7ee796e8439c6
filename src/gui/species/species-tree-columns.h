#pragma once

#include <gtkmm.h>

#include <vector>

class SpeciesHost;
struct AbundanceChoice;
template <typename T>
class IdTable;
using AbundanceChoiceList = IdTable<AbundanceChoice>;

// Column record shared by every species tree of a window: the columns of the
// species lists' models, in their order.
class SpeciesTreeColumns : public Gtk::TreeModel::ColumnRecord {
 public:
  explicit SpeciesTreeColumns(SpeciesHost *owner);
  ~SpeciesTreeColumns() override;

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
};
