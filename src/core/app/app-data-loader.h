#pragma once

#include <string>

#include "core/app/my-app.h"
#include "core/net/data-install.h"

// Checks and reloads data sets with the program's own loader.
class AppDataLoader : public DataSetLoader {
 public:
  explicit AppDataLoader(MyApp &app) : app_(app) {}
  bool check(const std::string &dir) override;
  int reload() override;
  std::string in_use_timestamp() override;

 private:
  MyApp &app_;
};

// Downloads the data archive at `archive_url` and installs it in the local
// data folder of `app`, which then uses it; see download_and_install.
int install_data_update(MyApp &app, HttpClient &client, const std::string &archive_url);
