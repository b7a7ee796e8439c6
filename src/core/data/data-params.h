#pragma once

#include <glibmm/ustring.h>

#include <map>
#include <string>

#include "core/data/from-csv.h"

// "data-parameters.csv": named integer limits used by validation.
class DataParams : public FromCSV {
 public:
  explicit DataParams(const std::string &dir);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  // A parameter the file does not define reads as 0.
  int param(const Glib::ustring &name) const;

  std::map<Glib::ustring, int> params;
};
