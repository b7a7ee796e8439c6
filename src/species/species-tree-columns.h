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
};
