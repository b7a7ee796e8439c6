// The window's species stores and the selection they show.
#include "app/debug.h"
#include "app/report.h"
#include "data/region-fish-info.h"
#include "species/listed-panel.h"
#include "species/species-lists.h"
#include "species/unlisted-panel.h"
#include "ui/survey-window.h"

// Appends family rows with their species below them. Entries must come grouped by family, because
// a new family row starts whenever the key changes: keys A, A, B give two family rows, but A, B, A
// would give three. Existing rows are not cleared here.
void SurveyWindow::add_species_to_store(const Glib::RefPtr<Gtk::TreeStore> &store,
                                        const std::vector<SpeciesListEntry> &entries) {
  SpeciesTreeColumns &c = species_columns;
  std::string current_key = "__none__";
  Gtk::TreeModel::Row family_row;
  bool family_listed = false;
  for (const SpeciesListEntry &entry : entries) {
    const SpeciesEntry &s = *entry.species;
    const FamilyEntry &f = *entry.family;
    debug_printf(2, "%d (%s) %s\n", s.id, s.common_name.c_str(), f.key.c_str());
    if (f.key != current_key) {
      current_key = f.key;
      debug_printf(2, "New family node: %s = %s (%s)\n", f.key.c_str(), f.common_name.c_str(),
                   f.scientific_name.c_str());
      family_row = *store->append();
      // The id -1 marks a family row; the refresh, the ID cell and the filters all tell families
      // from species by that sign.
      c.fill_row(family_row, -1, f.common_name, f.scientific_name, Glib::ustring(), -1,
                 entry.is_listed, 0);
      family_listed = entry.is_listed;
    } else if (entry.is_listed && !family_listed) {
      // A family counts as listed once one of its species is. If the first entry is unlisted and
      // the second listed, the row starts false and is switched to true here.
      family_row[c.is_listed] = true;
      family_listed = true;
    }
    // A species without an entry has code 0; find is used so that looking does not add one to the
    // map.
    const auto mark = survey.species_abundance.find(s.id);
    const int code = mark == survey.species_abundance.end() ? 0 : mark->second;
    Gtk::TreeModel::Row row = *store->append(family_row.children());
    c.fill_row(row, s.id, s.common_name, s.scientific_name, s.spanish_name, code,
               entry.is_listed, s.rare_indicator);
    debug_printf(24, "Added %d %s\n", s.id, s.common_name.c_str());
  }
}

void SurveyWindow::refresh_row_abundance(const Gtk::TreeModel::Row &row) {
  const int id = row[species_columns.species_id];
  // Family rows carry no code of their own.
  if (id < 0) return;
  const auto mark = survey.species_abundance.find(id);
  species_columns.set_abundance(row, mark == survey.species_abundance.end() ? 0 : mark->second);
}

void SurveyWindow::refresh_all_abundances() {
  for (const auto &store : {listed_store, unlisted_store}) {
    store->foreach_iter([this](const Gtk::TreeModel::iterator &it) {
      refresh_row_abundance(*it);
      // Returning false keeps the walk going to the next row.
      return false;
    });
  }
}

void SurveyWindow::read_name_display() {
  survey.show_spanish_name = listed_page->spanish_enable->get_active();
  const bool both = listed_page->name_display_both->get_active();
  // The "both" button sets both name flags, whatever the two single buttons say.
  survey.show_common_name = listed_page->name_display_common->get_active() || both;
  survey.show_scientific_name = listed_page->name_display_scientific->get_active() || both;
}

void SurveyWindow::render_id_cell(Gtk::CellRenderer *renderer,
                                  const Gtk::TreeModel::iterator &row) {
  auto *text = static_cast<Gtk::CellRendererText *>(renderer);
  const int id = (*row)[species_columns.species_id];
  if (id < 0) {
    text->property_markup() = "<span weight=\"bold\" fgcolor=\"blue\">Family</span>";
  } else {
    // Pads to four digits: 7 shows as "0007:".
    text->property_markup() = Glib::ustring::sprintf("%04d:", id);
  }
}

namespace {

bool marked_species(const Gtk::TreeModel::Row &row, const SpeciesTreeColumns &c, bool listed) {
  return row[c.is_listed] == listed && row[c.abundance] != 0;
}

// A family shows when some species below it (at any depth) does.
bool family_has_marked(const Gtk::TreeNodeChildren &rows, const SpeciesTreeColumns &c,
                       bool listed) {
  // Nested family rows are searched in turn, and the search stops at the first match.
  for (const auto &child : rows) {
    if (child[c.species_id] < 0) {
      if (family_has_marked(child.children(), c, listed)) return true;
    } else if (marked_species(child, c, listed)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Decides whether a row shows in the listed or the unlisted tree of marked species. A family row
// is judged by its species, since a tree filter hides children whose parent is hidden. The
// counter, when given, goes up for each row found visible, family rows included.
bool SurveyWindow::marked_filter(const Gtk::TreeModel::const_iterator &it, bool listed,
                                 int *counter) {
  if (species_columns.rebuilding) return false;
  const Gtk::TreeModel::Row row = *it;
  const bool visible = row[species_columns.species_id] < 0
                           ? family_has_marked(row.children(), species_columns, listed)
                           : marked_species(row, species_columns, listed);
  if (visible && counter) ++*counter;
  return visible;
}

bool SurveyWindow::marked_listed_filter(const Gtk::TreeModel::const_iterator &row) {
  return marked_filter(row, true, nullptr);
}

bool SurveyWindow::marked_unlisted_filter(const Gtk::TreeModel::const_iterator &row,
                                          int *counter) {
  return marked_filter(row, false, counter);
}
