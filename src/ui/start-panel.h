#pragma once

#include <string>

#include "ui/survey-page.h"

// "Start/Open Survey": the saved surveys by state, and the commands on them.
class StartPanel : public SurveyPage {
public:
  StartPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, SurveyWindow *window) override;
  // The buttons' state while no survey row is chosen.
  void reset_buttons();
  // Path of the survey at the list's cursor; empty when none is chosen.
  std::string selected_survey_path() const;

  Gtk::TreeView *survey_tree_view = nullptr;
  Gtk::Button *updates_button = nullptr;
  Gtk::Button *new_survey_button = nullptr;
  Gtk::Button *upload_all_button = nullptr;
  Gtk::Button *edit_view_button = nullptr;
  Gtk::Button *mark_button = nullptr;
  Gtk::Button *upload_button = nullptr;
  Gtk::Button *delete_button = nullptr;

private:
  void connect_pending(Gtk::Button *button, const char *operation);
};
