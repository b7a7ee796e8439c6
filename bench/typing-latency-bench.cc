// Typing into the program's window the way a diver does: the program is
// started on a data set (its application, data-set load, window and main
// loop), keys are sent through the X server (XTEST) and each key is timed
// until the window has finished drawing what it changed.  Measured:
//   - a keystroke in the unlisted page's search ("blu" <-> "blue"),
//   - the first letter of a search ("" -> "b"), which finds the most species,
// and beside them, in the same run and window, a keystroke in the member
// page's last-name field: a plain text field with nothing behind it.
//
// Usage: typing-latency-bench DATA_DIR [ROUNDS]   (run from the source tree,
// under an X server; bench/run-typing-bench does both).
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/base/debug.h"
#include "gui/base/gtk-presenter.h"
#include "gui/base/icons.h"
#include "core/app/my-app.h"
#include "core/base/report.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/window/survey-window.h"

// Xlib names clash with the toolkit's C++ headers; it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FRAME_MS = 1000.0 / 60.0;
// No paint for this long after the last one: the window has stopped redrawing.
constexpr auto QUIET = std::chrono::milliseconds(120);
// A key that changes nothing on screen within this time is reported as lost.
constexpr auto GIVE_UP = std::chrono::seconds(10);

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What the window did since the last key: when the key's text change arrived
// and when the last paint of the window finished on the X server.
struct Watch {
  bool changed = false;
  int paints = 0;
  Clock::time_point last_paint{};
  // For the split of the first frame: the text change's handlers begin and
  // end, the frame begins, its layout ends.
  Clock::time_point change_begins{}, change_ends{}, frame_begins{}, layout_ends{};
};

Watch watch;
// Paints the last key took, and the split of its time: until its text
// change, the change's handlers, until the frame begins, the first frame's
// layout, from there to the end of the last paint.
int last_paints = 0;
struct Split {
  double arrive = 0, handlers = 0, wait = 0, layout = 0, paint = 0;
};
Split last_split;

void before_paint(GdkFrameClock *, gpointer) {
  if (watch.paints == 0 && watch.changed) watch.frame_begins = Clock::now();
}

// Connected after the toolkit's own layout handler: runs when layout is done.
void after_layout(GdkFrameClock *, gpointer) {
  if (watch.paints == 0 && watch.changed) watch.layout_ends = Clock::now();
}

void after_paint(GdkFrameClock *, gpointer) {
  // The paint is finished once the X server has carried out its drawing.
  gdk_display_sync(gdk_display_get_default());
  watch.last_paint = Clock::now();
  ++watch.paints;
}

// Runs the main loop until nothing is pending and no paint came for QUIET.
void wait_quiet() {
  const auto start = Clock::now();
  watch.last_paint = start;
  guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  for (;;) {
    g_main_context_iteration(nullptr, TRUE);
    if (g_main_context_pending(nullptr)) continue;
    if (Clock::now() - watch.last_paint >= QUIET) break;
  }
  g_source_remove(tick);
}

class Keyboard {
 public:
  Keyboard() : x_(XOpenDisplay(nullptr)) {
    int event_base, error_base, major, minor;
    if (!x_ || !XTestQueryExtension(x_, &event_base, &error_base, &major, &minor)) {
      std::fprintf(stderr, "typing-latency-bench: the X server has no XTEST\n");
      std::exit(2);
    }
  }
  ~Keyboard() { XCloseDisplay(x_); }

  void focus(Gtk::Window &window) {
    window.present();
    wait_quiet();
    XSetInputFocus(x_, GDK_WINDOW_XID(window.get_window()->gobj()), RevertToParent, CurrentTime);
    XSync(x_, False);
    wait_quiet();
  }

  // One key pressed and released; returns when the window has drawn it, with
  // the time from sending the key until then (negative when nothing changed).
  double press(KeySym key) {
    const KeyCode code = XKeysymToKeycode(x_, key);
    watch = Watch{};
    const auto sent = Clock::now();
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    XFlush(x_);
    guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    for (;;) {
      g_main_context_iteration(nullptr, TRUE);
      const auto now = Clock::now();
      if (now - sent > GIVE_UP) break;
      if (!watch.changed || watch.paints == 0 || g_main_context_pending(nullptr)) continue;
      if (now - watch.last_paint >= QUIET) break;
    }
    g_source_remove(tick);
    if (!watch.changed || watch.paints == 0) return -1;
    last_paints = watch.paints;
    last_split = {ms(watch.change_begins - sent), ms(watch.change_ends - watch.change_begins),
                  ms(watch.frame_begins - watch.change_ends),
                  0, 0};
    // A frame with nothing to lay out emits no layout.
    const bool laid_out = watch.layout_ends >= watch.frame_begins;
    const auto paint_from = laid_out ? watch.layout_ends : watch.frame_begins;
    if (laid_out) last_split.layout = ms(watch.layout_ends - watch.frame_begins);
    last_split.paint = ms(watch.last_paint - paint_from);
    return ms(watch.last_paint - sent);
  }

 private:
  Display *x_;
};

struct Series {
  const char *name;
  std::vector<double> ms;
  int paints = 0;
  std::vector<Split> splits;

  static double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  double median() const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  void print(const Series *anchor) const {
    if (ms.empty()) return;
    const double mid = median();
    std::printf("%-34s median %8.2f ms  min %8.2f  max %8.2f  n=%2zu  frames %5.2f", name, mid,
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                ms.size(), mid / FRAME_MS);
    std::printf("  paints %.1f", static_cast<double>(paints) / ms.size());
    if (anchor && anchor->median() > 0) std::printf("  x anchor %6.2f", mid / anchor->median());
    std::vector<double> arrive, handlers, wait, layout, paint;
    for (const Split &split : splits) {
      arrive.push_back(split.arrive);
      handlers.push_back(split.handlers);
      wait.push_back(split.wait);
      layout.push_back(split.layout);
      paint.push_back(split.paint);
    }
    std::printf("\n%-34s   split, medians: key to text change %.2f, handlers %.2f, to frame %.2f,"
                " layout %.2f, paint %.2f\n",
                "", median_of(arrive), median_of(handlers), median_of(wait), median_of(layout),
                median_of(paint));
  }
};

void keep(Series &series, double value) {
  if (value < 0) {
    std::fprintf(stderr, "typing-latency-bench: a key of \"%s\" changed nothing\n", series.name);
    return;
  }
  series.ms.push_back(value);
  series.paints += last_paints;
  series.splits.push_back(last_split);
}

// One location with its fish and invertebrate type, and a few species marked,
// as a diver has it halfway through the species pages.
void choose_survey(SurveyWindow &window) {
  SurveyPanel1 *where = window.location_page;
  where->subregion_box->set_active(0);
  where->survey_subtype_box->select_id(2);
  wait_quiet();
  for (int id = 1; id < 400; id += 40) {
    window.abundance_target_species = id;
    window.abun_menu(1);
  }
  wait_quiet();
}

void put_text(Gtk::Entry *entry, const char *text) {
  entry->set_text(text);
  entry->set_position(-1);
  wait_quiet();
}

void run_rounds(SurveyWindow &window, int rounds) {
  Keyboard keys;
  keys.focus(window);
  choose_survey(window);
  UnlistedPanel *search_page = window.unlisted_page;
  Gtk::Entry *search = search_page->species_search;
  Gtk::Entry *plain = window.member_page->last_name_entry;
  for (Gtk::Entry *entry : {search, plain}) {
    // Before the page's own handlers, and after them.
    g_signal_connect(entry->gobj(), "changed", G_CALLBACK(+[](GtkEditable *, gpointer) {
                       watch.changed = true;
                       watch.change_begins = Clock::now();
                     }),
                     nullptr);
    entry->signal_changed().connect([] { watch.change_ends = Clock::now(); }, true);
  }
  Series anchor{"plain field keystroke (anchor)", {}, 0, {}};
  Series keystroke{"search keystroke", {}, 0, {}};
  Series first{"search first letter", {}, 0, {}};
  int found_keystroke = 0, found_first = 0;
  for (int round = 0; round < rounds; ++round) {
    window.go_to_page(window.member_page->page_number);
    plain->grab_focus();
    put_text(plain, "Dive");
    for (int i = 0; i < 2; ++i) {
      keep(anchor, keys.press(XK_r));
      keep(anchor, keys.press(XK_BackSpace));
    }

    window.go_to_page(search_page->page_number);
    search->grab_focus();
    put_text(search, "");
    keep(first, keys.press(XK_b));
    found_first = search_page->search.found_count;
    put_text(search, "blu");
    for (int i = 0; i < 2; ++i) {
      keep(keystroke, keys.press(XK_e));
      found_keystroke = search_page->search.found_count;
      keep(keystroke, keys.press(XK_BackSpace));
    }
  }
  const int families = static_cast<int>(window.unlisted_store->children().size());
  int species = 0;
  for (const auto &family : window.unlisted_store->children()) {
    species += static_cast<int>(family.children().size());
  }
  std::printf("species in the search: %d in %d families; \"b\" finds %d, \"blue\" %d\n", species,
              families, found_first, found_keystroke);
  anchor.print(nullptr);
  keystroke.print(&anchor);
  first.print(&anchor);
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: typing-latency-bench DATA_DIR [ROUNDS]\n");
    return 2;
  }
  const std::string data_dir = std::string(argv[1]) + "/";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  debug_level = -2;  // the synthetic set's made-up gaps are not news
  auto app = Gtk::Application::create("org.marola.typing_bench", Gio::APPLICATION_NON_UNIQUE);
  app->register_application();
  GtkPresenter presenter;
  set_presenter(&presenter);
  // A blinking cursor would redraw the window on its own.
  Gtk::Settings::get_default()->property_gtk_cursor_blink() = false;
  MyApp data(app, data_dir);
  load_app_icons();
  std::unique_ptr<SurveyWindow> window(create_survey_window(data));
  window->signal_map_event().connect(
      [&window, rounds](GdkEventAny *) {
        GdkFrameClock *clock = window->get_window()->get_frame_clock()->gobj();
        g_signal_connect(clock, "before-paint", G_CALLBACK(before_paint), nullptr);
        g_signal_connect(clock, "layout", G_CALLBACK(after_layout), nullptr);
        g_signal_connect(clock, "after-paint", G_CALLBACK(after_paint), nullptr);
        Glib::signal_idle().connect_once([&window, rounds] {
          run_rounds(*window, rounds);
          window->hide();
        });
        return false;
      },
      false);
  const int status = app->run(*window);
  set_presenter(nullptr);
  return status;
}
