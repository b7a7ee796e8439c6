// One keystroke in a quick-entry field on a region of 5,000 species, with
// real widgets under an X server: the key event through the window to the
// status line and the completion list (/0), and with the layout and the
// whole window drawn after it (/1), beside the same keystroke in a plain text field of the
// same window (the member id).  Times are also given in 60 Hz frames.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <memory>
#include <string>

#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/pages/member-panel.h"
#include "gui/window/survey-window.h"
#include "window-bench-support.h"

namespace {

using namespace bench;

struct Setup : WindowBench {
  std::unique_ptr<SurveyWindow> window;
};

Setup &setup() {
  static Setup s;
  if (s.window) return s;
  start_app(s, "org.marola.quick_entry_bench", "build/bench/synthetic-5000");
  s.window.reset(create_survey_window(*s.data));
  s.window->show();
  s.window->present();
  first_subregion(*s.window);
  return s;
}

// The field holds `start`; each iteration types the next letter or takes it back.
void keystrokes(benchmark::State &state, Gtk::Entry *entry, int page, const char *start,
                guint letter) {
  Setup &s = setup();
  s.window->go_to_page(page);
  entry->grab_focus();
  entry->set_text(start);
  entry->set_position(-1);
  settle();
  bool typing = true;
  double frames = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    key(*s.window, typing ? letter : GDK_KEY_BackSpace);
    if (state.range(0)) draw_all(*s.window);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(seconds);
    frames += seconds / FRAME_SECONDS;
    typing = !typing;
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

// The unlisted page's field offers nearly all 5,000 species; "o" matches most.
void BM_UnlistedFieldKeystroke(benchmark::State &state) {
  Setup &s = setup();
  QuickEntryView &field = s.window->unlisted_page->quick_entry;
  keystrokes(state, field.entry, s.window->unlisted_page->page_number, "", GDK_KEY_o);
  state.counters["species"] = static_cast<double>(field.species_count());
}

void BM_UnlistedFieldLongerName(benchmark::State &state) {
  Setup &s = setup();
  QuickEntryView &field = s.window->unlisted_page->quick_entry;
  keystrokes(state, field.entry, s.window->unlisted_page->page_number, "ocellated", GDK_KEY_space);
}

void BM_ListedFieldKeystroke(benchmark::State &state) {
  Setup &s = setup();
  QuickEntryView &field = s.window->listed_page->quick_entry;
  keystrokes(state, field.entry, s.window->listed_page->page_number, "", GDK_KEY_o);
  state.counters["species"] = static_cast<double>(field.species_count());
}

// What drawing the listed page costs with no keystroke at all: the floor of
// the end-to-end figures on that page.
void BM_ListedPageDrawnAlone(benchmark::State &state) {
  Setup &s = setup();
  s.window->go_to_page(s.window->listed_page->page_number);
  s.window->listed_page->quick_entry.entry->grab_focus();
  settle();
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    draw_all(*s.window);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
}

// The anchor: the same keystroke in a plain text field of the same window.
void BM_PlainFieldKeystroke(benchmark::State &state) {
  Setup &s = setup();
  keystrokes(state, s.window->member_page->member_id_entry, s.window->member_page->page_number, "",
             GDK_KEY_o);
}

BENCHMARK(BM_PlainFieldKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ListedPageDrawnAlone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UnlistedFieldKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UnlistedFieldLongerName)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ListedFieldKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
