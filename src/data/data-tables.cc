#include "data/data-tables.h"

#include "app/status.h"
#include "data/abundance-choices.h"
#include "data/data-defs.h"
#include "data/data-file-info.h"
#include "data/data-params.h"
#include "data/habitat-info.h"
#include "data/region-info.h"
#include "data/species-views.h"

// Each table is stored before it is checked, so that a failed load leaves what
// it read for inspection; the caller ends the program in that case.
int DataTables::load_data_set(const std::string &dir) {
  data_file_info = new DataFileInfo(dir);
  if (!data_file_info->valid) return STATUS_ERROR;
  data_defs = new DataDefs(dir);
  if (!data_defs->is_loaded()) return STATUS_ERROR;
  data_params = new DataParams(dir);
  if (!data_params->is_loaded()) return STATUS_ERROR;
  region_info = new RegionInfo(dir);
  if (!region_info->is_loaded()) return STATUS_ERROR;
  habitat_info = new HabitatInfo(dir);
  if (!habitat_info->is_loaded()) return STATUS_ERROR;
  abundance_choices = new AbundanceChoices(dir);
  if (!abundance_choices->is_loaded()) return STATUS_ERROR;
  SpeciesViewInfo view_info(dir, region_info);
  if (!view_info.is_loaded()) return STATUS_ERROR;
  species_views = new SpeciesViews(dir);
  if (!species_views->is_loaded()) return STATUS_ERROR;
  species_views->view_subregions = std::move(view_info.subregion_of_view);
  return STATUS_OK;
}
