// The abundance popup's choice and the rows it changes.
#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/window/survey-window.h"

void SurveyWindow::abun_menu(int code) {
  const int id = abundance_target_species;
  // on_species_activated stores the target before it opens the popup, and zero or less means that
  // no species was picked.
  if (id <= 0) {
    show_error(_("**** Invalid ab chg target!!  abun=%d species id %d\n"), code, id);
    return;
  }
  // The survey holds the lasting value; both lists then receive the same code and label, so their
  // rows agree with it.
  survey.species_abundance[id] = code;
  const std::string label = species_columns.label_for(id, code).raw();
  debug_printf(4, "set_abundance(): species id %d = %d (%s)\n", id, code, label.c_str());
  for (SpeciesList *list : {&listed_list, &unlisted_list}) list->set_abundance(id, code, label);
  unlisted_page->refresh_species_lists();
  debug_printf(1, "abun_menu: species id %d abundance = %d\n", id, code);
}
