#pragma once

#include <glibmm/ustring.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

extern const char *const red_open;
extern const char *const red_close;

Glib::ustring in_red(const Glib::ustring &text);
// A caption without the red wrapping, if it has one.
Glib::ustring unmarked_text(const Glib::ustring &text);
// A caption wrapped in red exactly once.
Glib::ustring marked_text(const Glib::ustring &text);
// The red marks of a markup shown in another colour (the theme's error
// colour), the marks themselves kept: each red text gets an inner span.
std::string red_in_colour(const std::string &markup, const std::string &colour);

// The text without blanks at either end.
std::string trim_blanks(const std::string &text);

// The leading decimal integer of a text (optional sign, then digits); 0 without digits.
int leading_integer(const std::string &text);

// Everything the confirmation page reads from the other pages, as plain values.
struct ValidationValues {
  std::string member_id;              // trimmed
  std::string last_name;              // trimmed
  std::string survey_type;            // label; empty when none
  int year = 0, month = 0, mday = 0;  // 0: not chosen
  std::string dive_start;
  std::string zone_code;  // trimmed
  std::string zone_name;
  std::string surface_temp, bottom_temp;  // trimmed
  std::string temp_units;                 // label
  std::string bottom_time;                // trimmed
  bool bottom_time_confirmed = false;
  std::string visibility, current, habitat;
  std::string avg_depth, max_depth;  // labels
  int avg_depth_id = -1, max_depth_id = -1;
  bool has_survey_type = false;
  bool type_has_abundance = false;
  int listed_count = 0, unlisted_count = 0;
};

// One line of the page: whether its caption is red and what its value label shows.
struct ItemVerdict {
  bool marked = false;
  Glib::ustring value;  // markup unless plain is set
  bool plain = false;
};

struct SurveyVerdict {
  bool valid = false;
  ItemVerdict member_id, last_name, survey_type, survey_date, dive_start, zone_code, surface_temp,
      bottom_temp, bottom_time, visibility, avg_depth, max_depth, current, habitat, total_species;
  Glib::ustring zone_name;  // markup
  bool confirm_visible = false;
  std::optional<Glib::ustring> confirm_label;  // unset: leave the check button's label
  Glib::ustring instructions;
};

using ParamLookup = std::function<int(const std::string &name)>;

// Checks every item at once. `now` is the time a date may not lie beyond.
SurveyVerdict validate_survey_values(const ValidationValues &values, const ParamLookup &param,
                                     std::time_t now);

// Empty text when the date exists and is not later than now; otherwise the reason.
std::string date_problem(int year, int month, int mday, std::time_t now);
