// The species pages on a region of 5,000 species, with real widgets under an
// X server: a full rebuild of both species stores, and one keystroke in the
// unlisted page's search, and one abundance choice. Each time is also given in 60 Hz frames (16.7
// ms), the budget a keystroke must stay well inside.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <memory>
#include <string>

#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/window/survey-window.h"
#include "window-bench-support.h"

namespace {

using namespace bench;

struct Setup : WindowBench {
  std::unique_ptr<SurveyWindow> window;
};

// One window on the first subregion with its fish and invertebrate type, a
// few species marked so that the marked families open on every rebuild.
Setup &setup() {
  static Setup s;
  if (s.window) return s;
  start_app(s, "org.marola.species_bench", "build/bench/synthetic-5000");
  s.window.reset(create_survey_window(*s.data));
  s.window->show();
  first_subregion(*s.window);
  for (int id = 1; id < 400; id += 40) {
    s.window->abundance_target_species = id;
    s.window->abun_menu(1);
  }
  settle();
  return s;
}

// Per iteration: the manual time, and its sum in frames for the average.
void report_frames(benchmark::State &state, double seconds, double &total) {
  state.SetIterationTime(seconds);
  total += seconds / FRAME_SECONDS;
}

void frames_counter(benchmark::State &state, double total) {
  state.counters["frames"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

// Both stores cleared and refilled, the listed tree's columns back, shown.
void BM_RebuildSpeciesLists(benchmark::State &state) {
  Setup &s = setup();
  s.window->go_to_page(s.window->listed_page->page_number);
  settle();
  double frames = 0;
  for (auto _ : state) {
    report_frames(state, timed([&] {
                    s.window->listed_page->rebuild_species_lists();
                    if (state.range(0)) settle();
                  }),
                  frames);
  }
  frames_counter(state, frames);
  state.counters["species"] = static_cast<double>(s.window->unlisted_store->children().size());
}

// One letter typed into the search: "blu" becomes "blue" (and back).
void BM_SearchKeystroke(benchmark::State &state) {
  Setup &s = setup();
  UnlistedPanel *page = s.window->unlisted_page;
  s.window->go_to_page(page->page_number);
  page->species_search->set_text("blu");
  settle();
  bool longer = true;
  double frames = 0;
  for (auto _ : state) {
    report_frames(state, timed([&] {
                    page->species_search->set_text(longer ? "blue" : "blu");
                    if (state.range(0)) settle();
                  }),
                  frames);
    longer = !longer;
  }
  frames_counter(state, frames);
  state.counters["found"] = page->search.found_count;
}

// The first letter of a search, which finds the most species.
void BM_SearchFirstLetter(benchmark::State &state) {
  Setup &s = setup();
  UnlistedPanel *page = s.window->unlisted_page;
  s.window->go_to_page(page->page_number);
  double frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page->species_search->set_text("");
    settle();
    state.ResumeTiming();
    report_frames(state, timed([&] {
                    page->species_search->set_text("b");
                    if (state.range(0)) settle();
                  }),
                  frames);
  }
  frames_counter(state, frames);
  state.counters["found"] = page->search.found_count;
}

// One abundance chosen from the popup on the unlisted page, with a search showing.
void BM_AbundanceChoice(benchmark::State &state) {
  Setup &s = setup();
  UnlistedPanel *page = s.window->unlisted_page;
  s.window->go_to_page(page->page_number);
  page->species_search->set_text("blue");
  settle();
  s.window->abundance_target_species = 4999;
  double frames = 0;
  int code = 1;
  for (auto _ : state) {
    report_frames(state, timed([&] {
                    s.window->abun_menu(code);
                    if (state.range(0)) settle();
                  }),
                  frames);
    code = 3 - code;
  }
  frames_counter(state, frames);
}

// Arg 0: the handler alone; 1: also the main loop's layout and drawing after it.
BENCHMARK(BM_RebuildSpeciesLists)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AbundanceChoice)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchFirstLetter)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
