#pragma once

#include <glibmm/ustring.h>

#include <map>
#include <string>
#include <vector>

#include "core/data/choice-list.h"
#include "core/data/from-csv.h"
#include "core/data/id-table.h"
#include "core/data/region-fish-info.h"
#include "core/data/species-views.h"

// One survey type offered in one subregion of one region.
struct SurveySubtype {
  std::string region_code;
  std::string subregion_code;
  std::string region_name;
  std::string subregion_name;
  std::string name;
  int id = 0;
  bool has_abundance = false;
  bool has_fish = false;
  bool has_inverts = false;
  bool can_have_inverts = false;
  bool visible = false;
};

// "region-info.csv": regions, subregions and survey types. Finishing it loads
// the fish lists of every region it names.
class RegionInfo : public FromCSV {
 public:
  explicit RegionInfo(const std::string &dir);
  int handle_headings(const CsvRow &row) override;
  int handle_row(const CsvRow &row) override;

  // Lookups that give an empty result for an unknown key.
  const SurveySubtype &subtype(int id) const;
  Glib::ustring subregion_name(const Glib::ustring &subregion_code) const;
  Glib::ustring subregion_code(const Glib::ustring &subregion_name) const;
  Glib::ustring region_code(const Glib::ustring &subregion_code) const;
  const ChoiceList &subtype_choices(const Glib::ustring &subregion_code) const;
  const std::map<int, Glib::ustring> &hidden_subtypes(const Glib::ustring &subregion_code) const;
  const RegionFishInfo &fish_info(const Glib::ustring &region_code) const;
  const SubregionViews &subregion_views(const Glib::ustring &subregion_code) const;

  IdTable<SurveySubtype> subtypes;  // by id; gaps hold empty records
  std::map<Glib::ustring, Glib::ustring> subregion_code_by_name;
  std::map<Glib::ustring, Glib::ustring> subregion_name_by_code;
  std::map<Glib::ustring, Glib::ustring> region_code_by_subregion;
  std::map<Glib::ustring, std::vector<int>> subtype_ids_by_subregion;  // file order
  std::map<Glib::ustring, ChoiceList> subtype_choices_by_subregion;    // visible ones
  std::map<Glib::ustring, std::map<int, Glib::ustring>> hidden_subtypes_by_subregion;
  std::map<Glib::ustring, RegionFishInfo> fish_info_by_region;
  std::map<Glib::ustring, SubregionViews> views_by_subregion;  // filled by SpeciesViewInfo
  ChoiceList subregion_choices;  // subregions with a visible subtype; values all 0
  std::string data_dir;

 private:
  class EarlyLists;
  int finish_subregion(const Glib::ustring &code, const std::vector<int> &ids,
                       ChoiceList &subregions, EarlyLists &early);
};
