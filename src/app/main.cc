/*
 * Shows one empty titled window and runs the GTK loop until it closes.
 */
#include <gtkmm.h>

int main(int argc, char *argv[]) {
  auto app = Gtk::Application::create(argc, argv, "org.marola.survey",
                                      Gio::APPLICATION_NON_UNIQUE);
  Gtk::Window window;
  window.set_title("MAROLA Survey");
  return app->run(window);
}
