#pragma once

#include <glibmm/ustring.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int SEARCH_BY_COMMON_NAME = 1;
constexpr int SEARCH_BY_SCIENTIFIC_NAME = 2;
constexpr int SEARCH_BY_FAMILY_NAME = 3;
constexpr int SEARCH_BY_SPANISH_NAME = 4;
constexpr int SEARCH_BY_BOTH_NAMES = 5;
constexpr int SEARCH_BY_SPECIES_CODE = 6;
constexpr int SEARCH_ALL_SPECIES = 7;

// The name columns a search can look at.
enum class NameColumn { COMMON, SCIENTIFIC, BOTH, SPANISH };

// Which names the species pages show at the moment.
struct NameDisplay {
  bool show_common_name = false;
  bool show_scientific_name = false;
  bool show_spanish_name = false;
};

// One family row and the species rows under it, walked once in store order.
class SpeciesRows {
 public:
  virtual ~SpeciesRows() = default;
  // Read only when the family's own names are searched.
  virtual Glib::ustring family_markup(NameColumn column) const = 0;
  // Moves to the next species row (the first on the first call).
  virtual bool next() = 0;
  virtual int species_id() const = 0;
  virtual Glib::ustring name_markup(NameColumn column) const = 0;
};

// The search text lower-cased and stripped of spaces at both ends.
Glib::ustring normalise_search_text(const Glib::ustring &text);
// Pieces between spaces; adjacent spaces give empty terms.
std::vector<Glib::ustring> split_search_terms(const Glib::ustring &normalised_text);
// Mode for the label of the "species_search_by" item; unknown labels search common names.
int search_mode_for_label(const Glib::ustring &label, bool *recognised = nullptr);
// True when every term occurs in the visible, lower-cased text of the markup.
bool markup_matches_terms(const Glib::ustring &markup, const std::vector<Glib::ustring> &terms);
// The leading integer of the first term (0 when it has none).
int species_code_of_terms(const std::vector<Glib::ustring> &terms);
// The name column a family row is matched on in family mode.
NameColumn family_name_column(const NameDisplay &display);
// "\"text\" [ \"t1\" \"t2\" ]" for the search's debug line.
std::string search_debug_terms(const Glib::ustring &text, const std::vector<Glib::ustring> &terms);

// The state of the unlisted page's search and the rules of its found filter.
class SpeciesSearch {
 public:
  std::vector<Glib::ustring> search_terms;
  int search_mode = SEARCH_BY_COMMON_NAME;
  int found_count = 0;
  // One byte per species id: whether the species matched the current search.
  std::vector<std::uint8_t> match_cache;

  // Forgets the results of the previous evaluation; the filter then counts anew.
  void begin_evaluation();
  void size_cache(size_t species_slots);
  // The store was refilled: the names read for each species id are forgotten.
  void forget_texts();

  // Visibility of a family row; matches and records every species under it.
  bool evaluate_family(SpeciesRows &family, const NameDisplay &display);
  // Visibility of a species row: the result recorded with its family.
  bool species_visible(int species_id) const;
  // Whether one species matches in any mode but family mode.
  bool species_matches(int species_id, SpeciesRows &row) const;
  // Reads the species' names as matching sees them, ahead of the first search,
  // so that no key has to wait for them.
  void learn_texts(int species_id, SpeciesRows &row) const;

 private:
  void record(int species_id, bool match);
  // A species' name as matching sees it: its visible text, lower-cased.
  // Read from its row on the first search after the store was filled, so
  // that a keystroke reads and converts no name again.
  const std::string &species_text(int species_id, NameColumn column, SpeciesRows &row) const;

  struct Texts {
    std::vector<std::string> text;
    std::vector<std::uint8_t> known;
  };
  mutable Texts texts_[4];
};
