// Starting the survey window and the location page's cascade, with real
// widgets under an X server.  Window creation is measured beside a bare
// window built from the same layout file (the toolkit's own share of the
// cost); every time is also given in 60 Hz frames (16.7 ms).
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include "gui/base/drop-down-box.h"
#include "gui/pages/survey-panel1.h"
#include "gui/window/survey-window.h"
#include "window-bench-support.h"

namespace {

using namespace bench;

using Setup = WindowBench;

Setup &setup() {
  static Setup s;
  if (s.data)
    return s;
  start_app(s, "org.marola.window_bench", "data-files");
  return s;
}

// Manual time per iteration, with the average in frames beside it.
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

// Reference: the layout file loaded and its window shown, nothing more.
void BM_BareLayoutWindow(benchmark::State &state) {
  setup();
  measure(state, [] {
    auto builder = Gtk::Builder::create_from_file("resources/survey-ui.glade");
    Gtk::Window *window = nullptr;
    builder->get_widget("survey_window", window);
    window->show();
    settle();
    delete window;
  });
}
BENCHMARK(BM_BareLayoutWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the user waits for at start-up once the data set is loaded.
void BM_CreateSurveyWindow(benchmark::State &state) {
  Setup &s = setup();
  measure(state, [&s] {
    std::unique_ptr<SurveyWindow> window(create_survey_window(*s.data));
    window->show();
    settle();
  });
}
BENCHMARK(BM_CreateSurveyWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// Choosing another location: the whole cascade of every page, zone tree included.
void BM_ChangeLocation(benchmark::State &state) {
  Setup &s = setup();
  std::unique_ptr<SurveyWindow> window(create_survey_window(*s.data));
  window->show();
  window->go_to_page(window->location_page->page_number);
  settle();
  DropDownBox *places = window->location_page->subregion_box;
  if (places->items.size() < 2) {
    state.SkipWithError("the data set needs two subregions");
    return;
  }
  int next = 0;
  measure(state, [&] {
    places->set_active(next);
    settle();
    next = 1 - next;
  });
}
BENCHMARK(BM_ChangeLocation)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keystroke in the zone search of the first location.
void BM_ZoneSearchKeystroke(benchmark::State &state) {
  Setup &s = setup();
  std::unique_ptr<SurveyWindow> window(create_survey_window(*s.data));
  window->show();
  window->go_to_page(window->location_page->page_number);
  window->location_page->subregion_box->set_active(0);
  settle();
  Gtk::Entry *search = window->location_page->zone_search_entry;
  const char *const texts[] = {"a", "an", "a", ""};
  size_t at = 0;
  measure(state, [&] {
    search->set_text(texts[at++ % 4]);
    settle();
  });
}
BENCHMARK(BM_ZoneSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
