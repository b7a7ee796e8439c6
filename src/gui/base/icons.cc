/*
 * Fills a shared icon list at the first request and hands it to windows; the attempt is remembered
 * even when no file loads, so later windows cause no further disk reads.
 */
#include "gui/base/icons.h"

#include <glibmm/error.h>
#include <gtkmm/window.h>

#include <cstdio>

std::vector<Glib::RefPtr<Gdk::Pixbuf>> app_icons;

void load_app_icons() {
  static bool tried = false;
  if (tried || !app_icons.empty()) return;
  tried = true;
  for (int size : {16, 32, 64, 128, 256}) {
    char name[128];
    std::snprintf(name, sizeof name, "resources/MAROLA-logo-%d.png", size);
    try {
      app_icons.push_back(Gdk::Pixbuf::create_from_file(name));
    } catch (const Glib::Error &) {
    }
  }
}

void give_app_icons(Gtk::Window &window) {
  load_app_icons();
  if (!app_icons.empty()) window.set_icon_list(app_icons);
}
