#include "core/data/data-tables.h"

#include <future>
#include <memory>
#include <system_error>

#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/habitat-info.h"
#include "core/data/message-log.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"

namespace {

// The views file is the largest table and needs no other, so it is read on a
// thread of its own alongside the rest. The reading is kept only when it
// loaded and had no error to show, and what it printed is printed in its
// turn; any other is read again in its turn.
class EarlyViews {
 public:
  explicit EarlyViews(const std::string &dir) {
    try {
      reading = std::async(std::launch::async, [dir] {
        auto early = std::make_unique<Early>();
        MessageLog::Capture capture(early->log);
        early->views.reset(new SpeciesViews(dir, SpeciesViews::Quietly()));
        return early;
      });
    } catch (const std::system_error &) {
      // No thread to be had: the views are read in their turn.
    }
  }
  // The early reading if it can stand for reading the views now, else null.
  SpeciesViews *take_if_clean() {
    if (!reading.valid()) return nullptr;
    std::unique_ptr<Early> early = reading.get();
    if (!early->views->read_without_a_word()) return nullptr;
    early->log.print();
    return early->views.release();
  }

 private:
  struct Early {
    std::unique_ptr<SpeciesViews> views;
    MessageLog log;
  };
  std::future<std::unique_ptr<Early>> reading;
};

}  // namespace

// Each table is stored before it is checked, so that a failed load leaves what
// it read for inspection; the caller ends the program in that case.
int DataTables::load_data_set(const std::string &dir) {
  EarlyViews early_views(dir);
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
  species_views = early_views.take_if_clean();
  if (!species_views) species_views = new SpeciesViews(dir);
  if (!species_views->is_loaded()) return STATUS_ERROR;
  species_views->view_subregions = std::move(view_info.subregion_of_view);
  return STATUS_OK;
}
