#include "gui/window/window-keeper.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtkmm/application.h>

#include "core/app/my-app.h"
#include "gui/window/survey-window.h"

namespace {

// Never destroyed: windows still kept when the program ends go with it.
std::vector<std::unique_ptr<SurveyWindow>> &kept_windows() {
  static auto *kept = new std::vector<std::unique_ptr<SurveyWindow>>;
  return *kept;
}

bool delete_when_idle(SurveyWindow *window) {
  // Inside a dialog's loop the window's own code may be waiting below us.
  if (g_main_depth() > 1) return true;
  auto &kept = kept_windows();
  auto held = std::find_if(kept.begin(), kept.end(),
                           [window](const auto &entry) { return entry.get() == window; });
  // Already deleted by an earlier hide, or shown again since.
  if (held == kept.end() || window->get_visible()) return false;
  kept.erase(held);
  return false;
}

void schedule_deletion(SurveyWindow *window) {
  Glib::signal_idle().connect([window] { return delete_when_idle(window); },
                              Glib::PRIORITY_LOW);
}

}  // namespace

SurveyWindow *make_kept_survey_window(MyApp &app) {
  SurveyWindow *window = create_survey_window(app);
  kept_windows().emplace_back(window);
  if (auto application = Glib::RefPtr<Gtk::Application>::cast_dynamic(app.gtk_app))
    application->add_window(*window);
  window->signal_hide().connect([window] { schedule_deletion(window); });
  return window;
}

void discard_kept_window(SurveyWindow *window) { schedule_deletion(window); }
