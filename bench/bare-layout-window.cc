// The reference for the program's start-up: a bare gtkmm program that loads
// the same layout file and shows the same window at the same size, and does
// nothing else.  Run from a folder holding resources/.
#include <gtkmm.h>

int main(int argc, char *argv[]) {
  auto app = Gtk::Application::create(argc, argv, "org.marola.bare_layout_window",
                                      Gio::APPLICATION_NON_UNIQUE);
  app->register_application();
  auto builder = Gtk::Builder::create_from_file("resources/survey-ui.glade");
  Gtk::Window *window = nullptr;
  builder->get_widget("survey_window", window);
  window->resize(900, 600);
  const int status = app->run(*window);
  delete window;
  return status;
}
