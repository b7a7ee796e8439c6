// window-screenshots: opens the real survey window on the data set of the
// working directory, enters a sample survey and saves a picture of every page:
//   window-screenshots OUTDIR [WIDTH HEIGHT]
// Run it where "resources/" and "data-files/" are, under a display.
#include <gtkmm.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/gtk-presenter.h"
#include "app/icons.h"
#include "app/my-app.h"
#include "ui/drop-down-box.h"
#include "ui/member-panel.h"
#include "ui/survey-panel1.h"
#include "ui/survey-window.h"

namespace {

// The boxes are set by zero-based row, so the sample follows whatever the data set and the window
// list there: set_active(4) picks the fifth month row.
void enter_sample_survey(SurveyWindow &window) {
  window.member_page->member_id_entry->set_text("12345");
  window.member_page->last_name_entry->set_text("Rivera");
  SurveyPanel1 &location = *window.location_page;
  location.subregion_box->set_active(0);
  location.survey_subtype_box->set_active(0);
  location.month_box->set_active(4);
  location.mday_box->set_active(6);
  location.year_box->set_active(1);
  location.dive_start_box->set_active(0);
}

void save(Gtk::Window &window, const std::string &path) {
  // The GDK window exists only once the widget is realized, and the picture is read from what is
  // drawn there, so call this after the window has been shown.
  auto gdk_window = window.get_window();
  Gdk::Pixbuf::create(gdk_window, 0, 0, gdk_window->get_width(),
                      gdk_window->get_height())
      ->save(path, "png");
  std::printf("%s\n", path.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window-screenshots OUTDIR [WIDTH HEIGHT]\n");
    return 2;
  }
  std::string out = argv[1];
  // The size counts only when both numbers are given; a WIDTH alone leaves the default 900 by 600.
  int width = argc > 3 ? std::atoi(argv[2]) : 900;
  int height = argc > 3 ? std::atoi(argv[3]) : 600;
  // GTK is told of the program name only, so it does not try to interpret OUTDIR and the size.
  int no_args = 1;
  auto gtk_app = Gtk::Application::create(no_args, argv, "org.marola.window_screenshots",
                                          Gio::APPLICATION_NON_UNIQUE);
  // Registering emits the startup signal, which has to happen before a window is added to the
  // application.
  gtk_app->register_application();
  GtkPresenter presenter;
  set_presenter(&presenter);
  MyApp app(gtk_app);
  load_app_icons();
  std::unique_ptr<SurveyWindow> owner(create_survey_window(app));
  SurveyWindow &window = *owner;
  gtk_app->add_window(window);
  window.resize(width, height);
  window.show();
  enter_sample_survey(window);

  int page = 0;
  // Each tick saves the page the previous tick selected, which leaves 700 ms for drawing it. With
  // two pages, the first tick shows page 0, the second saves page-0.png and shows page 1, and the
  // third saves page-1.png and hides the window. Returning false ends the timer, and run() returns
  // once its last window is hidden.
  Glib::signal_timeout().connect([&]() {
    if (page > 0) save(window, out + "/page-" + std::to_string(page - 1) + ".png");
    if (page == window.notebook->get_n_pages()) {
      window.hide();
      return false;
    }
    window.notebook->set_current_page(page++);
    return true;
  }, 700);
  return gtk_app->run();
}
