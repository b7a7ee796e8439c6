/*
 * Turns a set of loaded tables into one JSON document, reading the tables without changing them.
 * data_tables_json is the way in: it hands each table pointer to table_json, which calls that
 * table's converter or yields null when there is no table. The converters share a few helpers for
 * choice lists, text-keyed maps and number-keyed maps, and call the record converters for nested
 * entries. The ordered JSON type keeps insertion order, so the order in which keys are written
 * here is the order in the output.
 */
#include "survey-tool/data-json.h"

#include "core/data/abundance-choices.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"

using json = nlohmann::ordered_json;

// dump_data passes this to parse_command_line as its help text, so a change to a converter's keys
// or shapes has to be made here too. It stands outside the unnamed namespace because another file
// uses it.
const char *const DATA_JSON_DESCRIPTION =
    "The JSON document has one key per table: data_file_info, data_defs, data_params,\n"
    "region_info, habitat_info, abundance_choices, species_views. Inside each, the keys\n"
    "are the table's member names and hold its contents:\n"
    "  - lists are arrays; a list indexed by an id has one element per id from 0, gaps\n"
    "    included (empty records, species with id -1, habitat position -1);\n"
    "  - maps keyed by numbers (zones, hidden subtypes) are objects keyed by the decimal\n"
    "    number;\n"
    "  - maps keyed by text are ordered by the locale's collation, which a JSON reader\n"
    "    cannot reproduce, so they are arrays of [key, value] pairs in the program's order;\n"
    "  - a choice list is {\"labels\": [...], \"values\": [...]}; a view is [id, name];\n"
    "    a view row is [species id, family id].\n"
    "The loader's messages go to standard error; standard output is the document alone.\n"
    "Exit status: 0 when the data set loaded, 1 when it did not (no document is printed).\n";

namespace {

json choices_json(const ChoiceList &choices) {
  // nlohmann reads a braced list as an object when each element is a two-element list that begins
  // with a string. That rule makes this {"labels": [...], "values": [...]}, and the converters
  // below rely on it as well.
  return json{{"labels", choices.labels}, {"values", choices.values}};
}

// Text-keyed maps keep their collation order as [key, value] pairs.
template <typename Map, typename ToJson>
json pairs_json(const Map &map, ToJson to_json) {
  // An empty map gives [], not null. A map of "A" to 1 and "B" to 2 gives [["A",1],["B",2]]. The
  // inner json::array fixes each pair as an array and leaves nothing to the inference from braces.
  json pairs = json::array();
  for (const auto &entry : map)
    pairs.push_back(json::array({entry.first.raw(), to_json(entry.second)}));
  return pairs;
}

// The map's order is kept, so with a std::map<int, ...> key 2 comes before key 10, where sorting
// the text would reverse them. An entry 3 with text "Reef" becomes {"3":"Reef"}, and an empty map
// becomes {}.
template <typename Map>
json numbered_json(const Map &map) {
  json object = json::object();
  for (const auto &entry : map) object[std::to_string(entry.first)] = entry.second.raw();
  return object;
}

// raw() gives the UTF-8 std::string inside a Glib::ustring, which is stored as a JSON string. As a
// function of its own it can serve as the converter argument of pairs_json.
json text_json(const Glib::ustring &text) { return text.raw(); }

json file_info_json(const DataFileInfo &info) {
  return json{{"timestamp", info.timestamp}, {"updated", info.updated}, {"valid", info.valid}};
}

json defs_json(const DataDefs &defs) {
  // The labels are copied one by one because each needs raw(); the values below convert as a
  // whole.
  json labels = json::array();
  for (const Glib::ustring &label : defs.current_labels) labels.push_back(label.raw());
  return json{{"groups", pairs_json(defs.groups, choices_json)},
              {"current_group", defs.current_group.raw()},
              {"current_labels", labels},
              {"current_values", defs.current_values}};
}

json params_json(const DataParams &params) {
  return json{{"params", pairs_json(params.params, [](int v) { return json(v); })}};
}

json subtype_json(const SurveySubtype &s) {
  return json{{"region_code", s.region_code},
              {"subregion_code", s.subregion_code},
              {"region_name", s.region_name},
              {"subregion_name", s.subregion_name},
              {"name", s.name},
              {"id", s.id},
              {"has_abundance", s.has_abundance},
              {"has_fish", s.has_fish},
              {"has_inverts", s.has_inverts},
              {"can_have_inverts", s.can_have_inverts},
              {"visible", s.visible}};
}

json species_json(const SpeciesEntry &s) {
  return json{{"id", s.id},
              {"rare_indicator", s.rare_indicator},
              {"invertebrate_type", s.invertebrate_type},
              {"scientific_name", s.scientific_name.raw()},
              {"common_name", s.common_name.raw()},
              {"spanish_name", s.spanish_name.raw()},
              {"family_id", s.family_id}};
}

json family_json(const FamilyEntry &f) {
  return json{{"key", f.key},
              {"scientific_name", f.scientific_name.raw()},
              {"common_name", f.common_name.raw()}};
}

json fish_info_json(const RegionFishInfo &fish) {
  json species = json::array();
  // Gap records are written too, not skipped as in count_species, so that species[i] in the output
  // is still the entry at index i. Dropping them would shift all later ids.
  for (const SpeciesEntry &s : fish.species) species.push_back(species_json(s));
  json family_ids = json::array();
  for (const Glib::ustring &id : fish.family_ids) family_ids.push_back(id.raw());
  return json{{"family_ids", family_ids},
              {"species", species},
              {"families", pairs_json(fish.families, family_json)},
              {"zones", numbered_json(fish.zones)},
              {"zone_ids", fish.zone_ids},
              {"region_code", fish.region_code},
              {"lists_loaded", fish.lists_loaded},
              {"has_spanish_names", fish.has_spanish_names},
              {"max_rare_indicator", fish.max_rare_indicator}};
}

json views_json(const SubregionViews &views) {
  json list = json::array();
  // Each view is a two-element array, number first, so the list keeps its order and could hold the
  // same id twice.
  for (const auto &view : views.views) list.push_back(json::array({view.first, view.second.raw()}));
  return json{{"views", list},
              {"view_choices", choices_json(views.view_choices)},
              {"default_view", views.default_view}};
}

json region_info_json(const RegionInfo &regions) {
  json subtypes = json::array();
  // Empty records stay in, which keeps the array position equal to the subtype id.
  for (const SurveySubtype &s : regions.subtypes) subtypes.push_back(subtype_json(s));
  // The parentheses matter: json{v} would wrap the list in another array, giving [[1,2]] for the
  // ids 1 and 2.
  auto ids = [](const std::vector<int> &v) { return json(v); };
  // numbered_json is a template and cannot be passed by its bare name; the lambda settles the map
  // type.
  auto hidden = [](const std::map<int, Glib::ustring> &m) { return numbered_json(m); };
  return json{
      {"subtypes", subtypes},
      {"subregion_code_by_name", pairs_json(regions.subregion_code_by_name, text_json)},
      {"subregion_name_by_code", pairs_json(regions.subregion_name_by_code, text_json)},
      {"region_code_by_subregion", pairs_json(regions.region_code_by_subregion, text_json)},
      {"subtype_ids_by_subregion", pairs_json(regions.subtype_ids_by_subregion, ids)},
      {"subtype_choices_by_subregion",
       pairs_json(regions.subtype_choices_by_subregion, choices_json)},
      {"hidden_subtypes_by_subregion", pairs_json(regions.hidden_subtypes_by_subregion, hidden)},
      {"fish_info_by_region", pairs_json(regions.fish_info_by_region, fish_info_json)},
      {"views_by_subregion", pairs_json(regions.views_by_subregion, views_json)},
      {"subregion_choices", choices_json(regions.subregion_choices)},
      {"data_dir", regions.data_dir}};
}

json habitat_info_json(const HabitatInfo &habitats) {
  json names = json::array();
  for (const auto &n : habitats.habitat_names) names.push_back(n.raw());
  json descriptions = json::array();
  for (const auto &d : habitats.habitat_descriptions) descriptions.push_back(d.raw());
  // Copies the table through its iterators into a vector, which json can convert. Positions of -1
  // are copied as well, so -1, 0, 1 stays [-1,0,1] and the index still means the habitat id.
  auto ids = [](const IdTable<int> &v) { return json(std::vector<int>(v.begin(), v.end())); };
  return json{
      {"habitat_names", names},
      {"habitat_descriptions", descriptions},
      {"habitats_by_region", pairs_json(habitats.habitats_by_region, ids)},
      {"habitat_choices_by_region", pairs_json(habitats.habitat_choices_by_region, choices_json)}};
}

json abundance_json(const AbundanceChoices &abundance) {
  json lists = json::array();
  for (const auto &list : abundance.choices_by_subtype) {
    // Made as an array at once, so a subtype without choices gives [] and the lists after it keep
    // their index.
    json entries = json::array();
    for (const AbundanceChoice &c : list)
      entries.push_back(
          json{{"response_id", c.response_id}, {"abun", c.abun}, {"label", c.label.raw()}});
    lists.push_back(entries);
  }
  return json{{"choices_by_subtype", lists}};
}

json species_views_json(const SpeciesViews &views) {
  json rows = json::array();
  for (const auto &list : views.view_rows) {
    json pairs = json::array();
    for (const auto &row : list) pairs.push_back(json::array({row.first, row.second}));
    rows.push_back(pairs);
  }
  json members = json::array();
  // Each set becomes an array in the set's own iteration order.
  for (const auto &set : views.view_members)
    members.push_back(json(std::vector<int>(set.begin(), set.end())));
  return json{
      {"view_rows", rows}, {"view_subregions",
       std::vector<std::string>(views.view_subregions.begin(), views.view_subregions.end())}, {"view_members", members}};
}

// Lets the document be built even when a table is absent: its key stays, with null as the value.
// Both branches must be of type json, hence the explicit json(nullptr).
template <typename Table, typename ToJson>
json table_json(const Table *table, ToJson to_json) {
  return table ? to_json(*table) : json(nullptr);
}

}  // namespace

// Unlike print_summary, this accepts null table pointers. A new table needs a converter and a line
// here, and its key belongs in DATA_JSON_DESCRIPTION.
json data_tables_json(const DataTables &t) {
  return json{{"data_file_info", table_json(t.data_file_info, file_info_json)},
              {"data_defs", table_json(t.data_defs, defs_json)},
              {"data_params", table_json(t.data_params, params_json)},
              {"region_info", table_json(t.region_info, region_info_json)},
              {"habitat_info", table_json(t.habitat_info, habitat_info_json)},
              {"abundance_choices", table_json(t.abundance_choices, abundance_json)},
              {"species_views", table_json(t.species_views, species_views_json)}};
}
