/*
 * Wraps the builder's grid as a page and stores its owner's pointers.
 */
#include "gui/pages/survey-page.h"

#include "gui/pages/page-host.h"

SurveyPage::SurveyPage(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &)
    : Gtk::Grid(cobject) {}

void SurveyPage::keep_window(PageHost *owner) {
  window = owner;
  app = owner->app;
}
