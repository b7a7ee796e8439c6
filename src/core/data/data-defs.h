#pragma once

#include <glibmm/ustring.h>

#include <map>
#include <string>
#include <vector>

#include "core/data/choice-list.h"
#include "core/data/from-csv.h"

// "data-definitions.csv": named lists of value/label pairs for drop-downs.
// A group is a run of consecutive rows; a later run replaces an earlier one.
class DataDefs : public FromCSV {
 public:
  explicit DataDefs(const std::string &dir);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  // An undefined group gives an empty list.
  const ChoiceList &group(const Glib::ustring &name) const;

  std::map<Glib::ustring, ChoiceList> groups;
  Glib::ustring current_group;
  std::vector<Glib::ustring> current_labels;
  std::vector<int> current_values;
};
