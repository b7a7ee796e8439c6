/*
 * Sets up and drives a window for the benchmarks, all on the calling thread. start_app must fill
 * the WindowBench before a window is built on its data. key hands its events straight to GTK, and
 * work they leave queued runs in the settle that opens draw_all, ahead of layout and drawing.
 */
#include "window-bench-support.h"

#include <string>

#include "gui/base/drop-down-box.h"
#include "gui/pages/survey-panel1.h"
#include "gui/window/survey-window.h"

namespace bench {

void start_app(WindowBench &s, const char *app_id, const char *fallback_dir) {
  s.app = Gtk::Application::create(app_id, Gio::APPLICATION_NON_UNIQUE);
  gtk_init(nullptr, nullptr);
  const char *dir = g_getenv("MAROLA_BENCH_DATA");
  // The slash is added whichever source the name came from, so "data-files" reaches MyApp as
  // "data-files/".
  s.data = std::make_unique<MyApp>(s.app, std::string(dir ? dir : fallback_dir) + "/");
}

void settle() {
  // With false the call does not block, and it returns false once no source was dispatched.
  while (g_main_context_iteration(nullptr, false)) {
  }
}

void first_subregion(SurveyWindow &window) {
  SurveyPanel1 *where = window.location_page;
  where->subregion_box->set_active(0);
  where->survey_subtype_box->select_id(2);
  settle();
}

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
    // gdk_event_free releases the event's window, so the event must hold a reference of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.keyval = keyval;
    event->key.hardware_keycode = code;
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

void draw_all(Gtk::Window &window) {
  settle();
  // The frame clock lays out at its next frame; this is that step, now.
  gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, window.get_allocated_width(),
                                             window.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  // Draws into the image at once, without waiting for a frame or for an invalidated region.
  gtk_widget_draw(GTK_WIDGET(window.gobj()), cr->cobj());
  surface->flush();
}

}  // namespace bench
