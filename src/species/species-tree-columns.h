#pragma once

#include <vector>

#include <gtkmm.h>

class SurveyWindow;
struct AbundanceChoice;

// Column record shared by every species tree of a window.
class SpeciesTreeColumns : public Gtk::TreeModel::ColumnRecord {
public:
  explicit SpeciesTreeColumns(SurveyWindow *owner);
  ~SpeciesTreeColumns() override;

  // Fills all eight columns; name and second name are the common and
  // scientific names (of the family on a family row, whose id is negative).
  void fill_row(const Gtk::TreeModel::Row &row, int id, const Glib::ustring &name,
                const Glib::ustring &second_name, const Glib::ustring &spanish_name, int code,
                bool listed, int shading);
  void set_abundance(const Gtk::TreeModel::Row &row, int code);
  // The label a code shows in the current survey type's list.
  const Glib::ustring &label_for(int code) const;

  Gtk::TreeModelColumn<int> species_id;
  Gtk::TreeModelColumn<Glib::ustring> common_name_markup;
  Gtk::TreeModelColumn<Glib::ustring> scientific_name_markup;
  Gtk::TreeModelColumn<Glib::ustring> both_names_markup;
  Gtk::TreeModelColumn<Glib::ustring> spanish_name_markup;
  Gtk::TreeModelColumn<int> abundance;
  Gtk::TreeModelColumn<Glib::ustring> abundance_label;
  Gtk::TreeModelColumn<bool> is_listed;

  // Abundance choices of the current survey type; null until one is chosen.
  const std::vector<AbundanceChoice> *choice_list = nullptr;
  SurveyWindow *window;
  Glib::ustring empty_label;
  // Set while the stores are refilled: the filters over them show nothing
  // until their pages re-filter, instead of re-checking families row by row.
  bool rebuilding = false;
};
