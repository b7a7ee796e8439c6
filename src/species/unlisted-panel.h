#pragma once

#include "ui/survey-page.h"

// "Unlisted Species": search for species the active view does not list.
class UnlistedPanel : public SurveyPage {
public:
  UnlistedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, SurveyWindow *window) override;
  void update_for_survey_type();
  void refresh_species_lists();
};
