/*
 * Checks the values of a survey in one pass and produces, for each item, the text to show and
 * whether it is marked, with an overall verdict. A checker serves a single run: its checks fill
 * the verdict item by item, and each failure goes through one helper that clears the shared
 * validity flag. The closing step reads that flag, so it has to run last. The functions after the
 * checker wrap and unwrap the red marks, read numbers and test dates.
 */
#include "core/species/survey-validation.h"

#include <glibmm/markup.h>

#include <climits>
#include <cstdlib>

#include "core/base/debug.h"
#include "core/species/species-markup.h"

// unmarked_text() and red_in_colour() look for these exact bytes, so text with the same look but
// other attributes is not recognised as marked.
const char *const red_open = "<span weight=\"bold\" fgcolor=\"red\">";
const char *const red_close = "</span>";

namespace {

const Glib::ustring REQUIRED = "Required";

// Values come from the user and the data set; they must show as written.
Glib::ustring escaped(const std::string &text) { return Glib::Markup::escape_text(text); }

// Neither helper escapes its value, so callers pass text that is already valid markup.
ItemVerdict good(const Glib::ustring &value) { return {false, value, false}; }
ItemVerdict bad(const Glib::ustring &value) { return {true, in_red(value), false}; }

class Checker {
 public:
  // The values and the lookup are held by reference and must outlive the checker.
  Checker(const ValidationValues &v, const ParamLookup &param, std::time_t now)
      : v_(v), param_(param), now_(now) {}

  SurveyVerdict run();

 private:
  ItemVerdict required(const std::string &text) {
    if (text.empty()) return fail(bad(REQUIRED));
    return good(escaped(text));
  }
  // Hands the item back unchanged so that it can wrap an assignment. Nothing sets the flag back to
  // true, so one failure decides the whole survey.
  ItemVerdict fail(ItemVerdict item) {
    valid_ = false;
    return item;
  }
  void check_member();
  void check_survey_type();
  void check_date();
  void check_zone();
  ItemVerdict check_temperature(const std::string &text);
  void check_bottom_time();
  void check_conditions();
  void check_species();
  void finish();

  const ValidationValues &v_;
  const ParamLookup &param_;
  std::time_t now_;
  bool valid_ = true;
  std::string unit_letter_;
  SurveyVerdict out_;
};

void Checker::check_member() {
  out_.member_id = required(v_.member_id);
  out_.last_name = required(v_.last_name);
}

void Checker::check_survey_type() {
  if (v_.survey_type.find("No longer available") != std::string::npos) {
    out_.survey_type = fail(bad(escaped(v_.survey_type)));
  } else {
    // Marked as plain, so the label goes out unescaped; the red branch above is markup and has to
    // escape it.
    out_.survey_type = {false, v_.survey_type, true};
  }
}

void Checker::check_date() {
  // Tested before the date itself, so a part not chosen reads as required and not as an invalid
  // date.
  if (v_.year == 0 || v_.month == 0 || v_.mday == 0) {
    out_.survey_date = fail(bad(REQUIRED));
    return;
  }
  char text[64];
  g_snprintf(text, sizeof text, "%04d-%02d-%02d", v_.year, v_.month, v_.mday);
  const std::string problem = date_problem(v_.year, v_.month, v_.mday, now_);
  if (problem.empty()) {
    out_.survey_date = good(text);
  } else {
    out_.survey_date = fail(bad(text + problem));
  }
}

void Checker::check_zone() {
  // A ustring counts characters where std::string counts bytes, so the length test holds for
  // non-ASCII input too.
  const Glib::ustring code(v_.zone_code);
  if (code.size() > 7 && !v_.zone_name.empty()) {
    out_.zone_code = good(escaped(v_.zone_code));
  } else if (code.empty()) {
    out_.zone_code = fail(bad(REQUIRED));
  } else if (code.size() <= 7) {
    out_.zone_code = fail(bad(escaped(v_.zone_code) + "   Incomplete zone"));
  } else {
    // Reached by a code of 8 or more characters that has no zone name; it is shown in red without
    // a note.
    out_.zone_code = fail(bad(escaped(v_.zone_code)));
  }
  // Only ampersands are escaped here, so tags in the zone name keep working as markup.
  out_.zone_name = escape_ampersands(v_.zone_name);
}

ItemVerdict Checker::check_temperature(const std::string &text) {
  // A temperature may be left out.
  if (text.empty()) return good("");
  // The unit letter picks the limits: "F" reads temp_min_f and temp_max_f.
  const std::string lower = Glib::ustring(unit_letter_).lowercase();
  const int min = param_("temp_min_" + lower);
  const int max = param_("temp_max_" + lower);
  const int number = leading_integer(text);
  const std::string value = text + unit_letter_;
  // Both limits are allowed values. Only the leading integer is compared, so "78.9" is judged as
  // 78 but shown in full.
  if (min <= number && number <= max) return good(escaped(value));
  return fail(bad(escaped(value) + "      Temperature must be between " + std::to_string(min) +
                  unit_letter_ + " and " + std::to_string(max) + unit_letter_));
}

void Checker::check_bottom_time() {
  const int under = param_("bottom_time_confirm_under");
  const int over = param_("bottom_time_confirm_over");
  if (v_.bottom_time.empty()) {
    out_.bottom_time = fail(bad(REQUIRED));
    out_.confirm_visible = false;
    return;
  }
  const int number = leading_integer(v_.bottom_time);
  // The limits themselves still count as usual; only values beyond them ask for confirmation.
  const bool unusual = number < under || number > over;
  const Glib::ustring text = escaped(v_.bottom_time + " minutes");
  out_.confirm_visible = unusual;
  // Confirming turns an unusual time into a good one, but the button stays visible because
  // confirm_visible follows the number alone.
  if (!unusual || v_.bottom_time_confirmed) {
    out_.bottom_time = good(text);
    out_.confirm_label = Glib::ustring("Unusual bottom time confirmed");
  } else {
    out_.bottom_time = fail(bad(text));
    out_.confirm_label = Glib::ustring("Confirm unusual bottom time");
  }
}

void Checker::check_conditions() {
  // Without a survey type the conditions are required; with one, only if that type records
  // abundance.
  const bool needed = !v_.has_survey_type || v_.type_has_abundance;
  auto item = [&](const std::string &label, bool empty) {
    if (needed && empty) return fail(bad(REQUIRED));
    return good(escaped(label));
  };
  out_.visibility = item(v_.visibility, v_.visibility.empty());
  out_.avg_depth = item(v_.avg_depth, v_.avg_depth.empty());
  out_.max_depth = item(v_.max_depth, v_.max_depth.empty());
  const bool max_required = needed && v_.max_depth.empty();
  // Skipped when the depth is already reported as missing, so that message is not overwritten. The
  // order is taken from the ids, not the labels: average 6 with maximum 4 fails, equal ids pass.
  if (!max_required && v_.max_depth_id < v_.avg_depth_id) {
    // Built by hand instead of with bad(), so that only the explanation is red and the chosen
    // depth keeps its normal colour.
    out_.max_depth =
        fail({true, escaped(v_.max_depth) + " " + in_red(" Must be no less than Average Depth")});
  }
  out_.current = item(v_.current, v_.current.empty());
  // A label starting with "(please" counts as no choice.
  const bool no_habitat = v_.habitat.empty() || v_.habitat.compare(0, 7, "(please") == 0;
  out_.habitat = item(v_.habitat, no_habitat);
}

void Checker::check_species() {
  const int total = v_.listed_count + v_.unlisted_count;
  if (total == 0) {
    out_.total_species = fail(bad("0"));
  } else {
    out_.total_species = good(std::to_string(total));
  }
}

void Checker::finish() {
  out_.valid = valid_;
  if (valid_) {
    out_.instructions = "Please check that all information is correct.";
  } else {
    out_.instructions = "Please check that all information is correct; items " +
                        in_red("marked in red") + " need to be fixed.";
  }
}

SurveyVerdict Checker::run() {
  check_member();
  check_survey_type();
  check_date();
  out_.dive_start = required(v_.dive_start);
  check_zone();
  const Glib::ustring units(v_.temp_units);
  // Has to be set before the two temperature checks, which use it for the limits and the shown
  // value. Indexing a ustring takes a whole character, not a byte.
  unit_letter_ = units.empty() ? std::string() : Glib::ustring(1, units[0]).raw();
  out_.surface_temp = check_temperature(v_.surface_temp);
  out_.bottom_temp = check_temperature(v_.bottom_temp);
  check_bottom_time();
  check_conditions();
  check_species();
  finish();
  return out_;
}

}  // namespace

Glib::ustring in_red(const Glib::ustring &text) { return red_open + text + red_close; }

Glib::ustring unmarked_text(const Glib::ustring &text) {
  const std::string &raw = text.raw();
  const size_t open = std::char_traits<char>::length(red_open);
  const size_t close = std::char_traits<char>::length(red_close);
  // Text too short to hold both marks is returned as it is. Otherwise the opening mark implies the
  // closing one, whose length is cut from the end.
  if (raw.compare(0, open, red_open) != 0 || raw.size() < open + close) return text;
  return raw.substr(open, raw.size() - open - close);
}

Glib::ustring marked_text(const Glib::ustring &text) { return in_red(unmarked_text(text)); }

std::string red_in_colour(const std::string &markup, const std::string &colour) {
  const std::string inner = "<span fgcolor=\"" + colour + "\">";
  std::string out;
  size_t from = 0;
  for (size_t at = markup.find(red_open); at != std::string::npos; at = markup.find(red_open, from)) {
    const size_t text = at + std::char_traits<char>::length(red_open);
    const size_t close = markup.find(red_close, text);
    if (close == std::string::npos) break;
    // The closing mark added here ends the inner span. The original one is copied by the next
    // round or by the final substr, since from points at it, and ends the outer span.
    out += markup.substr(from, text - from) + inner + markup.substr(text, close - text) + red_close;
    from = close;
  }
  return out + markup.substr(from);
}

int leading_integer(const std::string &text) {
  // Trailing text is ignored, so "12 m" gives 12. strtol stops at the limits of long, and the
  // tests below narrow that to int: "3000000000" gives INT_MAX.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string date_problem(int year, int month, int mday, std::time_t now) {
  std::tm when{};
  when.tm_mday = mday;
  when.tm_mon = month - 1;
  when.tm_year = year - 1900;
  // Lets the library work out whether daylight saving time applies on that day.
  when.tm_isdst = -1;
  const std::time_t converted = std::mktime(&when);
  debug_printf(9, "mktime ret %ld (now = %ld) %d-%d-%d for %d-%d-%d\n",
               static_cast<long>(converted), static_cast<long>(now), when.tm_year + 1900,
               when.tm_mon + 1, when.tm_mday, year, month, mday);
  // mktime moves impossible dates on instead of refusing them: 31 February 2023 becomes 3 March,
  // and the changed month and day give it away.
  if (converted == static_cast<std::time_t>(-1) || when.tm_mon != month - 1 ||
      when.tm_mday != mday) {
    return "      Invalid date";
  }
  // The date stands for its local midnight, so today passes at any hour and tomorrow does not.
  if (converted > now) return "      Date is in the future";
  return std::string();
}

std::string trim_blanks(const std::string &text) {
  static const char *const blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

SurveyVerdict validate_survey_values(const ValidationValues &values, const ParamLookup &param,
                                     std::time_t now) {
  return Checker(values, param, now).run();
}
