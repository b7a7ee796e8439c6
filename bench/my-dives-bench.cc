// "My Dives" opened on 1,000 saved surveys of 30 species each, end to end:
// from the click on the start page's button until the view is drawn. Beside
// it, the start page's own listing of the same folders, drawn: the anchor.
// The second opening after one more save reads one file.
#include <benchmark/benchmark.h>
#include <glibmm/fileutils.h>
#include <gtkmm.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/data/region-info.h"
#include "core/survey/survey-writer.h"
#include "gui/pages/my-dives-view.h"
#include "gui/pages/start-panel.h"
#include "gui/window/survey-window.h"
#include "window-bench-support.h"

namespace {

using namespace bench;

constexpr int SURVEYS = 1000;
constexpr int SPECIES_PER_SURVEY = 30;

struct Setup : WindowBench {
  std::unique_ptr<SurveyWindow> window;
  std::vector<std::string> paths;
  SurveyValues last;
};

// A survey type of the first subregion that records abundance.
bool first_abundance_type(MyApp &app, std::string &subregion, int &type) {
  for (const auto &[code, ids] : app.region_info->subtype_ids_by_subregion)
    for (int id : ids)
      if (app.region_info->subtype(id).has_abundance && app.region_info->subtype(id).visible) {
        subregion = code.raw();
        type = id;
        return true;
      }
  return false;
}

std::string write_survey(MyApp &app, const SurveyValues &values, const std::string &path) {
  std::string text, error;
  build_survey_xml(app, values, false, text, error);
  Glib::file_set_contents(path, text);
  return path;
}

// Surveys over the last two years, in the three state folders.
void write_surveys(Setup &s) {
  std::string subregion;
  int type = 0;
  if (!first_abundance_type(*s.data, subregion, type)) return;
  const RegionFishInfo &fish =
      s.data->region_info->fish_info(s.data->region_info->region_code(subregion));
  std::vector<int> ids;
  for (const SpeciesEntry &species : fish.species)
    if (species.id >= 0 && species.invertebrate_type == 0) ids.push_back(species.id);
  GDateTime *now = g_date_time_new_now_local();
  const int this_month = g_date_time_get_year(now) * 12 + g_date_time_get_month(now) - 1;
  g_date_time_unref(now);
  const MyApp::WhichDir folders[] = {MyApp::IN_PROGRESS, MyApp::READY_TO_UPLOAD, MyApp::UPLOADED};
  for (int i = 0; i < SURVEYS; ++i) {
    SurveyValues values;
    values.member_id = "10482";
    values.last_name = "Okafor";
    values.subregion_code = subregion;
    values.survey_subtype = type;
    const int month = this_month - i % 24;
    values.year = month / 12;
    values.month = month % 12 + 1;
    values.mday = 1 + i % 28;
    values.dive_start = 1 + i % 5;
    for (int k = 0; k < SPECIES_PER_SURVEY && !ids.empty(); ++k)
      values.species_abundance[ids[(i * 7 + k * 13) % ids.size()]] = 1 + k % 2;
    const std::string folder = s.data->survey_dir(folders[i % 3]);
    s.paths.push_back(
        write_survey(*s.data, values, folder + "/s" + std::to_string(i) + ".MAROLA-Survey"));
    s.last = values;
  }
}

Setup &setup() {
  static Setup s;
  if (s.data) return s;
  start_app(s, "org.marola.my_dives_bench", "data-files");
  write_surveys(s);
  s.window.reset(create_survey_window(*s.data));
  s.window->show();
  settle();
  return s;
}

template <class F>
void measure(benchmark::State &state, F &&work) {
  double frames = 0;
  for (auto _ : state) {
    double seconds = timed(work);
    state.SetIterationTime(seconds);
    frames += seconds / FRAME_SECONDS;
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

void open_my_dives(Setup &s) {
  s.window->start_page->my_dives_button->clicked();
  settle();
  draw_all(*s.window->my_dives_view);
}

// The anchor: the start page lists the same folders and is drawn.
void BM_StartPageListing(benchmark::State &state) {
  Setup &s = setup();
  if (s.paths.size() != SURVEYS) state.SkipWithError("no surveys were written");
  measure(state, [&s] {
    s.window->start_page->refresh_survey_list();
    draw_all(*s.window);
  });
}
BENCHMARK(BM_StartPageListing)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first opening of a run: every survey is read.
void BM_OpenMyDives(benchmark::State &state) {
  Setup &s = setup();
  for (auto _ : state) {
    s.window->my_dives_view.reset();
    s.data->survey_records = SurveyRecordCache();
    settle();
    const double seconds = timed([&s] { open_my_dives(s); });
    state.SetIterationTime(seconds);
    if (s.data->survey_records.files_read() != SURVEYS) state.SkipWithError("not every survey read");
  }
  state.counters["species"] = static_cast<double>(s.window->my_dives_view->records.life_list.size());
}
BENCHMARK(BM_OpenMyDives)->UseManualTime()->Unit(benchmark::kMillisecond);

// Closed, one more survey saved, opened again: one file is read.
void BM_OpenMyDivesAfterOneSave(benchmark::State &state) {
  Setup &s = setup();
  open_my_dives(s);
  int round = 0;
  for (auto _ : state) {
    s.window->my_dives_view->hide();
    SurveyValues values = s.last;
    values.mday = 1 + round++ % 28;
    write_survey(*s.data, values, s.paths.back());
    settle();
    const double seconds = timed([&s] { open_my_dives(s); });
    state.SetIterationTime(seconds);
    if (s.data->survey_records.files_read() != 1) state.SkipWithError("more than one file read");
  }
}
BENCHMARK(BM_OpenMyDivesAfterOneSave)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  setup().window.reset();
  return 0;
}
