/*
 * Reads the named views of each subregion and the species each view holds. SpeciesViewInfo writes
 * into the RegionInfo it is given, then builds the drop-down lists when the empty closing row
 * comes. SpeciesViews keeps its own tables: rows gather in `run` until the view id changes, and
 * end_run moves them into that view's list, while the member set is filled row by row.
 */
#include "core/data/species-views.h"

#include <iterator>

#include "core/base/status.h"
#include "core/data/region-info.h"

namespace {
const char *const DEFINITION_HEADINGS[] = {"viewid", "subregioncode", "viewname", "isdefault",
                                           nullptr};
const char *const VIEW_HEADINGS[] = {"viewid", "speciesid", "familyid", nullptr};
}  // namespace

SpeciesViewInfo::SpeciesViewInfo(const std::string &dir, RegionInfo *regions)
    : region_info(regions) {
  loaded = read_csv(dir + "species-view-definitions.csv") == STATUS_OK;
}

int SpeciesViewInfo::handle_headings(const CsvRow &row) {
  return map_headings(row, DEFINITION_HEADINGS);
}

int SpeciesViewInfo::handle_row(const CsvRow &row) {
  if (row.empty()) {
    for (auto &entry : region_info->views_by_subregion) {
      SubregionViews &views = entry.second;
      // Started afresh from the views, so finishing twice would not double the choices.
      views.view_choices = ChoiceList();
      for (const auto &view : views.views) {
        views.view_choices.labels.push_back(view.second);
        views.view_choices.values.push_back(view.first);
      }
    }
    return STATUS_OK;
  }
  int id = 0;
  if (id_value(row, "viewid", id) != STATUS_OK) return STATUS_ERROR;
  const Glib::ustring code = text(row, "subregioncode");
  SubregionViews &views = region_info->views_by_subregion[code];
  views.views.emplace_back(id, text(row, "viewname"));
  subregion_of_view.slot(id) = code;
  // With several views marked, the last one in the file wins.
  if (value(row, "isdefault") == "1") views.default_view = id;
  return STATUS_OK;
}

SpeciesViews::SpeciesViews(const std::string &dir) {
  loaded = read_csv(dir + "species-views.csv") == STATUS_OK;
}

SpeciesViews::SpeciesViews(const std::string &dir, Quietly) {
  quiet = true;
  loaded = read_csv(dir + "species-views.csv") == STATUS_OK;
}

int SpeciesViews::read_csv(const std::string &path) {
  int status = FromCSV::read_csv(path);
  end_run();  // also what a failing file read so far
  return status;
}

int SpeciesViews::handle_headings(const CsvRow &row) {
  int status = map_headings(row, VIEW_HEADINGS);
  view_column = column("viewid");
  species_column = column("speciesid");
  family_column = column("familyid");
  return status;
}

void SpeciesViews::end_run() {
  // run_view is negative when no run is open, so a repeated call does nothing.
  if (run_view < 0) return;
  std::vector<std::pair<int, std::string>> &rows = view_rows.slot(run_view);
  // Reserves only for a view's first run. With view ids 5, 5, 7, 5, view 5 gets two rows, then
  // view 7 one, then the last row is appended to view 5.
  if (rows.empty()) rows.reserve(run.size());
  rows.insert(rows.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
  run.clear();
  run_view = -1;
}

int SpeciesViews::handle_row(const CsvRow &row) {
  if (row.empty()) {
    end_run();
    return STATUS_OK;
  }
  int id = 0;
  if (id_of(at(row, view_column), "viewid", id) != STATUS_OK) return STATUS_ERROR;
  int species = leading_int(at(row, species_column));
  // Both lists have a slot for every view id of the file.
  if (id != run_view) {
    end_run();
    run_view = id;
  }
  run.emplace_back(species, at(row, family_column));
  // last_members is looked up anew whenever the row's view changes, the only time slot is called
  // on view_members here, so growth of that table cannot leave it stale.
  if (id != last_member_view) {
    last_members = &view_members.slot(id);
    view_rows.slot(id);
    last_member_view = id;
  }
  last_members->insert(species);
  return STATUS_OK;
}

const std::vector<std::pair<int, std::string>> &SpeciesViews::rows_of(int view_id) const {
  // Negative ids get the table's empty entry and never reach its index operator.
  if (view_id < 0) return view_rows.gap();
  return view_rows[view_id];
}

bool SpeciesViews::is_member(int view_id, int species_id) const {
  if (view_id < 0) return false;
  return view_members[view_id].count(species_id) != 0;
}

std::string SpeciesViews::subregion_of(int view_id) const {
  if (view_id < 0) return std::string();
  return view_subregions[view_id];
}
