#pragma once

#include <glibmm/ustring.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/from-csv.h"

struct AbundanceChoice {
  int16_t response_id = -1;  // -1 for the "None" and "Oops" entries
  int16_t abun = 0;
  Glib::ustring label;
};

// "abundance-choices.csv": per survey subtype, the abundance categories, entry
// 0 being "None" and entry k normally the category whose abun is k.
class AbundanceChoices : public FromCSV {
 public:
  explicit AbundanceChoices(const std::string &dir);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  // The list of a subtype; empty for one without choices.
  const std::vector<AbundanceChoice> &choices(int subtype_id) const;

  std::vector<std::vector<AbundanceChoice>> choices_by_subtype;
};
