#pragma once

#include "gui/pages/survey-page.h"

// "Member Info": the surveyor's member id and last name.
class MemberPanel : public SurveyPage {
public:
  MemberPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) override;
  // Enter moves on: member id -> last name -> the location page.
  void link_to_location_page();

  Gtk::Entry *member_id_entry = nullptr;
  Gtk::Entry *last_name_entry = nullptr;
};
