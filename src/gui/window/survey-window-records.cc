// "My Dives": the view of the diver's records over this window; the records
// themselves are the core's (core/records).
#include "gui/pages/my-dives-view.h"
#include "gui/window/survey-window.h"

void SurveyWindow::show_my_dives() {
  if (!my_dives_view) my_dives_view = std::make_unique<MyDivesView>(*this, *app);
  my_dives_view->refresh();
  my_dives_view->present();
}

void SurveyWindow::on_view_my_dives(const Glib::ustring &) { show_my_dives(); }
