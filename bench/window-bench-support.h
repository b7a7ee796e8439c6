#pragma once

// What the window benchmarks share: the program's data set loaded once
// under its own application id, the main loop run dry, manual times in 60 Hz
// frames, and key events delivered to a window as the X server would.
#include <gtkmm.h>

#include <chrono>
#include <memory>

#include "core/app/my-app.h"

class SurveyWindow;

namespace bench {

constexpr double FRAME_SECONDS = 1.0 / 60.0;

// The application and its data set; a benchmark's own set-up adds windows.
struct WindowBench {
  Glib::RefPtr<Gtk::Application> app;
  std::unique_ptr<MyApp> data;
};

// Creates the application, starts the toolkit and loads the data set named
// by MAROLA_BENCH_DATA, or `fallback_dir` (relative to the source root).
void start_app(WindowBench &s, const char *app_id, const char *fallback_dir);

// Runs the main loop until nothing is pending.
void settle();

// The window on its first subregion with the fish and invertebrate type.
void first_subregion(SurveyWindow &window);

template <class F>
double timed(F &&work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A key press and its release, as the X server would deliver them to the window.
void key(Gtk::Window &window, guint keyval);

// The layout the last change asked for, then the whole window drawn: more than
// the toolkit draws for a keystroke, which redraws only what changed.
void draw_all(Gtk::Window &window);

}  // namespace bench
