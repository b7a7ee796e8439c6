// Speed of the survey document code on the paths a user waits for: the
// writer (run for every unsaved-changes check) and describing a folder of
// saved surveys (the start page lists every one). Beside them, in the same
// run, the floor they stand on: reading the same files and a bare libxml2
// parse of them, so the times compare as ratios on any machine.
// Usage: bench-survey-document DATA_DIR [benchmark options]
#include <benchmark/benchmark.h>
#include <giomm/init.h>
#include <glib/gstdio.h>
#include <glibmm/fileutils.h>
#include <libxml/parser.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app/my-app.h"
#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-info.h"
#include "core/app/survey-catalogue.h"
#include "core/survey/survey-writer.h"

namespace {

constexpr int SURVEY_FILES = 300;
constexpr int MARKED_SPECIES = 80;

std::string data_dir;
MyApp *app = nullptr;
std::string folder;
std::vector<std::string> paths;

// A survey as a diver leaves it: the first visible type of the first
// subregion, every condition set, the region's first species marked.
SurveyValues busy_survey(int serial) {
  SurveyValues v;
  v.member_id = std::to_string(1000 + serial);
  v.last_name = "Diver";
  v.subregion_code = app->region_info->subtype_ids_by_subregion.begin()->first.raw();
  const ChoiceList &types = app->region_info->subtype_choices(v.subregion_code);
  v.survey_subtype = types.values.empty() ? -1 : types.values[0];
  v.year = 2018;
  v.month = 1 + serial % 12;
  v.mday = 1 + serial % 28;
  v.dive_start = 9;
  v.zonecode = "331";
  v.surface_temp = "78";
  v.bottom_temp = "76";
  v.temp_units_label = "Fahrenheit";
  v.bottom_time = "45";
  v.visibility = v.avg_depth = v.max_depth = v.current = v.habitat = v.species_view = 1;
  const auto &region = app->region_info->fish_info(app->region_info->region_code(v.subregion_code));
  const int codes = static_cast<int>(app->abundance_choices->choices(v.survey_subtype).size());
  for (const SpeciesEntry &s : region.species) {
    if (s.id < 0 || s.invertebrate_type == 2) continue;
    if (static_cast<int>(v.species_abundance.size()) == MARKED_SPECIES) break;
    v.species_abundance[s.id] = codes > 1 ? 1 + s.id % (codes - 1) : 1;
  }
  return v;
}

void write_survey_files() {
  gchar *made = g_dir_make_tmp("marola-bench-XXXXXX", nullptr);
  folder = made;
  g_free(made);
  for (int i = 0; i < SURVEY_FILES; ++i) {
    std::string text;
    std::string error;
    if (build_survey_xml(*app, busy_survey(i), false, text, error) != STATUS_OK) {
      std::fprintf(stderr, "cannot write the sample survey: %s\n", error.c_str());
      std::exit(1);
    }
    paths.push_back(folder + "/" + std::to_string(i) + ".MAROLA-Survey");
    Glib::file_set_contents(paths.back(), text);
  }
}

void remove_survey_files() {
  for (const std::string &path : paths) g_remove(path.c_str());
  g_rmdir(folder.c_str());
}

void BM_BuildSurveyXml(benchmark::State &state) {
  const SurveyValues values = busy_survey(0);
  std::string text;
  std::string error;
  for (auto _ : state) {
    build_survey_xml(*app, values, false, text, error);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_DescribeFolder(benchmark::State &state) {
  std::size_t described = 0;
  for (auto _ : state) {
    for (const std::string &path : paths) described += !describe_survey_file(*app, path).empty();
  }
  state.counters["files"] = SURVEY_FILES;
  benchmark::DoNotOptimize(described);
}

void BM_ReferenceReadFiles(benchmark::State &state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string &path : paths) bytes += Glib::file_get_contents(path).size();
  }
  benchmark::DoNotOptimize(bytes);
}

void BM_ReferenceBareParse(benchmark::State &state) {
  std::size_t parsed = 0;
  for (auto _ : state) {
    for (const std::string &path : paths) {
      const std::string bytes = Glib::file_get_contents(path);
      xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET);
      parsed += doc != nullptr;
      xmlFreeDoc(doc);
    }
  }
  benchmark::DoNotOptimize(parsed);
}

BENCHMARK(BM_BuildSurveyXml);
BENCHMARK(BM_DescribeFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceReadFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  Gio::init();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [benchmark options]\n", argv[0]);
    return 2;
  }
  data_dir = argv[1];
  if (data_dir.back() != '/') data_dir += '/';
  app = new MyApp(Glib::RefPtr<Gio::Application>(), data_dir);
  if (app->load_data_set(data_dir) != STATUS_OK) return 1;
  write_survey_files();
  --argc;
  ++argv;
  argv[0] = argv[-1];
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  remove_survey_files();
  return 0;
}
