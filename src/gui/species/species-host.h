#pragma once

#include <gtkmm.h>

#include "core/survey/survey-state.h"
#include "gui/species/species-row-theme.h"
#include "gui/species/species-tree-columns.h"

class MyApp;

// The survey window as its species trees see it: the survey being entered,
// the trees' column record and row theme, and the handlers a tree calls.
// SurveyWindow is the one implementation; the trees know no more of it.
class SpeciesHost : public Gtk::Window {
 public:
  explicit SpeciesHost(BaseObjectType *cobject) : Gtk::Window(cobject), species_columns(this) {}

  virtual void read_name_display() = 0;
  virtual void render_id_cell(Gtk::CellRenderer *renderer, const Gtk::TreeModel::iterator &row) = 0;
  virtual bool on_species_button_press(GdkEventButton *event, Gtk::TreeView *tree,
                                       const char *tree_name, bool wide_debug) = 0;
  virtual bool on_species_key_press(GdkEventKey *event, Gtk::TreeView *tree) = 0;
  virtual bool on_species_popup_menu(Gtk::TreeView *tree) = 0;

  MyApp *app = nullptr;
  SurveyState survey;
  SpeciesTreeColumns species_columns;
  // How the species trees show their rows in the theme in use.
  SpeciesRowTheme row_theme;
};
