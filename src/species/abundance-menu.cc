/*
 * Stores the abundance code picked for the target species in the survey, then refreshes the
 * species lists; without a positive target id it only reports an error.
 */
#include "app/debug.h"
#include "app/report.h"
#include "species/unlisted-panel.h"
#include "ui/survey-window.h"

void SurveyWindow::abun_menu(int code) {
  int id = abundance_target_species;
  if (id <= 0) {
    show_error("**** Invalid ab chg target!!  abun=%d species id %d\n", code, id);
    return;
  }
  survey.species_abundance[id] = code;
  unlisted_page->refresh_species_lists();
  debug_printf(1, "abun_menu: species id %d abundance = %d\n", id, code);
}
