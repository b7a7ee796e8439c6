// The abundance popup's choice and the rows it changes.
#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/window/survey-window.h"

namespace {

// Depth first in store order; the first row of the species only.
bool find_species_row(const Gtk::TreeNodeChildren &rows, const SpeciesTreeColumns &c, int id,
                      Gtk::TreeModel::iterator &found) {
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if ((*it)[c.species_id] == id) {
      found = it;
      return true;
    }
    if (find_species_row(it->children(), c, id, found)) return true;
  }
  return false;
}

}  // namespace

void SurveyWindow::abun_menu(int code) {
  const int id = abundance_target_species;
  if (id <= 0) {
    show_error(_("**** Invalid ab chg target!!  abun=%d species id %d\n"), code, id);
    return;
  }
  survey.species_abundance[id] = code;
  for (const auto &store : {listed_store, unlisted_store}) {
    Gtk::TreeModel::iterator row;
    if (find_species_row(store->children(), species_columns, id, row)) {
      species_columns.set_abundance(*row, code);
    }
  }
  unlisted_page->refresh_species_lists();
  debug_printf(1, "abun_menu: species id %d abundance = %d\n", id, code);
}
