#pragma once

#include <glibmm/ustring.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/from-csv.h"
#include "core/base/i18n.h"
#include "core/data/id-table.h"

struct AbundanceChoice {
  int16_t response_id = -1;  // -1 for the "None" and "Oops" entries
  int16_t abun = 0;
  Glib::ustring label;
};

// One subtype's categories by abundance code; the codes no row names read as
// "Oops" entries.
using AbundanceChoiceList = IdTable<AbundanceChoice>;

// "abundance-choices.csv": per survey subtype, the abundance categories, entry
// 0 being "None" and entry k normally the category whose abun is k.
class AbundanceChoices : public FromCSV {
 public:
  explicit AbundanceChoices(const std::string &dir);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  // The list of a subtype; empty for one without choices.
  const AbundanceChoiceList &choices(int subtype_id) const;

  // by subtype id; a subtype without rows has an empty list
  IdTable<AbundanceChoiceList> choices_by_subtype{AbundanceChoiceList(oops())};

  static AbundanceChoice oops() { return {-1, 0, N_("Oops")}; }
};

// Beyond this many slots a list's gaps are not shown as menu items.
constexpr std::size_t MAX_MENU_SLOTS = 64;

// What a subtype's popup menu shows, in order: every slot, with "Oops" for a
// code no row names; but for a list whose codes run far beyond any real form
// (a damaged or hostile data set), its rows only, so that a few rows cannot
// make every window build millions of menu items.
std::vector<AbundanceChoice> menu_choices(const AbundanceChoiceList &list);
