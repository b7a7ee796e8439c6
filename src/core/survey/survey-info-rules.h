#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glibmm/ustring.h>

#include "core/data/id-table.h"

// Rules of the survey-info pages that need no widget.

using IdLabelPairs = std::vector<std::pair<int, Glib::ustring>>;

// Indices start..n-1 followed by 0..min(start, n)-1.
std::vector<size_t> fill_order(size_t n, int start);

IdLabelPairs month_choices();
// The choice a typed text picks in a drop-down whose choices are known by
// these folded keys: a whole key, else the first that begins with it, else
// one of whose words it begins, else (digits) one that ends with it; -1 for none.
long typed_choice(const std::vector<std::string> &keys, const std::string &typed);
IdLabelPairs day_choices();
// The current year first, then the three before it.
IdLabelPairs year_choices(int current_year);
int current_local_year();
// The year a saved survey holds: the leading number of its text, or 0 (no
// year) for "0000", a text without digits or a number below 1. A loaded year
// is kept even when the year drop-down does not offer it.
int loaded_year(const Glib::ustring &text);

// Date, dive start and zone name in front of the base title; empty parts
// (a date of all zeros, no dive start, no zone name) are left out.
Glib::ustring survey_title(int year, int month, int mday, const Glib::ustring &dive_start_label,
                           const Glib::ustring &zone_name, const Glib::ustring &base_title);

// Number of species marked with a code other than 0.
int count_marked_species(const std::map<int, int> &species_abundance);
Glib::ustring species_loss_question(int count);
// The same question when a new survey type would hide that many marked species.
Glib::ustring type_change_loss_question(int count);

extern const char *const NO_LOCATION_TEXT;

// Unit label for the one-letter unit of a saved survey.
Glib::ustring temp_unit_label(const Glib::ustring &unit);

Glib::ustring conditions_instructions(bool has_abundance);

// One line per habitat position in use: the name in bold, then the
// description.  Ids without a record give empty texts.
Glib::ustring habitat_legend(const std::vector<int> &habitat_ids,
                             const std::vector<Glib::ustring> &names,
                             const std::vector<Glib::ustring> &descriptions);
// The same from the tables, by the positions that exist.
Glib::ustring habitat_legend(const IdTable<int> &habitat_ids, const IdTable<Glib::ustring> &names,
                             const IdTable<Glib::ustring> &descriptions);
