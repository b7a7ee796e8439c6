#pragma once

#include <glibmm/ustring.h>

#include <map>
#include <string>
#include <vector>

#include "core/data/choice-list.h"
#include "core/data/from-csv.h"
#include "core/data/id-table.h"

// The habitat id at each position of a region's list.
struct HabitatPositions : IdTable<int> {
  HabitatPositions() : IdTable<int>(-1) {}
};

// "habitat.csv" with the habitats of each region from "habitatregion.csv".
class HabitatInfo : public FromCSV {
 public:
  class HabitatRegionInfo;

  // Reads "habitatregion.csv" first; when that fails, "habitat.csv" is not read.
  explicit HabitatInfo(const std::string &dir);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  IdTable<Glib::ustring> habitat_names;         // by habitat id
  IdTable<Glib::ustring> habitat_descriptions;  // by habitat id
  // region code -> habitat id at each position; -1 where no row fills it
  std::map<Glib::ustring, HabitatPositions> habitats_by_region;
  // region code -> names of its habitats, each carrying its position
  std::map<Glib::ustring, ChoiceList> habitat_choices_by_region;

 private:
  Glib::ustring habitat_label(const Glib::ustring &region, int habitat) const;
};

// "habitatregion.csv": which habitat sits at which position of a region.
class HabitatInfo::HabitatRegionInfo : public FromCSV {
 public:
  explicit HabitatRegionInfo(const std::string &dir);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  std::map<Glib::ustring, HabitatPositions> habitats_by_region;
};
