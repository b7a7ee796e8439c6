#include <gtkmm/window.h>

#include "app/icons.h"
#include "app/my-app.h"
#include "ui/survey-window-factory.h"

// A plain window until the survey window is built.
Gtk::Window *create_survey_window(MyApp &) {
  auto *window = new Gtk::Window;
  window->set_title("MAROLA Survey");
  window->set_default_size(800, 600);
  if (!app_icons.empty()) window->set_icon_list(app_icons);
  return window;
}
