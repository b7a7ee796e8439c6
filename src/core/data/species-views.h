#pragma once

#include <glibmm/ustring.h>

#include <string>
#include <utility>
#include <vector>

#include "core/data/choice-list.h"
#include "core/data/from-csv.h"
#include "core/data/id-set.h"
#include "core/data/id-table.h"

class RegionInfo;

// The views of one subregion.
struct SubregionViews {
  std::vector<std::pair<int, Glib::ustring>> views;  // (view id, name), file order
  ChoiceList view_choices;                           // the same, for the drop-down
  int default_view = -1;                             // -1: none marked default
};

// "species-view-definitions.csv": names each view and ties it to a subregion;
// records the views into the region table. Lives only while loading.
class SpeciesViewInfo : public FromCSV {
 public:
  SpeciesViewInfo(const std::string &dir, RegionInfo *region_info);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  IdTable<std::string> subregion_of_view;  // by view id
  RegionInfo *region_info;                     // not owned
};

// "species-views.csv": the species of each view, each with the family it is
// shown under.
class SpeciesViews : public FromCSV {
 public:
  explicit SpeciesViews(const std::string &dir);
  // Reads quietly (see FromCSV): usable when loaded with no error to show.
  struct Quietly {};
  SpeciesViews(const std::string &dir, Quietly);
  bool read_without_a_word() const { return loaded && !noticed; }
  int read_csv(const std::string &path) override;
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  // Empty results for a view id without a slot.
  const std::vector<std::pair<int, std::string>> &rows_of(int view_id) const;
  bool is_member(int view_id, int species_id) const;
  std::string subregion_of(int view_id) const;

  IdTable<std::vector<std::pair<int, std::string>>> view_rows;  // by view id
  IdTable<std::string> view_subregions;                         // by view id
  IdTable<IdSet> view_members;                                  // by view id

 private:
  // The rows of one view mostly come together; gathered here, each view's
  // list is then allocated once at its size instead of growing row by row.
  void end_run();
  std::vector<std::pair<int, std::string>> run;
  int run_view = -1;
  // The member set of the last view a row named; a slot for it exists in both lists.
  IdSet *last_members = nullptr;
  int last_member_view = -1;
  int view_column = -1;
  int species_column = -1;
  int family_column = -1;
};
