#pragma once

#include "ui/survey-page.h"

// "Confirmation": the read-only summary that also validates the survey.
class ConfirmPanel : public SurveyPage {
public:
  ConfirmPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, SurveyWindow *window) override;
  void validate_survey();

  Gtk::CheckButton *confirm_bottom_time = nullptr;
};
