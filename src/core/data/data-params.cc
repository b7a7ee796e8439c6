/*
 * Maps each parameter name to its integer; the empty end row adds nothing.
 */
#include "core/data/data-params.h"

#include "core/base/status.h"

namespace {
const char *const REQUIRED[] = {"parameter", "value", nullptr};
}

DataParams::DataParams(const std::string &dir) {
  loaded = read_csv(dir + "data-parameters.csv") == STATUS_OK;
}

int DataParams::handle_headings(const CsvRow &row) { return map_headings(row, REQUIRED); }

int DataParams::handle_row(const CsvRow &row) {
  // A repeated name keeps its last value, and a value without leading digits is stored as 0.
  if (!row.empty()) params[text(row, "parameter")] = int_value(row, "value");
  return STATUS_OK;
}

int DataParams::param(const Glib::ustring &name) const {
  auto found = params.find(name);
  return found == params.end() ? 0 : found->second;
}
