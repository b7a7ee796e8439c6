/*
 * Supplies the choices, typed lookup, titles, questions and legends for the survey-info pages as
 * plain functions over their arguments, with no state kept between calls. Only the current year
 * comes from outside, from the system clock. Choice lists pair a stored number with its label,
 * while the typed lookup answers with a position in the list of keys, not with that number.
 */
#include "core/survey/survey-info-rules.h"

#include "core/base/i18n.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <glibmm/markup.h>

const char *const NO_LOCATION_TEXT =
    "Please select a survey location and type on the Survey Info Part 1 tab.";

// With n = 5 and start = 2 the result is 2, 3, 4, 0, 1. A negative start counts as 0, and a start
// at or past n leaves the first loop empty, so the second gives the plain order 0 to n-1. Each
// index appears exactly once either way.
std::vector<size_t> fill_order(size_t n, int start) {
  std::vector<size_t> order;
  size_t first = start < 0 ? 0 : static_cast<size_t>(start);
  for (size_t i = first; i < n; i++)
    order.push_back(i);
  for (size_t i = 0; i < std::min(first, n); i++)
    order.push_back(i);
  return order;
}

IdLabelPairs month_choices() {
  // Shown in the drop-down, so that "dic" finds "diciembre" in Spanish.
  static const char *const names[] = {N_("January"), N_("February"), N_("March"),
                                      N_("April"),   N_("May"),      N_("June"),
                                      N_("July"),    N_("August"),   N_("September"),
                                      N_("October"), N_("November"), N_("December")};
  IdLabelPairs months;
  // Ids run from 1 while the array starts at 0. The names are only marked for translation above
  // and are translated here, on each call, so the labels follow the language in force.
  for (int m = 1; m <= 12; m++)
    months.emplace_back(m, _(names[m - 1]));
  return months;
}

namespace {

bool starts_word(const std::string &label, const std::string &typed) {
  // Looks at each occurrence, not just the first: "an" in "san ana" fails at position 1 but
  // matches at 4, after the space.
  for (size_t at = label.find(typed); at != std::string::npos; at = label.find(typed, at + 1)) {
    if (at == 0 || label[at - 1] == ' ') return true;
  }
  return false;
}

bool all_digits(const std::string &text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c >= '0' && c <= '9';
  });
}

}  // namespace

// Each rule is tried on all keys before the next, looser one, so a whole match wins wherever it
// stands: "1" picks "1" even when "10" comes earlier. Within one rule the first key in list order
// wins. The comparison is by bytes, so the typed text must be folded the same way as the keys.
long typed_choice(const std::vector<std::string> &keys, const std::string &typed) {
  if (typed.empty()) return -1;
  const auto first = [&keys](auto &&fits) -> long {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (fits(keys[i])) return static_cast<long>(i);
    }
    return -1;
  };
  long found = first([&](const std::string &k) { return k == typed; });
  if (found < 0) found = first([&](const std::string &k) { return k.rfind(typed, 0) == 0; });
  if (found < 0) found = first([&](const std::string &k) { return starts_word(k, typed); });
  // "7" or "26" for a year: its last digits.
  if (found < 0 && all_digits(typed)) {
    found = first([&](const std::string &k) {
      // The length test comes first because the subtraction is unsigned and would wrap for a
      // shorter key. With "26" and "2026" the last two bytes are compared from position 2.
      return k.size() > typed.size() && k.compare(k.size() - typed.size(), typed.size(), typed) == 0;
    });
  }
  return found;
}

IdLabelPairs day_choices() {
  IdLabelPairs days;
  for (int d = 1; d <= 31; d++)
    days.emplace_back(d, Glib::ustring::format(d));
  return days;
}

IdLabelPairs year_choices(int current_year) {
  IdLabelPairs years;
  // For 2026 this gives 2026, 2025, 2024 and 2023.
  for (int y = current_year; y > current_year - 4; y--)
    years.emplace_back(y, Glib::ustring::format(y));
  return years;
}

int current_local_year() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // tm_year counts from 1900.
  return local.tm_year + 1900;
}

int loaded_year(const Glib::ustring &text) {
  const int year = std::atoi(text.c_str());
  return year > 0 ? year : 0;
}

// For 2024, 5, 3 with "10:00", "Reef" and base "Survey" the title is "2024-05-03 10:00 - Reef -
// Survey". The date goes only when all three numbers are 0; a partly chosen one stays, as in
// "2024-05-00".
Glib::ustring survey_title(int year, int month, int mday, const Glib::ustring &dive_start_label,
                           const Glib::ustring &zone_name, const Glib::ustring &base_title) {
  char date[64];
  snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, mday);
  Glib::ustring title = date;
  if (title == "0000-00-00")
    title.clear();
  if (!dive_start_label.empty())
    title += " " + dive_start_label;
  if (!zone_name.empty()) {
    if (!title.empty())
      title += " - ";
    title += zone_name;
  }
  if (!title.empty())
    title += " - ";
  return title + base_title;
}

// A species can stay in the map with code 0, so the map's size would count too many.
int count_marked_species(const std::map<int, int> &species_abundance) {
  return static_cast<int>(std::count_if(species_abundance.begin(), species_abundance.end(),
                                        [](const auto &entry) { return entry.second != 0; }));
}

Glib::ustring species_loss_question(int count) {
  return Glib::ustring::format(count) +
         " species you have selected will be lost if you change the survey region!\n"
         "Do you want to change the survey region and start over selecting species?\n"
         "Click Yes to proceed and clear the selected species,\n"
         "or Cancel to leave the survey region as it was for now.";
}

Glib::ustring type_change_loss_question(int count) {
  return Glib::ustring::format(count) +
         " species you have selected will be lost if you change the survey type!\n"
         "The new survey type does not record them, so they would not be sent.\n"
         "Click Yes to proceed and clear those species,\n"
         "or Cancel to leave the survey type as it was for now.";
}

Glib::ustring temp_unit_label(const Glib::ustring &unit) {
  // Only an exact capital "C" means Celsius; any other text, a lower-case "c" included, gives
  // Fahrenheit.
  return unit == "C" ? "Celsius" : "Fahrenheit";
}

Glib::ustring conditions_instructions(bool has_abundance) {
  if (has_abundance)
    return "Please enter information about your survey conditions:";
  return "Please enter information about your survey conditions; since this is a "
         "species-only survey, all fields are optional except bottom time:";
}

namespace {

// A template so that vectors and id tables share one body; it needs only size() and indexing by
// position. Lines follow the order of the ids, and a repeated id gives a repeated line.
template <typename Texts>
Glib::ustring legend_of(const std::vector<int> &habitat_ids, const Texts &names,
                        const Texts &descriptions) {
  Glib::ustring legend;
  for (int id : habitat_ids) {
    // Tested before the cast: -1 would turn into a huge index and add a line with no text.
    if (id < 0)
      continue;
    size_t at = static_cast<size_t>(id);
    if (!legend.empty())
      legend += "\n";
    // Data-set text, so a stray "&" or "<" must not blank the whole legend.
    legend += "<b>" + Glib::Markup::escape_text(at < names.size() ? names[at] : "") + "</b> " +
              Glib::Markup::escape_text(at < descriptions.size() ? descriptions[at] : "");
  }
  return legend;
}

}  // namespace

Glib::ustring habitat_legend(const std::vector<int> &habitat_ids,
                             const std::vector<Glib::ustring> &names,
                             const std::vector<Glib::ustring> &descriptions) {
  return legend_of(habitat_ids, names, descriptions);
}

Glib::ustring habitat_legend(const IdTable<int> &habitat_ids, const IdTable<Glib::ustring> &names,
                             const IdTable<Glib::ustring> &descriptions) {
  std::vector<int> used;
  used.reserve(habitat_ids.stored());
  // Only the stored value, the habitat id, is passed on; the position it is stored under is
  // dropped.
  for (const auto &entry : habitat_ids.entries()) used.push_back(entry.second);
  return legend_of(used, names, descriptions);
}
