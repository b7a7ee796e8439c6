#pragma once

#include "gui/pages/survey-page.h"

class DropDownBox;

// "Survey Info Part 2": temperatures, bottom time, visibility, depths,
// current and habitat.
class SurveyPanel2 : public SurveyPage {
public:
  SurveyPanel2(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) override;
  // Habitats of the survey's region; answers 11 when no region is set.
  int set_region_habitats(const Glib::ustring &subregion);
  void update_for_survey_type();
  // "C" selects Celsius, anything else Fahrenheit.
  void set_temp_units(const Glib::ustring &unit);
  void lock();

  void on_avg_depth_changed();
  void on_max_depth_changed();
  void on_bottom_time_changed();

  Gtk::Label *instructions_label = nullptr;
  Gtk::Entry *surface_temp_entry = nullptr;
  Gtk::Label *optional1_label = nullptr;
  Gtk::Entry *bottom_temp_entry = nullptr;
  Gtk::Label *optional2_label = nullptr;
  DropDownBox *temp_units_box = nullptr;
  Gtk::Entry *bottom_time_entry = nullptr;
  DropDownBox *visibility_box = nullptr;
  Gtk::Label *avg_depth_label = nullptr;
  DropDownBox *avg_depth_box = nullptr;
  Gtk::Label *max_depth_label = nullptr;
  DropDownBox *max_depth_box = nullptr;
  DropDownBox *current_box = nullptr;
  DropDownBox *habitat_box = nullptr;
  Gtk::Label *habitat_descr_label = nullptr;

private:
  void look_up_widgets(const Glib::RefPtr<Gtk::Builder> &builder);
  void fill_from_group(DropDownBox *box, const char *group);
  std::vector<Gtk::Widget *> all_widgets() const;
};
