#pragma once

#include "gui/pages/quick-entry-view.h"
#include "core/species/species-rules.h"
#include "core/species/species-search.h"
#include "gui/species/species-tree-view.h"
#include "gui/pages/survey-page.h"

class DropDownBox;

// "Unlisted Species": search for species the active view does not list.
class UnlistedPanel : public SurveyPage {
 public:
  UnlistedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) override;
  void update_for_survey_type();
  void do_search();
  void refresh_species_lists();
  void update_columns();

  // Without a survey type: no search text, and the instructions say what to do.
  void clear_for_no_survey_type();
  // Re-filters the selected tree and shows its box when it has rows.
  void refresh_selected_tree();
  // Lets go of both models (and the names the search read) while the lists
  // are rebuilt; the next refresh or search shows them again.
  void detach_filters();

  Gtk::Label *unlisted_instructions = nullptr;
  Gtk::Box *selected_species_box = nullptr;
  Gtk::Box *search_box = nullptr;
  Gtk::Entry *species_search = nullptr;
  DropDownBox *species_search_by = nullptr;
  Gtk::Box *found_species_box = nullptr;
  Gtk::Label *found_species_heading = nullptr;
  Gtk::Label *no_found_species_heading = nullptr;

  SpeciesTreeView selected_species_tree;
  Glib::RefPtr<Gtk::TreeModel> selected_filter;
  SpeciesTreeView found_species_tree;
  Glib::RefPtr<Gtk::TreeModel> found_filter;

  QuickEntryView quick_entry;

  int selected_count = 0;
  // search_terms, search_mode, found_count and match_cache of the last search.
  SpeciesSearch search;
  MarkedRule selected_rule{false};
  SearchRule found_rule{search};

 private:
  void refilter_found();
  void show_found_headings();
  // The names the search reads, read in short idle steps once the list is
  // filled; a key that comes first reads what it needs itself.
  void start_learning_texts();
  bool learn_texts_step();

  sigc::connection learning;
  int families_learned = 0;
};
