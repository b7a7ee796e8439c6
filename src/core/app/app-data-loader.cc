#include "core/app/app-data-loader.h"

#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"

bool AppDataLoader::check(const std::string &dir) {
  DataTables scratch;
  bool loaded = scratch.load_data_set(dir) == STATUS_OK;
  // Nothing refers to these tables, so unlike the ones in use they can go.
  delete scratch.data_file_info;
  delete scratch.data_defs;
  delete scratch.data_params;
  delete scratch.region_info;
  delete scratch.habitat_info;
  delete scratch.species_views;
  delete scratch.abundance_choices;
  return loaded;
}

int AppDataLoader::reload() {
  DataTables in_use = app_;
  int status = app_.load_data_files();
  // A failed load may have replaced some tables; the old ones are all still alive.
  if (status != STATUS_OK) static_cast<DataTables &>(app_) = in_use;
  return status;
}

std::string AppDataLoader::in_use_timestamp() {
  return app_.data_file_info ? app_.data_file_info->timestamp : "";
}

int install_data_update(MyApp &app, HttpClient &client, const std::string &archive_url) {
  AppDataLoader loader(app);
  return download_and_install(client, archive_url, app.get_local_data_dir(), app.support_email,
                              loader);
}
