/*
 * Declares a survey page that holds two view objects by value, species_tree and quick_entry,
 * beside plain pointers to its label, drop-down, radio buttons, check button and push buttons.
 * Those pointers start null, so nothing may use them before they are assigned. The calls that take
 * a region's fish info, a subregion or a view id are public, while the toggle handlers stay
 * private.
 */
#pragma once

#include <glibmm/ustring.h>

#include "gui/pages/quick-entry-view.h"
#include "gui/species/species-tree-view.h"
#include "gui/pages/survey-page.h"

// Forward declarations are enough because both types appear here only as pointers; code that uses
// their members needs their headers.
class DropDownBox;
class RegionFishInfo;

// "Listed Species": the species of the active view, and the rebuild of both
// species stores.
class ListedPanel : public SurveyPage {
 public:
  ListedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) override;
  void update_instructions(const RegionFishInfo *region_fish);
  void update_for_subregion(const Glib::ustring &subregion);
  void rebuild_species_lists();
  void on_species_view_changed();
  void expand_marked_families();
  void select_view(int view_id);
  void update_columns();

  Gtk::Label *listed_instructions = nullptr;
  DropDownBox *species_view = nullptr;
  Gtk::RadioButton *name_display_common = nullptr;
  Gtk::RadioButton *name_display_scientific = nullptr;
  Gtk::RadioButton *name_display_both = nullptr;
  Gtk::CheckButton *spanish_enable = nullptr;
  Gtk::Button *listed_expand_all_button = nullptr;
  Gtk::Button *listed_collapse_all_button = nullptr;
  // "species_tree" with its selection and its two lasting columns.
  SpeciesTreeView species_tree;
  QuickEntryView quick_entry;

 private:
  void on_name_display_toggled(Gtk::RadioButton *button);
  void on_spanish_toggled();
  void refresh_unlisted_page();
  void fit_instructions();
};
