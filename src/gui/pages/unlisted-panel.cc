/*
 * Runs the page for adding species that the listed page does not show. Two trees filter the same
 * list of unlisted species, one for the selected species and one for the search results. do_search
 * turns the entry's text into terms and a mode, and refilter_found applies them and shows the
 * matching heading. When the list is rebuilt, detach_filters lets go of both trees and
 * refresh_species_lists attaches them again. Meanwhile an idle task reads the species texts in
 * small steps, so that searching does not have to wait for them.
 */
#include "gui/pages/unlisted-panel.h"
#include "core/base/i18n.h"

#include "core/base/debug.h"
#include "core/data/region-fish-info.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"
#include "gui/species/tree-scroller.h"

namespace {

// N_ only marks the text for translation, since a constant is set up before any lookup can be
// made. The lookup happens through _() where the text is shown.
const char *const NO_TYPE_TEXT =
    N_("Please select a survey location and type on the Survey Info Part 1 tab.");


}  // namespace

UnlistedPanel::UnlistedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void UnlistedPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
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

  // Each tree gets its own rule over the shared list, so refiltering one leaves the rows of the
  // other as they are.
  selected_species_tree.prepare(window, selected);
  selected_species_tree.use_fixed_rows();
  selected_species_tree.filter_by(window->unlisted_list, &selected_rule);
  selected_filter = selected_species_tree.refilter();
  selected_species_tree.connect_popup(window, "selected_species", false);

  found_species_tree.prepare(window, found);
  found_species_tree.use_fixed_rows();
  found_species_tree.filter_by(window->unlisted_list, &found_rule);
  found_filter = found_species_tree.refilter();
  found_species_tree.connect_popup(window, "found_species", false);
  enable_species_type_ahead(selected, window);
  enable_species_type_ahead(found, window);
  keep_changes_inside_scroller(selected);
  keep_changes_inside_scroller(found);
  quick_entry.attach(this, window, true);

  // Nothing has been searched or selected yet, so the headings and both result boxes start hidden.
  found_species_heading->hide();
  no_found_species_heading->hide();
  selected_species_box->hide();
  found_species_box->hide();

  // The first choice is made before the signals are connected, so it does not start a search.
  species_search_by->set_active(0);
  search.search_mode = SEARCH_BY_COMMON_NAME;
  species_search->signal_changed().connect(sigc::mem_fun(*this, &UnlistedPanel::do_search));
  species_search_by->signal_changed().connect(sigc::mem_fun(*this, &UnlistedPanel::do_search));
  update_columns();
}

// If the entry held text, clearing it fires its signal and runs do_search, which then finds no
// text and hides the results.
void UnlistedPanel::clear_for_no_survey_type() {
  species_search->set_text("");
  unlisted_instructions->set_markup(_(NO_TYPE_TEXT));
}

// SurveyPanel1 calls this after a change of subregion and again after a change of type. Text in
// the search entry is kept when there is a type, so the same search is run again for the new
// survey.
void UnlistedPanel::update_for_survey_type() {
  if (window->survey.survey_type) {
    unlisted_instructions->set_markup(
        _("Search for a species to add that was not found on the Listed Species page - <b>fish "
          "only, please</b>."));
  } else {
    clear_for_no_survey_type();
  }
  do_search();
  refresh_selected_tree();
}

void UnlistedPanel::refresh_selected_tree() {
  // The refilter counts its matches into the rule. Without this reset the old matches would be
  // added in: two selected species would show as four on the second refresh.
  selected_rule.count = 0;
  selected_filter = selected_species_tree.refilter();
  selected_count = selected_rule.count;
  selected_species_tree.tree->expand_all();
  selected_species_box->set_visible(selected_count > 0);
}

// Reads the entry and the search-by box afresh on every call. Empty text or a missing survey type
// hides the results and ends the search before the list is filtered.
void UnlistedPanel::do_search() {
  const SurveyState &survey = window->survey;
  search.search_terms.clear();
  const Glib::ustring text = normalise_search_text(species_search->get_text());
  // The cache is sized for the region's species before the text is looked at, so it fits by the
  // time a filter runs.
  if (survey.region_fish) search.size_cache(survey.region_fish->species.size());
  if (text.empty()) {
    found_species_box->hide();
    return;
  }
  search.search_terms = split_search_terms(text);
  if (!survey.survey_type) {
    found_species_box->hide();
    return;
  }
  found_species_box->show();
  const Glib::ustring label = species_search_by->active_label();
  Glib::ustring shown_label = label;
  // This special text lists every species and ignores the search-by box. The next ordinary search
  // takes its mode from the box again.
  if (text == "__all__") {
    search.search_mode = SEARCH_ALL_SPECIES;
    shown_label = "(all) " + label;
  } else {
    bool known = false;
    search.search_mode = search_mode_for_label(label, &known);
    // shown_label is used only for the debug line, so the prefix never reaches the user.
    if (!known) shown_label = "Unknown: " + label;
  }
  debug_printf(0, "\nSearching for %s by %s (%d):\n",
               search_debug_terms(text, search.search_terms).c_str(), shown_label.c_str(),
               search.search_mode);
  refilter_found();
}

// begin_evaluation has to come before the refilter, and found_count may be read only after it. The
// name flags are copied from the survey each time, because a new survey type resets them.
void UnlistedPanel::refilter_found() {
  search.begin_evaluation();
  const SurveyState &survey = window->survey;
  found_rule.display = {survey.show_common_name, survey.show_scientific_name,
                        survey.show_spanish_name};
  found_filter = found_species_tree.refilter();
  debug_printf(0, "search found %d\n", search.found_count);
  found_species_tree.tree->expand_all();
  show_found_headings();
}

// The two tests are exact opposites, so one heading is shown and the other hidden.
void UnlistedPanel::show_found_headings() {
  found_species_heading->set_visible(search.found_count > 0);
  no_found_species_heading->set_visible(search.found_count <= 0);
}

// Brings both trees up to date after a choice or a rebuild. The selected tree is filtered again in
// either case, the found tree only if detach_filters has taken its model away.
void UnlistedPanel::refresh_species_lists() {
  refresh_selected_tree();
  // Let go of while the lists were rebuilt.
  if (!found_species_tree.tree->get_model()) {
    refilter_found();
    return;
  }
  // A choice changes no search result, and the filter passes the new label on
  // by itself; made anew, it would throw the user back to the top of the list.
  debug_printf(0, "search found %d\n", search.found_count);
  found_species_tree.tree->expand_all();
  show_found_headings();
}

// Call this before the species list is rebuilt and refresh_species_lists afterwards. Learning is
// only scheduled here; no text is read until control is back in the main loop.
void UnlistedPanel::detach_filters() {
  search.forget_texts();
  start_learning_texts();
  selected_species_tree.detach();
  found_species_tree.detach();
}

// Starts the reading from the first family. Dropping the earlier connection first means that two
// readings never run side by side, however often this is called.
void UnlistedPanel::start_learning_texts() {
  learning.disconnect();
  families_learned = 0;
  // Not before the window is on the screen: start-up waits for none of it.
  Gtk::Widget *top = get_toplevel();
  if (top != nullptr && top->get_is_toplevel() && !top->get_mapped()) {
    // The handler removes itself and comes back here, where the window now counts as mapped.
    // Returning false lets other handlers see the map event too.
    learning = top->signal_map_event().connect([this](GdkEventAny *) {
      learning.disconnect();
      start_learning_texts();
      return false;
    });
    return;
  }
  // Below the drawing: a frame is never held up by more than one step.
  learning = Glib::signal_idle().connect(sigc::mem_fun(*this, &UnlistedPanel::learn_texts_step),
                                         Glib::PRIORITY_LOW);
}

// Reads whole families until about 3 ms are used up, then returns true to be called again. With
// three families of 2 ms each, the first step reads two and stops at 4 ms; the second reads the
// last one, fits the columns and returns false, which ends the idle task.
bool UnlistedPanel::learn_texts_step() {
  constexpr gint64 STEP_US = 3000;
  const gint64 until = g_get_monotonic_time() + STEP_US;
  // A refill of the list starts the reading over.
  const SpeciesRecords &records = window->unlisted_list.records();
  const int families = static_cast<int>(records.families.size());
  while (families_learned < families) {
    // The counter moves on before the family is read, so the next step begins with the following
    // one.
    RecordRows species(records, families_learned++);
    while (species.next()) search.learn_texts(species.species_id(), species);
    // The clock is checked only between families, so a large family can take a step past its
    // limit.
    if (g_get_monotonic_time() >= until) return true;
  }
  // The first search then shows its trees without measuring them first.
  found_species_tree.fit_columns_ahead();
  selected_species_tree.fit_columns_ahead();
  return false;
}

void UnlistedPanel::update_columns() {
  update_species_columns(window, {&selected_species_tree, &found_species_tree},
                         _("Number seen (click to change)"));
  selected_species_tree.tree->expand_all();
  found_species_tree.tree->expand_all();
}
