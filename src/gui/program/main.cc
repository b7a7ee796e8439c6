#include <fontconfig/fontconfig.h>
#include <gtkmm/application.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

#include "gui/program/command-line.h"
#include "core/base/debug-option.h"
#include "core/base/language.h"
#include "core/base/xdg-folders.h"
#include "gui/base/gtk-presenter.h"
#include "core/app/data-set-reading.h"
#include "core/app/my-app.h"
#include "gui/window/window-recovery.h"
#include "gui/window/survey-window.h"

namespace {

// The font configuration and list are read the first time any text is
// measured, which the window's first page waits for; read on a thread of
// their own from the start, they are ready by then.
class FontsReadAhead {
 public:
  FontsReadAhead() {
    try {
      reading = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
      // Read when first needed, as without this.
    }
  }
  ~FontsReadAhead() {
    if (reading.joinable()) reading.join();
  }
  FontsReadAhead(const FontsReadAhead &) = delete;
  FontsReadAhead &operator=(const FontsReadAhead &) = delete;

 private:
  std::thread reading;
};

bool register_app(const Glib::RefPtr<Gtk::Application> &app) {
  try {
    return app->register_application();
  } catch (const Glib::Error &) {
    return false;
  }
}

int run_program(const Glib::RefPtr<Gtk::Application> &gtk_app, MyApp &app,
                DataSetReading &reading) {
  reading.wait();
  app.gtk_app = gtk_app;
  std::unique_ptr<SurveyWindow> window(create_survey_window(app));
  window->fill_remembered_member();
  // Once the window is up, so that the offer has a window to stand on.
  Glib::signal_idle().connect_once([&window] { offer_recovered_surveys(*window); });
  return gtk_app->run(*window);
}

}  // namespace

int main(int argc, char *argv[]) {
  ignore_relative_xdg_folders();
  // A file-size limit must fail the write with a message, not end the
  // program with the survey unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  setup_language(program_catalogue_dir());
  gtk_disable_setlocale();  // done above, with the fallback for missing locales
  take_debug_option(argc, argv);
  const int finished = take_command_line(argc, argv);
  if (finished >= 0) return finished;
  FontsReadAhead fonts;
  // The data set is read while the toolkit starts.
  MyApp app(Glib::RefPtr<Gio::Application>(), program_data_dir_for(SHARE_FROM_BINARY),
            MyApp::NoDataSet());
  DataSetReading reading(app);
  auto gtk_app =
      Gtk::Application::create(argc, argv, "org.marola.survey", Gio::APPLICATION_NON_UNIQUE);
  if (!register_app(gtk_app)) {
    std::printf("Failed to register!\n");
    return 7;
  }
  GtkPresenter presenter;
  set_presenter(&presenter);
  int status;
  try {
    status = run_program(gtk_app, app, reading);
  } catch (const Glib::Exception &e) {
    std::cerr << "Glib::Exception = " << e.what() << std::endl;
    status = 1;
  } catch (const std::exception &e) {
    std::cerr << "std::exception = " << e.what() << std::endl;
    status = 1;
  } catch (...) {
    std::cerr << "Unknown exception" << std::endl;
    status = 1;
  }
  set_presenter(nullptr);
  return status;
}
