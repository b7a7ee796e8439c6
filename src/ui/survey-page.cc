/*
 * Wraps the layout's grid and later takes the app pointer from the window.
 */
#include "ui/survey-page.h"

#include "ui/survey-window.h"

SurveyPage::SurveyPage(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &)
    : Gtk::Grid(cobject) {}

void SurveyPage::keep_window(SurveyWindow *owner) {
  window = owner;
  app = owner->app;
}
