#pragma once

#include <map>
#include <optional>
#include <vector>

#include <glibmm/ustring.h>

// Zone codes nest by prefix: 3, 34, 3401, 34010001.  Codes of eight or more
// digits are the selectable zones; shorter ones group them.
constexpr int LARGEST_GROUPING_ZONE = 9999999;

using ZoneNames = std::map<int, Glib::ustring>;

struct ZoneDescription {
  Glib::ustring status;     // text of "zone_name_status"
  Glib::ustring name_label; // text of "zone_name"
  Glib::ustring zone_name;  // what the title and the confirmation page show
  std::optional<bool> known; // unset: leave the previous value
};

// What the zone code entry's text means in a region; zones is null before a
// location is chosen.
ZoneDescription describe_zone(const Glib::ustring &entry_text, const ZoneNames *zones);

// Region "PAC" splits its zones: "PNW" has none starting with 4, its other
// subregions only those.
bool zone_hidden_in_subregion(const Glib::ustring &region_code,
                              const Glib::ustring &subregion_code, const Glib::ustring &code);

struct ZoneTreeRow {
  int parent; // index of the parent row, -1 at the top level
  int id;
  Glib::ustring name;
  Glib::ustring display;
  bool expand; // a search match to bring into view
};

struct ZoneTreePlan {
  std::vector<ZoneTreeRow> rows; // parents always come before their children
  bool found = false;
};

// The rows of the zone tree for a search text (empty: every zone), each
// match shown with its chain of ancestors.
ZoneTreePlan plan_zone_tree(const std::vector<int> &zone_ids, const ZoneNames &zones,
                            const Glib::ustring &region_code,
                            const Glib::ustring &subregion_code, const Glib::ustring &search);
