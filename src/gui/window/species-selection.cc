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

// A run of consecutive entries of one family: one family row.
struct FamilyRun {
  size_t first, end;
  bool listed;
};

}  // namespace

void SurveyWindow::add_species_to_store(const Glib::RefPtr<Gtk::TreeStore> &store,
                                        const std::vector<SpeciesListEntry> &entries) {
  std::vector<FamilyRun> runs;
  std::string current_key = "__none__";
  for (size_t i = 0; i < entries.size(); ++i) {
    const SpeciesEntry &s = *entries[i].species;
    const FamilyEntry &f = *entries[i].family;
    debug_printf(2, "%d (%s) %s\n", s.id, s.common_name.c_str(), f.key.c_str());
    if (f.key != current_key) {
      current_key = f.key;
      debug_printf(2, "New family node: %s = %s (%s)\n", f.key.c_str(), f.common_name.c_str(),
                   f.scientific_name.c_str());
      runs.push_back({i, i, entries[i].is_listed});
    } else if (entries[i].is_listed) {
      runs.back().listed = true;  // set once any species of the run is listed, never reset
    }
    runs.back().end = i + 1;
    debug_printf(24, "Added %d %s\n", s.id, s.common_name.c_str());
  }
  // Families go in last first, each at the same place, so that the store never
  // walks its long list of top-level rows to find the end or a row's position.
  const int place = static_cast<int>(store->children().size());
  SpeciesTreeColumns &c = species_columns;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    const FamilyEntry &f = *entries[run->first].family;
    const Gtk::TreeModel::iterator family =
        c.insert_row(store, nullptr, place, -1, f.common_name, f.scientific_name, Glib::ustring(),
                     -1, run->listed, 0);
    for (size_t i = run->first; i < run->end; ++i) {
      const SpeciesEntry &s = *entries[i].species;
      const auto mark = survey.species_abundance.find(s.id);
      const int code = mark == survey.species_abundance.end() ? 0 : mark->second;
      c.insert_row(store, &family, -1, s.id, s.common_name, s.scientific_name, s.spanish_name, code,
                   entries[i].is_listed, s.rare_indicator);
    }
  }
}

void SurveyWindow::refresh_row_abundance(const Gtk::TreeModel::Row &row) {
  const int id = row[species_columns.species_id];
  if (id < 0) return;
  const auto mark = survey.species_abundance.find(id);
  species_columns.set_abundance(row, mark == survey.species_abundance.end() ? 0 : mark->second);
}

void SurveyWindow::refresh_all_abundances() {
  for (const auto &store : {listed_store, unlisted_store}) {
    store->foreach_iter([this](const Gtk::TreeModel::iterator &it) {
      refresh_row_abundance(*it);
      return false;
    });
  }
}

void SurveyWindow::read_name_display() {
  survey.show_spanish_name = listed_page->spanish_enable->get_active();
  const bool both = listed_page->name_display_both->get_active();
  survey.show_common_name = listed_page->name_display_common->get_active() || both;
  survey.show_scientific_name = listed_page->name_display_scientific->get_active() || both;
}

void SurveyWindow::render_id_cell(Gtk::CellRenderer *renderer,
                                  const Gtk::TreeModel::iterator &row) {
  auto *text = static_cast<Gtk::CellRendererText *>(renderer);
  const int id = (*row)[species_columns.species_id];
  if (id < 0) {
    text->property_markup() =
        row_theme.shown(std::string("<span weight=\"bold\" fgcolor=\"blue\">") + _("Family") +
                        "</span>");
  } else {
    text->property_markup() = Glib::ustring::sprintf("%04d:", id);
  }
}

namespace {

// The marked-species rules read the store through the toolkit directly: they
// run for every row of every re-filter.
bool marked_species(GtkTreeModel *model, GtkTreeIter *row, const SpeciesTreeColumns &c,
                    bool listed) {
  gboolean is_listed = FALSE;
  int code = 0;
  gtk_tree_model_get(model, row, c.is_listed.index(), &is_listed, c.abundance.index(), &code, -1);
  return (is_listed != FALSE) == listed && code != 0;
}

int row_species_id(GtkTreeModel *model, GtkTreeIter *row, const SpeciesTreeColumns &c) {
  int id = 0;
  gtk_tree_model_get(model, row, c.species_id.index(), &id, -1);
  return id;
}

// A family shows when some species below it (at any depth) does.
bool family_has_marked(GtkTreeModel *model, GtkTreeIter *family, const SpeciesTreeColumns &c,
                       bool listed) {
  GtkTreeIter child;
  for (gboolean more = gtk_tree_model_iter_children(model, &child, family); more;
       more = gtk_tree_model_iter_next(model, &child)) {
    if (row_species_id(model, &child, c) < 0) {
      if (family_has_marked(model, &child, c, listed)) return true;
    } else if (marked_species(model, &child, c, listed)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool SurveyWindow::marked_row(GtkTreeModel *model, GtkTreeIter *row, bool listed, int *counter) {
  const bool visible = row_species_id(model, row, species_columns) < 0
                           ? family_has_marked(model, row, species_columns, listed)
                           : marked_species(model, row, species_columns, listed);
  if (visible && counter) ++*counter;
  return visible;
}

bool SurveyWindow::marked_listed_filter(const Gtk::TreeModel::const_iterator &row) {
  return marked_row(row->get_model_gobject(), const_cast<GtkTreeIter *>(row->gobj()), true,
                    nullptr);
}

bool SurveyWindow::marked_unlisted_filter(const Gtk::TreeModel::const_iterator &row, int *counter) {
  return marked_row(row->get_model_gobject(), const_cast<GtkTreeIter *>(row->gobj()), false,
                    counter);
}
