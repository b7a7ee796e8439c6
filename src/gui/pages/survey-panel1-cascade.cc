// The location page's subregion and survey-type handlers, which reset and
// refill the other pages.
#include <cstdio>

#include "core/base/debug.h"
#include "gui/base/icons.h"
#include "core/app/my-app.h"
#include "core/base/report.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-info.h"
#include "core/species/abundance.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "core/data/data-lookup.h"
#include "gui/base/drop-down-box.h"
#include "gui/dialogs/question-dialog.h"
#include "core/survey/survey-info-rules.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/pages/page-host.h"

// Guarded handlers ask this first and pass their own name for the debug line. While the flag is
// set they return at once, so widget changes made by the program do not start the cascade.
bool SurveyPanel1::suppressed(const char *handler) const {
  if (triggers_suppressed)
    debug_printf(0, "suppressed: %s\n", handler);
  return triggers_suppressed;
}

// The flag is a plain bool and not a counter, so the first release ends the suppression however
// often it was set. Nothing called between a suppress and its release may release the triggers
// itself.
void SurveyPanel1::suppress_triggers(const char *by) {
  triggers_suppressed = true;
  debug_printf(0, "*** Triggers suppressed by %s\n", by);
}

void SurveyPanel1::release_triggers(const char *by) {
  triggers_suppressed = false;
  debug_printf(0, "*** Triggers released by %s\n", by);
}

// Turns the chosen label into a subregion code and starts the setup only when that code is new.
// The setup drops every marked species, so the user is asked first if there are some.
void SurveyPanel1::on_subregion_changed() {
  if (suppressed("on_subregion_changed"))
    return;
  const RegionInfo &regions = *app->region_info;
  Glib::ustring code = find_or_empty(regions.subregion_code_by_name, subregion_box->active_label());
  if (code == window->survey.subregion_code)
    return;
  int marked = count_marked_species(window->survey.species_abundance);
  if (marked == 0 || species_loss_accepted(marked)) {
    setup_for_subregion(code);
    return;
  }
  // Put the old location back; the change signal then finds nothing to do.
  subregion_box->select_label(
      find_or_empty(regions.subregion_name_by_code, window->survey.subregion_code));
}

// Only Yes counts as consent. Any other response, Cancel included, keeps the species and makes
// on_subregion_changed restore the old label.
bool SurveyPanel1::species_loss_accepted(int count) {
  int answer = run_question(*window, "Clear selected species?", species_loss_question(count),
                            Gtk::MESSAGE_WARNING,
                            {{"gtk-yes", Gtk::RESPONSE_ACCEPT}, {"gtk-cancel", Gtk::RESPONSE_CANCEL}},
                            Gtk::RESPONSE_CANCEL);
  return answer == Gtk::RESPONSE_ACCEPT;
}

// Rebuilds the pages for one subregion while the handlers are held back, then runs the survey-type
// handler once by hand. The order matters: reset_survey_for sets the region code and fish data
// that the habitat list and the zone tree read further down. When the survey already has this
// code, the reset is skipped.
void SurveyPanel1::setup_for_subregion(const Glib::ustring &code) {
  if (suppressed("setup_for_subregion"))
    return;
  // Selecting the label, refilling the type list and clearing the zone code can each fire a
  // changed signal, and the handlers would then work on a half-updated survey.
  suppress_triggers("setup_for_subregion");
  const RegionInfo &regions = *app->region_info;
  window->save_button->set_sensitive(true);
  subregion_box->select_label(find_or_empty(regions.subregion_name_by_code, code));
  if (window->survey.subregion_code != code)
    reset_survey_for(code);

  ChoiceList types = find_or_empty(regions.subtype_choices_by_subregion, code);
  survey_subtype_box->fill(types.values, types.labels, -1, 0);
  window->conditions_page->set_region_habitats(code);
  window->listed_page->update_for_subregion(code);
  window->unlisted_page->update_for_survey_type();
  fill_zone_tree();
  survey_subtype_box->set_sensitive(true);
  zonecode_entry->set_sensitive(true);
  zone_search_entry->set_sensitive(true);
  release_triggers("setup_for_subregion");
  // The release has to come before this call, or the handler would stop at its own guard. The call
  // is needed because signals from the refill were ignored, so the survey has not yet taken over
  // what the type box now shows.
  on_survey_subtype_changed();
}

// Empties what depended on the old place and points the survey at the new region's data.
// region_fish and subregion_views are addresses and not copies, so that data must stay in place
// while the survey uses it.
void SurveyPanel1::reset_survey_for(const Glib::ustring &code) {
  const RegionInfo &regions = *app->region_info;
  SurveyState &survey = window->survey;
  survey.species_abundance.clear();
  survey.region_code = find_or_empty(regions.region_code_by_subregion, code);
  survey.subregion_code = code;
  // Reads the region code stored just above, so these assignments cannot change places.
  survey.region_fish = &regions.fish_info(survey.region_code);
  survey.subregion_views = &regions.subregion_views(code);
  survey.survey_type = nullptr;
  // A survey at a new place is saved under a new name.
  survey.file_path.clear();
  // survey_subtype_changed copies these two flags from the type once one is chosen.
  survey.has_fish = survey.has_inverts = false;
  survey.show_common_name = survey.show_scientific_name = survey.show_spanish_name = false;
  zonecode_entry->set_text("");
  // The zone handler is held back here, so the old zone's name, the title
  // and the confirmation page would otherwise keep showing the old place.
  zone_name_status_label->set_text("");
  zone_name_label->set_text("");
  zone_name.clear();
  zone_known = false;
  window->update_title();
}

void SurveyPanel1::on_survey_subtype_changed() {
  if (suppressed("on_survey_subtype_changed"))
    return;
  if (survey_subtype_box->active_id() == -1) {
    debug_printf(0, "survey subtype cleared\n");
    window->survey.survey_type = nullptr;
    return;
  }
  // survey_type still holds the old type during this check, because survey_subtype_changed
  // replaces it only after a yes. That is what lets a refusal restore the box, or set it to -1 if
  // there was no type.
  if (!type_change_accepted(survey_subtype_box->active_id())) {
    // Put the old type back without running this handler again.
    const SurveySubtype *old = window->survey.survey_type;
    suppress_triggers("on_survey_subtype_changed");
    survey_subtype_box->select_id(old ? static_cast<int>(app->region_info->subtypes.id_of(old))
                                      : -1);
    release_triggers("on_survey_subtype_changed");
    return;
  }
  survey_subtype_changed();
}

// Collects the marked species that the new type would hide, going by its fish and invertebrate
// flags, and asks only if there are some. A refusal changes nothing. Without a region, or with an
// id outside the table, there is nothing to compare, so the change passes and
// survey_subtype_changed deals with the id.
bool SurveyPanel1::type_change_accepted(int id) {
  SurveyState &survey = window->survey;
  const auto &subtypes = app->region_info->subtypes;
  if (!survey.region_fish || id < 0 || static_cast<size_t>(id) >= subtypes.size()) return true;
  const std::vector<int> hidden =
      marks_hidden_by_type(survey.species_abundance, *survey.region_fish, subtypes[id].has_fish,
                           subtypes[id].has_inverts);
  if (hidden.empty()) return true;
  const int answer =
      run_question(*window, "Clear selected species?",
                   type_change_loss_question(static_cast<int>(hidden.size())), Gtk::MESSAGE_WARNING,
                   {{"gtk-yes", Gtk::RESPONSE_ACCEPT}, {"gtk-cancel", Gtk::RESPONSE_CANCEL}},
                   Gtk::RESPONSE_CANCEL);
  if (answer != Gtk::RESPONSE_ACCEPT) return false;
  // The ids sit in a vector of their own, so erasing marks does not disturb the loop. Marks that
  // the new type still shows are kept.
  for (int species : hidden) survey.species_abundance.erase(species);
  return true;
}

// Writes the chosen type into the shared survey first and refreshes the pages afterwards, since
// they read the survey and not the box. The id doubles as the position in the subtype table, which
// the mismatch message below checks.
void SurveyPanel1::survey_subtype_changed() {
  int id = survey_subtype_box->active_id();
  SurveyState &survey = window->survey;
  const auto &subtypes = app->region_info->subtypes;
  if (id < 0 || static_cast<size_t>(id) >= subtypes.size()) {
    // An id the data set has no record for cannot be a survey type.
    survey.survey_type = nullptr;
    return;
  }
  debug_printf(0, "survey subtype changed to %d\n", id);
  const SurveySubtype &subtype = subtypes[id];
  survey.survey_type = &subtype;
  if (subtype.id != id)
    printf("Uh oh, survey_subtype_id confusion: %d vs. %d\n", subtype.id, id);
  debug_printf(0, "survey subtype set to %s\n", subtype.name.c_str());

  const auto &choices = app->abundance_choices->choices_by_subtype;
  // The choices table may be shorter than the subtype table: with 5 entries, id 4 gets the last
  // one and id 5 gets null.
  survey.subtype_choices = static_cast<size_t>(id) < choices.size() ? &choices[id] : nullptr;
  survey.has_fish = subtype.has_fish;
  survey.has_inverts = subtype.has_inverts;
  survey.show_common_name = survey.show_scientific_name = survey.show_spanish_name = false;
  window->current_abundance_menu = window->abundance_menu(id);

  window->conditions_page->update_for_survey_type();
  window->listed_page->update_instructions(survey.region_fish);
  // The columns get the new choice list before the species lists are rebuilt, so the rebuild does
  // not work with the choices of the old type.
  window->species_columns.choice_list = survey.subtype_choices;
  window->listed_page->rebuild_species_lists();
  window->unlisted_page->update_for_survey_type();
}

// A hidden type has no entry in the box, so one is added before the selection is made. Hidden
// types are looked up by subregion, which is why an empty one is fatal.
void SurveyPanel1::select_loaded_survey_type(const Glib::ustring &subregion, int type_id) {
  if (subregion.empty())
    fatal_error("Can't load survey - empty subregion!");
  const auto &hidden = app->region_info->hidden_subtypes(subregion);
  auto found = hidden.find(type_id);
  if (found != hidden.end()) {
    debug_printf(0, "Hey, invisible subtype %d %s\n", type_id, found->second.c_str());
    // A saved survey keeps its type even when the data set no longer offers it.
    survey_subtype_box->add_item(type_id,
                                 found->second + " - " + no_longer_available_label);
  }
  survey_subtype_box->select_id(type_id);
}
