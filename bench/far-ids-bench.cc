// Loading a data set in which every id-indexed table also names one very
// large id, beside loading the same set without those rows: time per load,
// and the peak memory of a process that loads it once.
// Usage: bench-far-ids DATA_DIR [benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <giomm/init.h>
#include <glib.h>
#include <glibmm/init.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-defs.h"
#include "core/data/data-file-info.h"
#include "core/data/data-params.h"
#include "core/data/data-tables.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "tests/support/peak-memory.h"
#include "data-bench-support.h"

namespace fs = std::filesystem;

namespace {

const std::string FAR = "999999";  // the largest id a table takes
std::string sets[2];              // without and with the far ids

// The first data row's value in column `column` of a table.
std::string first_value(const fs::path &file, int column) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::size_t start = 0;
  for (int i = 0; i < column; ++i) start = line.find(',', start) + 1;
  return line.substr(start, line.find(',', start) - start);
}

void append(const fs::path &file, const std::string &row) { std::ofstream(file, std::ios::app) << row; }

// A copy of `from` whose every id-indexed table names one far id.
void add_far_ids(const fs::path &dir) {
  const std::string region = first_value(dir / "region-info.csv", 0);
  const std::string subregion = first_value(dir / "region-info.csv", 1);
  for (const auto &entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.size() > 17 && name.compare(name.size() - 17, 17, "-species-info.csv") == 0) {
      // The species file may have a Spanish column: one more empty value then.
      std::ifstream in(entry.path());
      std::string headings;
      std::getline(in, headings);
      const bool spanish = headings.find("spanishname") != std::string::npos;
      append(entry.path(), FAR + ",Far species,Far fish,1,0,0" + (spanish ? "," : "") + "\n");
    }
  }
  append(dir / "region-info.csv",
         region + "," + subregion + ",Far region,Far subregion," + FAR + ",Far survey,1,1,0,1,1\n");
  append(dir / "habitat.csv", FAR + ",Far habitat,Far away\n");
  append(dir / "habitatregion.csv", region + "," + FAR + ",1\n");
  append(dir / "abundance-choices.csv", "1," + FAR + ",Far,32767\n");
  append(dir / "species-views.csv", FAR + ",1,1\n");
  append(dir / "species-view-definitions.csv", FAR + "," + subregion + ",Far view,0\n");
}


int load(const std::string &dir, DataTables &tables) {
  QuietStdout quiet;
  return tables.load_data_set(dir);
}

// Arg 0: the set as it is; arg 1: the same with a far id in every table.
void BM_Load(benchmark::State &state) {
  const std::string &dir = sets[state.range(0)];
  const long peak = peak_kib_of([&dir] {
    DataTables tables;
    if (load(dir, tables) != STATUS_OK) _exit(2);
  });
  if (peak < 0) {
    state.SkipWithError("the data set did not load");
    return;
  }
  for (auto _ : state) {
    DataTables tables;
    if (load(dir, tables) != STATUS_OK) {
      state.SkipWithError("the data set did not load");
      break;
    }
    state.PauseTiming();
    free_tables(tables);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.SetLabel(state.range(0) ? "far ids" : "plain");
}

}  // namespace

BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [benchmark options]\n", argv[0]);
    return 2;
  }
  std::setlocale(LC_ALL, "");  // collation as in the program
  Glib::init();
  Gio::init();
  std::string pattern = std::string(g_get_tmp_dir()) + "/marola-far-ids-XXXXXX";
  const fs::path root = g_mkdtemp(&pattern[0]);
  for (int i = 0; i < 2; ++i) {
    const fs::path dir = root / (i ? "far" : "plain");
    fs::copy(argv[1], dir, fs::copy_options::recursive);
    if (i) add_far_ids(dir);
    sets[i] = dir.string() + "/";
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(root);
  return 0;
}
