#pragma once

// Quick species entry: what a typed text such as "kelp bass 2" or "5602 f"
// means, which species it can mark with which abundance, and what the status
// line says about it.  No widgets here; the pages' fields are thin views.
#include <glibmm/ustring.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct AbundanceChoice;
template <typename T>
class IdTable;
using AbundanceChoiceList = IdTable<AbundanceChoice>;
struct SpeciesListEntry;

// Lower case, accents dropped ("Señorita" -> "senorita"), every run of blanks
// one space, none at the ends.
std::string fold_for_matching(const Glib::ustring &text);

// Type-ahead in the species trees: the typed text begins the name or one of
// its words, in any case and with accents optional.
bool name_begins_with(const Glib::ustring &name, const Glib::ustring &typed);

// One species the field can mark.
struct QuickSpecies {
  int id = 0;
  Glib::ustring common_name;
  Glib::ustring scientific_name;
  Glib::ustring spanish_name;
  // Type 2 invertebrates are marked with the shared list, as in the popup.
  bool uses_shared_choices = false;
};

// The species of a store's list; with `unlisted_only`, those the view does
// not list (the unlisted page's).
std::vector<QuickSpecies> quick_species_of(const std::vector<SpeciesListEntry> &list,
                                           bool unlisted_only);

// Better matches sort first.
enum class MatchRank { ID = 0, EXACT_NAME, NAME_START, WORD_START, CONTAINS };

struct QuickMatch {
  size_t index;  // into the index's species
  MatchRank rank;
  int name;  // 0 common, 1 scientific, 2 Spanish: the name that matched best
};

// How clearly a match names its species, 0 best: the exact ID; a whole name;
// a word start (or the start) of a common or Spanish name; one of a
// scientific name; the text inside a word.  Enter takes the best match when
// no other shares its tier.
int match_tier(const QuickMatch &m);

// The species of one page, folded once, matched on every keystroke.
class QuickEntryIndex {
 public:
  void assign(std::vector<QuickSpecies> species);
  const std::vector<QuickSpecies> &species() const { return species_; }
  // The matches of a folded query, best first, at most `limit` of them;
  // `total` receives the number of all matches.
  std::vector<QuickMatch> match(const std::string &folded_query, size_t limit, size_t *total) const;
  // The species that a folded query names without doubt: its exact ID or
  // the one species whose whole name it is; otherwise the only match.
  // -1 when there is none or more than one.
  long find_species(const std::string &folded_query, size_t *total) const;
  // A text that names this species without doubt: its common name, else its
  // scientific name, else its ID.
  Glib::ustring unique_text(size_t index) const;
  long position_of_id(int id) const;

 private:
  struct Folded {
    std::string names[3];
  };
  bool best_match(size_t i, const std::string &query, const std::vector<std::string> &words,
                  int query_id, QuickMatch &out) const;
  size_t exact_name_count(const std::string &folded) const;
  std::vector<QuickSpecies> species_;
  std::vector<Folded> folded_;
};

// The abundance keys of one choice list: digits by the order of the real
// choices (0 clears), first letters where no two choices share them.
class AbundanceKeys {
 public:
  AbundanceKeys() = default;
  AbundanceKeys(const std::vector<AbundanceChoice> *choices, bool has_abundance);
  // The same for a list of the data set.
  AbundanceKeys(const AbundanceChoiceList *choices, bool has_abundance);

  enum class Outcome { CODE, NO_KEY, NO_SUCH_DIGIT, SHARED_LETTER, UNKNOWN_LETTER, NO_CHOICES };
  struct Result {
    Outcome outcome = Outcome::NO_KEY;
    int code = 0;
    Glib::ustring label;
  };
  // key: 0 for none, a digit '0'...'9' or a lower-case letter.
  Result resolve(gunichar key) const;
  // Whether a letter stands for a choice of this list (shared or not).
  bool is_letter(gunichar letter) const;
  // "1-4 or s, f, m, a", for the status line.
  Glib::ustring hint() const;
  bool empty() const { return choices_.empty(); }

 private:
  struct Key {
    int code;
    Glib::ustring label;
    gunichar letter;
  };
  std::vector<Key> choices_;
  bool has_abundance_ = true;
};

// A typed text split into the species part and the abundance key after it.
struct QuickEntryText {
  std::string species;  // folded
  gunichar key = 0;     // 0 none, a digit or a lower-case letter
};
// The last word is the key when it is one digit, or one letter that stands
// for a choice (`is_key_letter`), and a species part comes before it; a digit
// right after letters ("bass2") is a key too.
QuickEntryText split_quick_entry(const Glib::ustring &text,
                                 const std::function<bool(gunichar)> &is_key_letter);

// What Enter would do with the field's text.
struct QuickEntryOutcome {
  bool can_mark = false;
  int species_id = -1;
  long species_index = -1;
  int code = 0;
  Glib::ustring status;
  std::vector<QuickMatch> list;  // the completion list, best first
};

// Everything a keystroke recomputes.  `picked` is the species chosen in the
// completion list (-1 for none), which wins over the typed name.
class QuickEntry {
 public:
  static constexpr size_t LIST_LIMIT = 10;

  void set_species(std::vector<QuickSpecies> species) { index_.assign(std::move(species)); }
  void set_choices(const AbundanceKeys &own, const AbundanceKeys &shared) {
    own_ = own;
    shared_ = shared;
  }
  const QuickEntryIndex &index() const { return index_; }

  QuickEntryOutcome evaluate(const Glib::ustring &text, long picked = -1) const;

 private:
  // The names the whole text, trailing letter included, starts words of.
  std::vector<QuickMatch> continued_names(const Glib::ustring &text,
                                          const QuickEntryText &parts) const;
  Glib::ustring key_or_name_status(gunichar key, const AbundanceKeys &keys,
                                   const std::vector<QuickMatch> &names) const;
  QuickEntryIndex index_;
  AbundanceKeys own_, shared_;
};

// "Kelp Bass (Paralabrax clathratus)": the names as the status line and the
// completion list show them.
Glib::ustring quick_species_title(const QuickSpecies &species);
// The completion list's line: "0101: Kelp Bass (Paralabrax clathratus)",
// with the Spanish name when that is what matched.
Glib::ustring quick_list_line(const QuickSpecies &species, int matched_name);
