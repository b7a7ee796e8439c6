/*
 * Interprets zone codes for display: describe_zone explains one typed code, and plan_zone_tree
 * lays out the rows of the zone tree, filtered by region and search text. Both rely on codes
 * nesting by decimal prefix and return plain data without touching a widget.
 */
#include "core/survey/zone-rules.h"
#include "core/base/i18n.h"

#include <cstdlib>

#include "core/base/debug.h"

namespace {

Glib::ustring trim_spaces(const Glib::ustring &text) {
  auto first = text.find_first_not_of(' ');
  if (first == Glib::ustring::npos)
    return Glib::ustring();
  auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

const Glib::ustring *zone_name_of(const ZoneNames &zones, int code) {
  auto found = zones.find(code);
  return found == zones.end() ? nullptr : &found->second;
}

void append_ancestor(Glib::ustring &description, const ZoneNames &zones,
                     const Glib::ustring &prefix) {
  // An ancestor without a name in the table is left out, with no stray comma.
  if (const Glib::ustring *name = zone_name_of(zones, atoi(prefix.c_str())))
    description += *name + ", ";
}

bool is_proper_prefix(const Glib::ustring &prefix, const Glib::ustring &code) {
  return prefix.size() < code.size() && code.compare(0, prefix.size(), prefix) == 0;
}

// An ancestor of the current zone; row is its index in the plan, or -1 until it is shown.
struct ChainEntry {
  Glib::ustring code;
  Glib::ustring name;
  int row;
  bool shown;
};

Glib::ustring zone_display(int id, const Glib::ustring &name) {
  return Glib::ustring::format(id) + ": " + name;
}

} // namespace

ZoneDescription describe_zone(const Glib::ustring &entry_text, const ZoneNames *zones) {
  ZoneDescription result;
  Glib::ustring text = trim_spaces(entry_text);
  if (!zones || text.empty())
    return result;
  int code = atoi(text.c_str());
  const Glib::ustring *own_name = zone_name_of(*zones, code);
  if (!own_name) {
    result.status = _("Zone Unknown  ");
    result.known = false;
    return result;
  }
  if (text.size() > 7) {
    result.status = _("Zone Name: ");
    result.known = true;
  } else {
    result.status = _("Partial Zone: ");
    result.zone_name = _("Partial Zone: ");
    result.known = false;
  }
  Glib::ustring description;
  // For "34010001" the names of 3 and 3401 come before its own; the level 34 is not mentioned. For
  // "3401" only 3 is added.
  if (text.size() > 1)
    append_ancestor(description, *zones, text.substr(0, 1));
  if (text.size() > 4)
    append_ancestor(description, *zones, text.substr(0, 4));
  description += *own_name;
  result.zone_name += description;
  result.name_label = description;
  return result;
}

bool zone_hidden_in_subregion(const Glib::ustring &region_code,
                              const Glib::ustring &subregion_code, const Glib::ustring &code) {
  if (region_code != "PAC")
    return false;
  bool starts_with_4 = !code.empty() && code[0] == '4';
  return subregion_code == "PNW" ? starts_with_4 : !starts_with_4;
}

ZoneTreePlan plan_zone_tree(const std::vector<int> &zone_ids, const ZoneNames &zones,
                            const Glib::ustring &region_code,
                            const Glib::ustring &subregion_code, const Glib::ustring &search) {
  ZoneTreePlan plan;
  Glib::ustring wanted = trim_spaces(search.lowercase());
  bool searching = !wanted.empty();
  // Holds the ancestors of the current id, outermost first. This needs ids in prefix order, such
  // as 3, 34, 3401, 35: were 35 to come before 3401, it would pop 34, and 3401 would hang under 3.
  std::vector<ChainEntry> chain;
  auto add_row = [&plan](int parent, int id, const Glib::ustring &name) {
    plan.rows.push_back({parent, id, name, zone_display(id, name), false});
    return static_cast<int>(plan.rows.size()) - 1;
  };
  for (int id : zone_ids) {
    const Glib::ustring *known_name = zone_name_of(zones, id);
    Glib::ustring name = known_name ? *known_name : Glib::ustring();
    debug_printf(8, "%d: %s\n", id, name.c_str());
    Glib::ustring code = Glib::ustring::format(id);
    while (!chain.empty() && !is_proper_prefix(chain.back().code, code))
      chain.pop_back();
    if (zone_hidden_in_subregion(region_code, subregion_code, code))
      continue;
    if (searching && name.lowercase().find(wanted) == Glib::ustring::npos) {
      // Not a match itself, but remembered with its name in case a zone below it matches.
      chain.push_back({code, name, -1, false});
      continue;
    }
    // Outermost first, so each parent already has its row. If only 34010001 matches, then 3, 34
    // and 3401 become rows 0 to 2 and the match row 3.
    for (size_t i = 0; i < chain.size(); i++) {
      if (chain[i].shown)
        continue;
      int parent = i == 0 ? -1 : chain[i - 1].row;
      chain[i].row = add_row(parent, atoi(chain[i].code.c_str()), chain[i].name);
      chain[i].shown = true;
    }
    int row = add_row(chain.empty() ? -1 : chain.back().row, id, name);
    // The name can stay empty because this entry is already shown and the loop above will not add
    // it again.
    if (code.size() <= 7)
      chain.push_back({code, Glib::ustring(), row, true});
    if (searching)
      plan.rows[row].expand = true;
    plan.found = true;
  }
  return plan;
}
