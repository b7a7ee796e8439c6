// What autosave costs, with real widgets under an X server, on a region of
// 5,000 species with 100 of them marked: two windows on the same data in the
// same run, one keeping recovery copies and one with autosave turned off.
//
//   BM_SearchKeystroke/autosave:N/settle:M  one letter typed into the
//       unlisted page's species search ("blu" <-> "blue")
//   BM_ConditionKeystroke/autosave:N/settle:M  one character typed into the
//       surface temperature, a change that does go into the copy
//   BM_PlainEntryKeystroke/settle:M  the anchor: a bare window with one entry
//   BM_WriteCopy  one copy written, as after a pause or a page switch: the
//       document generated and compared, then written, synced and renamed
//   BM_LongestStallAtACopy  a change, then the main loop run until the pause
//       has written its copy: the longest single turn of the loop, what a key
//       pressed at that moment waits for
//
// settle:0 is the handler alone, settle:1 adds the layout and drawing that
// follow it. A keystroke only notes the time; the copy itself is written
// after a pause (or once per ten seconds of typing without one), which is
// what BM_WriteCopy measures.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "gui/pages/unlisted-panel.h"
#include "gui/pages/survey-panel2.h"
#include "core/survey/recovery.h"
#include "gui/window/survey-window.h"
#include "window-bench-support.h"

namespace {

using namespace bench;

struct Setup : WindowBench {
  std::unique_ptr<SurveyWindow> plain;  // autosave off
  std::unique_ptr<SurveyWindow> kept;   // autosave on
  std::unique_ptr<Gtk::Window> bare;
  Gtk::Entry *bare_entry = nullptr;
};

std::unique_ptr<SurveyWindow> marked_window(MyApp &data, bool autosave) {
  if (autosave)
    unsetenv("MAROLA_AUTOSAVE");
  else
    setenv("MAROLA_AUTOSAVE", "off", 1);
  std::unique_ptr<SurveyWindow> window(create_survey_window(data));
  unsetenv("MAROLA_AUTOSAVE");
  window->show();
  first_subregion(*window);
  for (int id = 1; id <= 5000; id += 50) {
    window->abundance_target_species = id;
    window->abun_menu(1);
  }
  window->go_to_page(window->unlisted_page->page_number);
  window->unlisted_page->species_search->set_text("blu");
  settle();
  window->write_recovery_copy();
  return window;
}

Setup &setup() {
  static Setup s;
  if (s.kept) return s;
  start_app(s, "org.marola.autosave_bench", "build/bench/synthetic-5000");
  s.plain = marked_window(*s.data, false);
  s.kept = marked_window(*s.data, true);
  s.bare = std::make_unique<Gtk::Window>();
  s.bare_entry = Gtk::make_managed<Gtk::Entry>();
  s.bare->add(*s.bare_entry);
  s.bare->show_all();
  settle();
  return s;
}

SurveyWindow &window_for(benchmark::State &state) {
  Setup &s = setup();
  return state.range(0) ? *s.kept : *s.plain;
}

// Two texts typed in turn, as one keystroke each.
void type_in_turn(benchmark::State &state, Gtk::Entry *entry, const char *shorter,
                  const char *longer, bool with_drawing) {
  bool grow = true;
  for (auto _ : state) {
    state.SetIterationTime(timed([&] {
      entry->set_text(grow ? longer : shorter);
      if (with_drawing) settle();
    }));
    grow = !grow;
  }
}

void BM_SearchKeystroke(benchmark::State &state) {
  SurveyWindow &w = window_for(state);
  w.go_to_page(w.unlisted_page->page_number);
  settle();
  type_in_turn(state, w.unlisted_page->species_search, "blu", "blue", state.range(1));
  state.counters["marked"] = static_cast<double>(w.survey.species_abundance.size());
}

void BM_ConditionKeystroke(benchmark::State &state) {
  SurveyWindow &w = window_for(state);
  w.go_to_page(w.conditions_page->page_number);
  settle();
  type_in_turn(state, w.conditions_page->surface_temp_entry, "6", "60", state.range(1));
}

void BM_PlainEntryKeystroke(benchmark::State &state) {
  Setup &s = setup();
  type_in_turn(state, s.bare_entry, "blu", "blue", state.range(0));
}

void BM_WriteCopy(benchmark::State &state) {
  SurveyWindow &w = *setup().kept;
  Gtk::Entry *entry = w.conditions_page->bottom_temp_entry;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    entry->set_text(std::to_string(50 + (n++ % 20)));
    state.ResumeTiming();
    w.write_recovery_copy();
  }
}

std::string kept_copy() {
  const std::string folder = recovery_folder();
  GDir *dir = g_dir_open(folder.c_str(), 0, nullptr);
  std::string text;
  while (const char *name = dir ? g_dir_read_name(dir) : nullptr) {
    const std::string file = name;
    if (file.size() > 9 && file.compare(file.size() - 9, 9, ".recovery") == 0) {
      std::ifstream in(folder + "/" + file, std::ios::binary);
      std::stringstream read;
      read << in.rdbuf();
      text = read.str();
    }
  }
  if (dir) g_dir_close(dir);
  return text;
}

void BM_LongestStallAtACopy(benchmark::State &state) {
  SurveyWindow &w = *setup().kept;
  w.go_to_page(w.conditions_page->page_number);
  settle();
  Gtk::Entry *entry = w.conditions_page->bottom_temp_entry;
  int n = 0;
  double worst = 0;
  for (auto _ : state) {
    const std::string value = std::to_string(30 + (n++ % 20));
    entry->set_text(value);
    const std::string wanted = "<bottom_temp>" + value + "</bottom_temp>";
    double longest = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (kept_copy().find(wanted) == std::string::npos &&
           std::chrono::steady_clock::now() < give_up) {
      longest = std::max(longest, timed([] { g_main_context_iteration(nullptr, FALSE); }));
      g_usleep(1000);
    }
    state.SetIterationTime(longest);
    worst = std::max(worst, longest);
  }
  state.counters["worst_ms"] = worst * 1e3;
}

BENCHMARK(BM_SearchKeystroke)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"autosave", "settle"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ConditionKeystroke)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"autosave", "settle"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainEntryKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"settle"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LongestStallAtACopy)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
BENCHMARK(BM_WriteCopy)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
