// Speed of the CSV splitter and of loading a whole data set.
// Usage: bench-data-load DATA_DIR [benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <giomm/init.h>
#include <glibmm/fileutils.h>
#include <glibmm/init.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/csv-split.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/data-tables.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "data-bench-support.h"

namespace {

// Set once by main before the benchmarks run, and ends in a slash because csv_contents appends
// file names straight to it.
std::string data_dir;

// Every CSV file of the data set, read once into memory.
std::vector<std::string> csv_contents() {
  std::vector<std::string> files;
  Glib::Dir dir(data_dir);
  for (const std::string &name : dir)
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0)
      files.push_back(Glib::file_get_contents(data_dir + name));
  return files;
}

// Files are read before the timed loop, so disk access stays out of the figure.
void BM_SplitLines(benchmark::State &state) {
  std::vector<std::string> files = csv_contents();
  std::size_t bytes = 0;
  for (const std::string &f : files) bytes += f.size();
  std::vector<std::string_view> values;
  std::string scratch;
  for (auto _ : state) {
    std::size_t rows = 0;
    for (const std::string &f : files) {
      const char *p = f.data();
      const char *end = p + f.size();
      while (p < end) {
        // A last line without a newline still counts: for "a,b\nc" the first pass splits 3
        // characters and moves to offset 4, the second finds no newline, splits 1 and ends the
        // loop.
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', end - p));
        const char *line_end = nl ? nl : end;
        split_csv_line(p, line_end - p, values, scratch);
        // Adds up fields, not lines; the sum only gives DoNotOptimize a result that depends on the
        // splitting.
        rows += values.size();
        p = nl ? nl + 1 : end;
      }
    }
    benchmark::DoNotOptimize(rows);
  }
  // bytes covers one pass over the files, hence the multiplication by the iterations.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}


// Reading every file from disk, splitting it and building every table.
void BM_LoadDataSet(benchmark::State &state) {
  for (auto _ : state) {
    DataTables tables;
    int status;
    {
      // The inner scope puts stdout back before the status is checked.
      QuietStdout quiet;
      status = tables.load_data_set(data_dir);
    }
    if (status != STATUS_OK) {
      state.SkipWithError("the data set did not load");
      break;
    }
    // Each round starts with new tables, so the old ones are freed here, with the clock stopped.
    state.PauseTiming();
    free_tables(tables);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataSet)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // Takes the benchmark options it knows out of argv, so the check below expects just the program
  // name and DATA_DIR.
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [benchmark options]\n", argv[0]);
    return 2;
  }
  data_dir = argv[1];
  if (data_dir.back() != '/') data_dir += '/';
  std::setlocale(LC_ALL, "");  // collation as in the program
  Glib::init();
  Gio::init();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
