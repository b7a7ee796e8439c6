// The window's species stores and the selection they show.
#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/data/region-fish-info.h"
#include "gui/pages/listed-panel.h"
#include "core/species/species-lists.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/window/survey-window.h"

namespace {

// A species without an entry counts as code 0. The lookup uses find, so asking about a species
// never adds it to the survey.
int code_in(const SurveyState &survey, int species_id) {
  const auto mark = survey.species_abundance.find(species_id);
  return mark == survey.species_abundance.end() ? 0 : mark->second;
}

}  // namespace

// The list gets its entries from the caller, but codes and labels through callbacks, so refilled
// rows show what the survey already holds.
void SurveyWindow::fill_species_list(SpeciesList &list,
                                     const std::vector<SpeciesListEntry> &entries) {
  list.replace(
      entries, [this](int id) { return code_in(survey, id); },
      [this](int id, int code) { return species_columns.label_for(id, code).raw(); });
}

// The codes come from the survey unchanged; the labels are looked up again, which matters when the
// choice list behind label_for has changed.
void SurveyWindow::refresh_all_abundances() {
  for (SpeciesList *list : {&listed_list, &unlisted_list}) {
    list->set_all_abundances(
        [this](int id) { return code_in(survey, id); },
        [this](int id, int code) { return species_columns.label_for(id, code).raw(); });
  }
}

void SurveyWindow::read_name_display() {
  survey.show_spanish_name = listed_page->spanish_enable->get_active();
  // "Both" switches on the common and the scientific flag together, which update_species_columns
  // reads as the combined name column.
  const bool both = listed_page->name_display_both->get_active();
  survey.show_common_name = listed_page->name_display_common->get_active() || both;
  survey.show_scientific_name = listed_page->name_display_scientific->get_active() || both;
}

void SurveyWindow::render_id_cell(Gtk::CellRenderer *renderer,
                                  const Gtk::TreeModel::iterator &row) {
  row_theme.render_id(renderer->gobj(), (*row)[species_columns.species_id], false);
}
