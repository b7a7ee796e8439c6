#include "species/unlisted-panel.h"

UnlistedPanel::UnlistedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void UnlistedPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &, SurveyWindow *owner) {
  keep_window(owner);
}

void UnlistedPanel::update_for_survey_type() {}

void UnlistedPanel::refresh_species_lists() {}
