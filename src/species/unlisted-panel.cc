/*
 * Shows two filtered views of the window's one unlisted store: the species already marked, and
 * those matching a typed search. Setup finds the widgets, puts a filter model on each tree and
 * connects the entry and the drop-down to do_search, which turns the text into terms and a mode
 * and then refilters. The filters update counts while they test rows, so a pass starts by
 * resetting its state, and the boxes and headings are set from the count afterwards. Setup must
 * run before the other methods, which use the widgets and filters it stores.
 */
#include "species/unlisted-panel.h"

#include "app/debug.h"
#include "data/region-fish-info.h"
#include "ui/drop-down-box.h"
#include "ui/survey-window.h"
#include "ui/ui-lookup.h"

namespace {

const char *const NO_TYPE_TEXT =
    "Please select a survey location and type on the Survey Info Part 1 tab.";

// The species rows under one family row of the unlisted store.
class StoreSpeciesRows : public SpeciesRows {
 public:
  // at_ is initialised from rows_, which works because rows_ is declared first. The columns are
  // held by reference and must outlive this object.
  StoreSpeciesRows(const Gtk::TreeModel::Row &family, const SpeciesTreeColumns &columns)
      : rows_(family.children()), at_(rows_.begin()), columns_(columns) {}
  // The first call stays on the first row and later calls advance, so a "while (next())" loop sees
  // each row once: two species give true, true, false. A family without species gives false at
  // once. After false the object is used up, as another call would step past the end.
  bool next() override {
    if (started_) {
      ++at_;
    }
    started_ = true;
    return at_ != rows_.end();
  }
  // Like name_markup, this reads the current row, so it may be called only after next() has
  // returned true.
  int species_id() const override { return (*at_)[columns_.species_id]; }
  Glib::ustring name_markup(NameColumn column) const override {
    switch (column) {
      case NameColumn::SCIENTIFIC: return (*at_)[columns_.scientific_name_markup];
      case NameColumn::BOTH: return (*at_)[columns_.both_names_markup];
      case NameColumn::SPANISH: return (*at_)[columns_.spanish_name_markup];
      // Any other column, the common name included, falls back to the common name.
      default: return (*at_)[columns_.common_name_markup];
    }
  }

 private:
  const Gtk::TreeNodeChildren rows_;
  Gtk::TreeNodeChildren::const_iterator at_;
  const SpeciesTreeColumns &columns_;
  bool started_ = false;
};

}  // namespace

UnlistedPanel::UnlistedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void UnlistedPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, SurveyWindow *owner) {
  keep_window(owner);
  unlisted_instructions = lookup_widget<Gtk::Label>(builder, "unlisted_instructions");
  selected_species_box = lookup_widget<Gtk::Box>(builder, "selected_species_box");
  Gtk::TreeView *selected = lookup_widget<Gtk::TreeView>(builder, "selected_species_tree");
  search_box = lookup_widget<Gtk::Box>(builder, "search_box");
  species_search = lookup_widget<Gtk::Entry>(builder, "species_search");
  species_search_by = lookup_derived<DropDownBox>(builder, "species_search_by");
  found_species_box = lookup_widget<Gtk::Box>(builder, "found_species_box");
  found_species_heading = lookup_widget<Gtk::Label>(builder, "found_species_heading");
  no_found_species_heading = lookup_widget<Gtk::Label>(builder, "no_found_species_heading");
  Gtk::TreeView *found = lookup_widget<Gtk::TreeView>(builder, "found_species_tree");

  selected_filter = Gtk::TreeModelFilter::create(window->unlisted_store);
  // The counter goes in by address so that the filter can count while it tests rows;
  // refresh_selected_tree zeroes it before a pass and reads it after.
  selected_filter->set_visible_func([this](const Gtk::TreeModel::const_iterator &row) {
    return window->marked_unlisted_filter(row, &selected_count);
  });
  selected->set_model(selected_filter);
  selected_species_tree.prepare(window, selected);
  selected_species_tree.connect_popup(window, "selected_species", false);

  found_filter = Gtk::TreeModelFilter::create(window->unlisted_store);
  found_filter->set_visible_func(sigc::mem_fun(*this, &UnlistedPanel::search_filter));
  found->set_model(found_filter);
  found_species_tree.prepare(window, found);
  found_species_tree.connect_popup(window, "found_species", false);

  found_species_heading->hide();
  no_found_species_heading->hide();
  selected_species_box->hide();
  found_species_box->hide();

  // Chosen before the signals are connected, so this does not start a search; the matching mode is
  // therefore set by hand on the next line.
  species_search_by->set_active(0);
  search.search_mode = SEARCH_BY_COMMON_NAME;
  species_search->signal_changed().connect(sigc::mem_fun(*this, &UnlistedPanel::do_search));
  species_search_by->signal_changed().connect(sigc::mem_fun(*this, &UnlistedPanel::do_search));
  update_columns();
}

// Emptying an entry that held text fires its changed signal, so do_search runs from here and hides
// the found box.
void UnlistedPanel::clear_for_no_survey_type() {
  species_search->set_text("");
  unlisted_instructions->set_markup(NO_TYPE_TEXT);
}

void UnlistedPanel::update_for_survey_type() {
  if (window->survey.survey_type) {
    unlisted_instructions->set_markup(
        "Search for a species to add that was not found on the Listed Species page - <b>fish "
        "only, please</b>.");
  } else {
    clear_for_no_survey_type();
  }
  // Called directly because a new survey type changes the outcome even when the search text stays
  // the same.
  do_search();
  refresh_selected_tree();
}

void UnlistedPanel::refresh_selected_tree() {
  // Without this reset the marks of the previous pass would be counted again and the box could
  // stay visible with no marks left.
  selected_count = 0;
  selected_filter->refilter();
  // Rows that come back through a filter start folded, so the tree is unfolded after each pass.
  selected_species_tree.tree->expand_all();
  selected_species_box->set_visible(selected_count > 0);
}

void UnlistedPanel::do_search() {
  const SurveyState &survey = window->survey;
  // With no terms search_filter rejects every row, so a refilter that comes after an emptied entry
  // finds nothing.
  search.search_terms.clear();
  const Glib::ustring text = normalise_search_text(species_search->get_text());
  if (survey.region_fish) search.size_cache(survey.region_fish->species.size());
  if (text.empty()) {
    found_species_box->hide();
    return;
  }
  search.search_terms = split_search_terms(text);
  // The terms are kept here although the box is hidden; update_for_survey_type searches again once
  // a type is chosen.
  if (!survey.survey_type) {
    found_species_box->hide();
    return;
  }
  found_species_box->show();
  const Glib::ustring label = species_search_by->active_label();
  Glib::ustring shown_label = label;
  if (text == "__all__") {
    search.search_mode = SEARCH_ALL_SPECIES;
    shown_label = "(all) " + label;
  } else {
    // An unknown label still searches, with whatever mode the lookup returned; the debug line
    // alone marks it as unknown.
    bool known = false;
    search.search_mode = search_mode_for_label(label, &known);
    if (!known) shown_label = "Unknown: " + label;
  }
  debug_printf(0, "\nSearching for %s by %s (%d):\n",
               search_debug_terms(text, search.search_terms).c_str(), shown_label.c_str(),
               search.search_mode);
  refilter_found();
}

void UnlistedPanel::refilter_found() {
  // Must come before the refilter, since found_count is read straight after it to choose between
  // the two headings.
  search.begin_evaluation();
  found_filter->refilter();
  debug_printf(0, "search found %d\n", search.found_count);
  found_species_tree.tree->expand_all();
  found_species_heading->set_visible(search.found_count > 0);
  no_found_species_heading->set_visible(search.found_count <= 0);
}

void UnlistedPanel::refresh_species_lists() {
  refresh_selected_tree();
  refilter_found();
}

bool UnlistedPanel::search_filter(const Gtk::TreeModel::const_iterator &it) {
  const SpeciesTreeColumns &c = window->species_columns;
  // Rows are rejected while the store is being rebuilt, when their columns may not be filled yet.
  if (c.rebuilding || search.search_terms.empty()) return false;
  const Gtk::TreeModel::Row row = *it;
  const int id = row[c.species_id];
  // Ids from 0 up are species and are answered by id; a negative id marks a family row, which is
  // judged by its names together with its species.
  if (id >= 0) return search.species_visible(id);
  // The array carries no labels, so the order common, scientific, both, Spanish is part of the
  // agreement with evaluate_family.
  const Glib::ustring family[4] = {row[c.common_name_markup], row[c.scientific_name_markup],
                                   row[c.both_names_markup], row[c.spanish_name_markup]};
  const SurveyState &survey = window->survey;
  const NameDisplay display{survey.show_common_name, survey.show_scientific_name,
                            survey.show_spanish_name};
  StoreSpeciesRows species(row, c);
  return search.evaluate_family(family, species, display);
}

void UnlistedPanel::update_columns() {
  update_species_columns(window, {&selected_species_tree, &found_species_tree},
                         "Number seen (click to change)");
  selected_species_tree.tree->expand_all();
  found_species_tree.tree->expand_all();
}
