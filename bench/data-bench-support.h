#pragma once
// What the data-set benchmarks share: quiet loading and freeing the tables
// between rounds (the program itself never frees them).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/data/abundance-choices.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/data-tables.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"

// The loader's messages would drown the results; they go nowhere meanwhile.
class QuietStdout {
 public:
  QuietStdout() : saved(dup(1)) {
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  QuietStdout(const QuietStdout &) = delete;
  QuietStdout &operator=(const QuietStdout &) = delete;

 private:
  int saved;
};

inline void free_tables(DataTables &t) {
  delete t.data_file_info;
  delete t.data_defs;
  delete t.data_params;
  delete t.region_info;
  delete t.habitat_info;
  delete t.species_views;
  delete t.abundance_choices;
  t = DataTables();
}
