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

#include "app/my-app.h"
#include "species/listed-panel.h"
#include "species/unlisted-panel.h"
#include "ui/drop-down-box.h"
#include "ui/member-panel.h"
#include "ui/survey-panel1.h"
#include "ui/survey-window.h"

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;

struct Setup {
  Glib::RefPtr<Gtk::Application> app;
  std::unique_ptr<MyApp> data;
  std::unique_ptr<SurveyWindow> window;
};

void settle() {
  while (g_main_context_iteration(nullptr, false)) {
  }
}

Setup &setup() {
  static Setup s;
  if (s.window) return s;
  s.app = Gtk::Application::create("org.marola.quick_entry_bench", Gio::APPLICATION_NON_UNIQUE);
  gtk_init(nullptr, nullptr);
  const char *dir = g_getenv("MAROLA_BENCH_DATA");
  s.data =
      std::make_unique<MyApp>(s.app, std::string(dir ? dir : "build/bench/synthetic-5000") + "/");
  s.window.reset(create_survey_window(*s.data));
  s.window->show();
  s.window->present();
  s.window->location_page->subregion_box->set_active(0);
  s.window->location_page->survey_subtype_box->select_id(2);
  settle();
  return s;
}

// A key press and its release, as the X server would deliver them to the window.
void key(Gtk::Window &window, guint keyval) {
  GdkDisplay *display = gdk_display_get_default();
  GdkKeymapKey *keys = nullptr;
  gint n = 0;
  guint16 code = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) &&
      n > 0) {
    code = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent *event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.keyval = keyval;
    event->key.hardware_keycode = code;
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// The layout the keystroke asked for, then the whole window drawn: more than
// the toolkit draws for a keystroke, which redraws only what changed.
void draw_all(Gtk::Window &window) {
  settle();
  // The frame clock lays out at its next frame; this is that step, now.
  gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, window.get_allocated_width(),
                                             window.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(window.gobj()), cr->cobj());
  surface->flush();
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
