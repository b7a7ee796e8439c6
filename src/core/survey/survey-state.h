#pragma once

#include <map>
#include <string>
#include <vector>

#include <glibmm/ustring.h>

class RegionFishInfo;
struct SubregionViews;
struct SurveySubtype;
struct AbundanceChoice;
template <typename T>
class IdTable;
using AbundanceChoiceList = IdTable<AbundanceChoice>;

// The survey being entered in one window.  References point into the data
// set's tables, which live for the whole run, so they are never owned here.
struct SurveyState {
  Glib::ustring region_code;
  Glib::ustring subregion_code;
  const RegionFishInfo *region_fish = nullptr;
  const SubregionViews *subregion_views = nullptr;
  const SurveySubtype *survey_type = nullptr;
  const AbundanceChoiceList *subtype_choices = nullptr;
  int active_view_id = -1;

  std::string file_path;
  std::string file_etag;
  std::string document_text;
  std::string saved_text;
  std::string saved_text_no_member;

  bool has_fish = false;
  bool has_inverts = false;
  bool show_common_name = false;
  bool show_scientific_name = false;
  bool show_spanish_name = false;
  bool is_valid = false;
  bool is_uploaded = false;

  // species id -> abundance code; code 0 counts as not marked
  std::map<int, int> species_abundance;
};
