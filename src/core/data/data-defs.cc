/*
 * Gathers consecutive rows of one group in two buffers and moves them into the map when the group
 * name changes or the empty end row arrives.
 */
#include "core/data/data-defs.h"

#include "core/base/status.h"

namespace {
const char *const REQUIRED[] = {"group", "value", "label", nullptr};
}

DataDefs::DataDefs(const std::string &dir) {
  loaded = read_csv(dir + "data-definitions.csv") == STATUS_OK;
}

int DataDefs::handle_headings(const CsvRow &row) { return map_headings(row, REQUIRED); }

int DataDefs::handle_row(const CsvRow &row) {
  bool end_of_data = row.empty();
  std::string_view group_name = end_of_data ? std::string_view() : value(row, "group");
  if (end_of_data || group_name != current_group.raw()) {
    // No group is open before the first row, and rows with a blank group name are dropped here
    // too.
    if (!current_group.empty()) {
      ChoiceList &stored = groups[current_group];
      stored.labels = std::move(current_labels);
      stored.values = std::move(current_values);
      current_group.clear();
    }
    // A moved-from vector has no guaranteed contents, so both are emptied before the next group
    // fills them.
    current_labels.clear();
    current_values.clear();
    if (end_of_data) return STATUS_OK;
    current_labels.reserve(50);
    current_values.reserve(50);
    current_group = Glib::ustring(std::string(group_name));
  }
  int v = int_value(row, "value");
  Glib::ustring label = text(row, "label");
  // A row with value 0 and no label adds no choice but still opens its group, which may be stored
  // empty.
  if (v != 0 || !label.empty()) {
    current_labels.push_back(label);
    current_values.push_back(v);
  }
  return STATUS_OK;
}

const ChoiceList &DataDefs::group(const Glib::ustring &name) const {
  // Static, so the returned reference stays valid after the call.
  static const ChoiceList none;
  auto found = groups.find(name);
  return found == groups.end() ? none : found->second;
}
