#pragma once

#include <string>

class DataFileInfo;
class DataDefs;
class DataParams;
class RegionInfo;
class HabitatInfo;
class SpeciesViews;
class AbundanceChoices;

// The tables of one loaded data set. Once loaded they are read-only and never
// freed: after a data update, pages may still hold references into old tables.
struct DataTables {
  DataFileInfo *data_file_info = nullptr;
  DataDefs *data_defs = nullptr;
  DataParams *data_params = nullptr;
  RegionInfo *region_info = nullptr;
  HabitatInfo *habitat_info = nullptr;
  SpeciesViews *species_views = nullptr;
  AbundanceChoices *abundance_choices = nullptr;

  // Loads every table of `dir` (ending in "/") in order, replacing the members;
  // STATUS_OK, or STATUS_ERROR at the first table that fails (the members set
  // so far keep their new objects).
  int load_data_set(const std::string &dir);
};
