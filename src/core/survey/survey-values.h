#pragma once

#include <glibmm/ustring.h>

#include <map>
#include <string>

// Everything a saved survey document holds, as the pages hold it: entry
// texts as typed (the writer trims them), drop-down values with their
// no-selection values, and the species marked so far. The window gathers
// it from its widgets; the writer never touches a widget.
struct SurveyValues {
  Glib::ustring member_id;
  Glib::ustring last_name;
  std::string subregion_code;
  int survey_subtype = -1;
  int year = 0;
  int month = 0;
  int mday = 0;
  int dive_start = -1;
  Glib::ustring zonecode;
  Glib::ustring surface_temp;
  Glib::ustring bottom_temp;
  Glib::ustring temp_units_label;  // "Celsius", "Fahrenheit", or empty when none
  Glib::ustring bottom_time;
  bool confirmed = false;  // the bottom time was confirmed by the user
  int visibility = -1;
  int avg_depth = -1;
  int max_depth = -1;
  int current = -1;
  int habitat = -1;
  int species_view = -1;
  std::map<int, int> species_abundance;  // species id -> abundance code
};
