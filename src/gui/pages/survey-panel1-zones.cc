// The zone code entry and the zone tree of the location page.
#include "core/base/debug.h"
#include "core/app/my-app.h"
#include "core/data/region-fish-info.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/page-host.h"
#include "core/survey/zone-rules.h"

// Runs when the user types a code and also when a click in the zone tree writes one into the
// entry. Before a region is set, describe_zone gets null instead of a zone table.
void SurveyPanel1::on_zonecode_changed() {
  if (suppressed("on_zonecode_changed"))
    return;
  const RegionFishInfo *fish = window->survey.region_fish;
  ZoneDescription zone = describe_zone(zonecode_entry->get_text(), fish ? &fish->zones : nullptr);
  zone_name_status_label->set_text(zone.status);
  zone_name_label->set_text(zone.name_label);
  zone_name = zone.zone_name;
  // The verdict is optional. When there is none, zone_known keeps its earlier value.
  if (zone.known)
    zone_known = *zone.known;
  window->update_title();
}

void SurveyPanel1::on_zone_search_changed() {
  if (window->survey.region_fish)
    fill_zone_tree();
}

// Rows are created in plan order and remembered by position, so a parent must stand before its
// children in the plan. Parents of -1, 0 and 0 give one top row with two children.
void SurveyPanel1::fill_zone_tree() {
  geog_store->clear();
  const SurveyState &survey = window->survey;
  if (!survey.region_fish || survey.region_fish->zone_ids.empty()) {
    no_geog_matches_label->show();
    return;
  }
  ZoneTreePlan plan = plan_zone_tree(survey.region_fish->zone_ids, survey.region_fish->zones,
                                     survey.region_code, survey.subregion_code,
                                     zone_search_entry->get_text());
  std::vector<Gtk::TreeIter> rows;
  rows.reserve(plan.rows.size());
  for (const ZoneTreeRow &planned : plan.rows) {
    Gtk::TreeIter row = planned.parent < 0 ? geog_store->append()
                                           : geog_store->append(rows[planned.parent]->children());
    (*row)[geog_columns.geog_id] = planned.id;
    (*row)[geog_columns.name] = planned.name;
    (*row)[geog_columns.display] = planned.display;
    rows.push_back(row);
  }
  // Expanding waits for a second pass because GTK cannot expand a row that has no children yet.
  for (size_t i = 0; i < plan.rows.size(); i++)
    if (plan.rows[i].expand)
      geog_tree_view->expand_to_path(geog_store->get_path(rows[i]));
  no_geog_matches_label->set_visible(!plan.found);
}

void SurveyPanel1::on_geog_cursor_changed() {
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn *column = nullptr;
  geog_tree_view->get_cursor(path, column);
  // The cursor may point at no row, for instance once the store has been cleared.
  if (path.empty())
    return;
  Gtk::TreeIter row = geog_store->get_iter(path);
  if (!row)
    return;
  int id = (*row)[geog_columns.geog_id];
  debug_printf(29, "geog clicked: id %d: %s\n", id,
               static_cast<Glib::ustring>((*row)[geog_columns.name]).c_str());
  // An id above the limit goes into the entry, whose signal then runs on_zonecode_changed. The
  // limit itself and lower ids are groups, which a click folds or unfolds.
  if (id > LARGEST_GROUPING_ZONE) {
    if (!window->survey.is_uploaded)
      zonecode_entry->set_text(Glib::ustring::format(id));
  } else if (geog_tree_view->row_expanded(path)) {
    geog_tree_view->collapse_row(path);
  } else {
    geog_tree_view->expand_row(path, false);
  }
}
