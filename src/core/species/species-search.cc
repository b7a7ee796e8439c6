/*
 * Matches typed terms against species and family names and remembers the outcome for each species
 * id. Evaluating a family walks its rows, records a result for every species and answers for the
 * family row; a species row's visibility is then read back from those results. A new search
 * therefore starts with begin_evaluation() and evaluates families before asking about species. The
 * lower-cased visible names are kept by id and column, so forget_texts() has to be called when the
 * names change.
 */
#include "core/species/species-search.h"
#include "core/base/i18n.h"

#include <cstdlib>

#include "core/base/report.h"
#include "core/species/species-markup.h"

Glib::ustring normalise_search_text(const Glib::ustring &text) {
  std::string lower = text.lowercase().raw();
  // Searching bytes is enough: in UTF-8 a space byte is never part of a longer character. Tabs and
  // other blanks are kept.
  const size_t first = lower.find_first_not_of(' ');
  if (first == std::string::npos) return Glib::ustring();
  const size_t last = lower.find_last_not_of(' ');
  return lower.substr(first, last - first + 1);
}

std::vector<Glib::ustring> split_search_terms(const Glib::ustring &normalised_text) {
  std::vector<Glib::ustring> terms;
  const std::string &raw = normalised_text.raw();
  size_t start = 0;
  for (;;) {
    const size_t space = raw.find(' ', start);
    if (space == std::string::npos) break;
    terms.emplace_back(raw.substr(start, space - start));
    start = space + 1;
  }
  // The last piece is added even when empty, so the result has at least one term: "" gives one
  // empty term and "a  b" gives "a", "" and "b". An empty term is found in any text and so narrows
  // nothing.
  terms.emplace_back(raw.substr(start));
  return terms;
}

int search_mode_for_label(const Glib::ustring &label, bool *recognised) {
  static const struct {
    const char *label;
    int mode;
  } modes[] = {
      {N_("Common Name"), SEARCH_BY_COMMON_NAME},
      {N_("Scientific Name"), SEARCH_BY_SCIENTIFIC_NAME},
      {N_("Family Name"), SEARCH_BY_FAMILY_NAME},
      {N_("Spanish Name"), SEARCH_BY_SPANISH_NAME},
      {N_("Common + Scientific Names"), SEARCH_BY_BOTH_NAMES},
      {N_("Species Code"), SEARCH_BY_SPECIES_CODE},
  };
  // The drop-down shows the labels in the language of the interface.
  for (const auto &m : modes) {
    // Both the untranslated and the translated label are accepted. raw() compares bytes, whereas
    // comparing ustrings would follow the locale's collation.
    if (label.raw() == m.label || label.raw() == _(m.label)) {
      if (recognised) *recognised = true;
      return m.mode;
    }
  }
  if (recognised) *recognised = false;
  return SEARCH_BY_COMMON_NAME;
}

namespace {

// Names are mostly plain ASCII, whose lower case needs no Unicode tables.
std::string lower_case(std::string text) {
  for (char &c : text) {
    // The first non-ASCII byte hands the whole text to the Unicode conversion; the letters already
    // lowered are not changed by it.
    if (static_cast<unsigned char>(c) >= 0x80) return Glib::ustring(text).lowercase().raw();
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool text_matches_terms(const std::string &text, const std::vector<Glib::ustring> &terms) {
  // Terms are plain substrings and may occur in any order, even inside words or overlapping.
  for (const auto &term : terms) {
    if (text.find(term.raw()) == std::string::npos) return false;
  }
  return true;
}

std::string matched_text(const Glib::ustring &markup) {
  return lower_case(markup_visible_text(markup.raw()));
}

}  // namespace

bool markup_matches_terms(const Glib::ustring &markup, const std::vector<Glib::ustring> &terms) {
  return text_matches_terms(matched_text(markup), terms);
}

int species_code_of_terms(const std::vector<Glib::ustring> &terms) {
  if (terms.empty()) return 0;
  const std::string &term = terms.front().raw();
  long value = 0;
  for (char c : term) {
    // Stops at the first character that is not a digit: "12a" gives 12, while "a12" and "-5" give
    // 0.
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 0x7fffffff) return -1;  // no species has an id this large
  }
  return static_cast<int>(value);
}

NameColumn family_name_column(const NameDisplay &display) {
  // When neither name is shown, the scientific column is used.
  if (display.show_common_name && display.show_scientific_name) return NameColumn::BOTH;
  if (display.show_common_name) return NameColumn::COMMON;
  return NameColumn::SCIENTIFIC;
}

std::string search_debug_terms(const Glib::ustring &text, const std::vector<Glib::ustring> &terms) {
  std::string out = "\"" + text.raw() + "\" [";
  for (const auto &term : terms) out += " \"" + term.raw() + "\"";
  return out + " ]";
}

void SpeciesSearch::begin_evaluation() {
  // The count and the flags must be reset together, because record() changes the count only by the
  // difference to the old flag.
  found_count = 0;
  std::fill(match_cache.begin(), match_cache.end(), 0);
}

void SpeciesSearch::size_cache(size_t species_slots) { match_cache.assign(species_slots, 0); }

void SpeciesSearch::forget_texts() {
  for (Texts &texts : texts_) texts = Texts();
}

const std::string &SpeciesSearch::species_text(int species_id, NameColumn column,
                                               SpeciesRows &row) const {
  Texts &texts = texts_[static_cast<int>(column)];
  const size_t slot = static_cast<size_t>(species_id);
  // Both vectors grow together, so one slot number is valid in each. Growing can move the strings,
  // so a returned reference must not be held across a call for another id.
  if (slot >= texts.known.size()) {
    texts.known.resize(slot + 1, 0);
    texts.text.resize(slot + 1);
  }
  // A separate flag tells a name not yet read from one that is empty. The row has to stand on
  // species_id here, since the name comes from the row's current position.
  if (!texts.known[slot]) {
    texts.text[slot] = matched_text(row.name_markup(column));
    texts.known[slot] = 1;
  }
  return texts.text[slot];
}

// Called for its side effect: species_text() stores each of the four columns it is asked for.
void SpeciesSearch::learn_texts(int species_id, SpeciesRows &row) const {
  if (species_id < 0) return;
  for (NameColumn column :
       {NameColumn::COMMON, NameColumn::SCIENTIFIC, NameColumn::BOTH, NameColumn::SPANISH})
    species_text(species_id, column, row);
}

void SpeciesSearch::record(int species_id, bool match) {
  if (species_id < 0) return;
  const size_t slot = static_cast<size_t>(species_id);
  // The cache grows on demand, so an id beyond the size set by size_cache() is still recorded.
  if (slot >= match_cache.size()) match_cache.resize(slot + 1, 0);
  // A family may be evaluated more than once per re-filter; count each species once.
  const bool was = match_cache[slot] != 0;
  // The count moves only when the flag changes: miss to match adds 1, match to miss takes 1 away,
  // and a repeated result adds nothing. The last result recorded for an id stands.
  if (was != match) found_count += match ? 1 : -1;
  match_cache[slot] = match ? 1 : 0;
}

bool SpeciesSearch::species_visible(int species_id) const {
  // Without terms nothing shows, not even in the mode that shows all species.
  if (search_terms.empty()) return false;
  if (search_mode == SEARCH_ALL_SPECIES) return true;
  return species_id >= 0 && static_cast<size_t>(species_id) < match_cache.size() &&
         match_cache[species_id] != 0;
}

bool SpeciesSearch::species_matches(int species_id, SpeciesRows &row) const {
  NameColumn column = NameColumn::COMMON;
  switch (search_mode) {
    case SEARCH_BY_SCIENTIFIC_NAME:
      column = NameColumn::SCIENTIFIC;
      break;
    case SEARCH_BY_SPANISH_NAME:
      column = NameColumn::SPANISH;
      break;
    case SEARCH_BY_BOTH_NAMES:
      column = NameColumn::BOTH;
      break;
    case SEARCH_BY_SPECIES_CODE:
      // Compares ids alone, so no name is read in this mode.
      return species_id == species_code_of_terms(search_terms);
    // evaluate_family() answers family mode itself and does not call this method for it.
    case SEARCH_BY_FAMILY_NAME:
      assertion_failed("search_by != SEARCH_BY_FAMILY_NAME", "survey-ui", __LINE__);
    default:
      break;
  }
  // A negative id has no slot in the text cache, so its name is converted afresh each time.
  if (species_id < 0) return markup_matches_terms(row.name_markup(column), search_terms);
  return text_matches_terms(species_text(species_id, column, row), search_terms);
}

bool SpeciesSearch::evaluate_family(SpeciesRows &species, const NameDisplay &display) {
  if (search_terms.empty()) return false;
  // In these two modes one answer, the family's, is recorded for every species under it.
  if (search_mode == SEARCH_BY_FAMILY_NAME || search_mode == SEARCH_ALL_SPECIES) {
    bool match = search_mode == SEARCH_ALL_SPECIES;
    if (!match) {
      match =
          markup_matches_terms(species.family_markup(family_name_column(display)), search_terms);
      if (!match && display.show_spanish_name) {
        match = markup_matches_terms(species.family_markup(NameColumn::SPANISH), search_terms);
      }
    }
    while (species.next()) record(species.species_id(), match);
    return match;
  }
  bool any = false;
  // The walk goes on after the first match, because species that were not recorded would stay
  // hidden under a visible family.
  while (species.next()) {
    const int id = species.species_id();
    const bool match = species_matches(id, species);
    record(id, match);
    any = any || match;
  }
  return any;
}
