/*
 * Interprets a line such as "garibaldi 3" as a species and an abundance key. The text is folded,
 * split into species text and key, and the species text is matched against folded names or IDs,
 * ranked by tier. QuickEntry::evaluate ties this together: it settles on a species when the best
 * match has its tier to itself or one was picked, resolves the key through the survey's own or the
 * shared choices, and reports what can be marked or what to type next. The index has to be filled
 * through assign before it can match anything.
 */
#include "core/species/quick-entry.h"

#include <algorithm>
#include <cstdio>

#include "core/base/i18n.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"
#include "core/species/species-lists.h"

// Lower-cases, strips accents and tidies blanks, so " Pez  Ángel " becomes "pez angel". Names and
// typed text have to pass through here alike, since the matching below compares bytes.
std::string fold_for_matching(const Glib::ustring &text) {
  std::string out;
  out.reserve(text.bytes());
  bool blank = false;
  auto add = [&](gunichar c) {
    if (g_unichar_isspace(c)) {
      // A blank is only remembered here and written before the next character, which drops leading
      // and trailing blanks and joins runs into one.
      blank = !out.empty();
      return;
    }
    if (blank) out += ' ';
    blank = false;
    // g_unichar_to_utf8 may need up to six bytes and adds no terminator, hence the append by
    // length.
    char bytes[6];
    out.append(bytes, g_unichar_to_utf8(g_unichar_tolower(c), bytes));
  };
  // Most names are plain ASCII and need no decomposition.
  bool ascii = true;
  for (unsigned char c : text.raw()) ascii = ascii && c < 0x80;
  if (ascii) {
    for (unsigned char c : text.raw()) add(c);
    return out;
  }
  // The decomposition splits an accented letter into its base letter and a combining mark, and the
  // marks are then left out.
  for (gunichar c : text.normalize(Glib::NORMALIZE_NFKD)) {
    if (!g_unichar_ismark(c)) add(c);
  }
  return out;
}

namespace {

bool starts_with(const std::string &text, const std::string &prefix, size_t at = 0) {
  // The size test also keeps compare from throwing when the position lies past the end of the
  // text.
  return text.size() >= at + prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// Bytes of a multi-byte character count as part of a word.
bool word_char(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || g_ascii_isalnum(b);
}

bool word_start_at(const std::string &name, size_t at) {
  // Punctuation ends a word as a blank does, so "brien" starts a word in "o'brien".
  return at == 0 || !word_char(name[at - 1]);
}

std::vector<std::string> split_words(const std::string &folded) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= folded.size()) {
    const size_t end = std::min(folded.find(' ', start), folded.size());
    if (end > start) words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The query starts a word of the name, or each of its words starts a word of
// the name, in order ("cal sheep" in "california sheephead").
bool word_start_match(const std::string &name, const std::string &query,
                      const std::vector<std::string> &words) {
  // All occurrences are tried, because the first may sit inside a word: "ray" in "gray ray" fails
  // at 1 and succeeds at 5. An empty query would match any name at 0, so callers turn it away
  // beforehand.
  for (size_t at = name.find(query); at != std::string::npos; at = name.find(query, at + 1)) {
    if (word_start_at(name, at)) return true;
  }
  if (words.size() < 2) return false;
  size_t from = 0;
  for (const std::string &word : words) {
    size_t at = name.find(word, from);
    while (at != std::string::npos && !word_start_at(name, at)) at = name.find(word, at + 1);
    if (at == std::string::npos) return false;
    // The search goes on behind the matched letters, which enforces the word order: for "cal
    // sheep", "cal" matches at 0 and "sheep" is then looked for from 3.
    from = at + word.size();
  }
  return true;
}

bool contains_match(const std::string &name, const std::string &query,
                    const std::vector<std::string> &words) {
  if (name.find(query) != std::string::npos) return true;
  if (words.size() < 2) return false;
  // Unlike word_start_match, the words may come in any order and may overlap in the name.
  for (const std::string &word : words) {
    if (name.find(word) == std::string::npos) return false;
  }
  return true;
}

// The ID a query of digits names ("0101" and "101:" both name 101); -1 otherwise.
int query_id(const std::string &query, std::string &digits) {
  digits = query;
  if (!digits.empty() && digits.back() == ':') digits.pop_back();
  // Nine digits at most keep std::stoi within the range of int, so it cannot throw here.
  if (digits.empty() || digits.size() > 9) return -1;
  for (char c : digits) {
    if (!g_ascii_isdigit(c)) return -1;
  }
  return std::stoi(digits);
}

std::string id_text(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", id);
  return text;
}

}  // namespace

// Groups the ranks by how sure a match is, lower being better. Starting the name and starting a
// later word count the same, so neither settles a species over the other. A scientific name that
// starts with the text comes one tier behind a common or Spanish one.
int match_tier(const QuickMatch &m) {
  switch (m.rank) {
    case MatchRank::ID:
      return 0;
    case MatchRank::EXACT_NAME:
      return 1;
    case MatchRank::NAME_START:
    case MatchRank::WORD_START:
      return m.name == 1 ? 3 : 2;
    case MatchRank::CONTAINS:
      break;
  }
  return 4;
}

std::vector<QuickSpecies> quick_species_of(const std::vector<SpeciesListEntry> &list,
                                           bool unlisted_only) {
  std::vector<QuickSpecies> out;
  out.reserve(list.size());
  for (const SpeciesListEntry &e : list) {
    if (unlisted_only && e.is_listed) continue;
    const SpeciesEntry &s = *e.species;
    out.push_back(
        {s.id, s.common_name, s.scientific_name, s.spanish_name, s.invertebrate_type == 2});
  }
  return out;
}

bool name_begins_with(const Glib::ustring &name, const Glib::ustring &typed) {
  const std::string key = fold_for_matching(typed);
  if (key.empty()) return false;
  // The typed text may start any word of the name, not just the first.
  return word_start_match(fold_for_matching(name), key, split_words(key));
}

void QuickEntryIndex::assign(std::vector<QuickSpecies> species) {
  species_ = std::move(species);
  // Both vectors share their indexes, so they have to be filled together. Folding once here spares
  // each match from folding all names again. The slots are 0 for the common, 1 for the scientific
  // and 2 for the Spanish name, the same numbers QuickMatch::name carries.
  folded_.assign(species_.size(), {});
  for (size_t i = 0; i < species_.size(); ++i) {
    folded_[i].names[0] = fold_for_matching(species_[i].common_name);
    folded_[i].names[1] = fold_for_matching(species_[i].scientific_name);
    folded_[i].names[2] = fold_for_matching(species_[i].spanish_name);
  }
}

// Finds the strongest way one species matches. An ID query looks at IDs alone; otherwise the three
// names compete. On false, the caller must ignore what is left in out.
bool QuickEntryIndex::best_match(size_t i, const std::string &query,
                                 const std::vector<std::string> &words, int id,
                                 QuickMatch &out) const {
  if (id >= 0) {
    out = {i, MatchRank::ID, 0};
    if (species_[i].id == id) return true;
    const std::string &digits = words.front();
    out.rank = MatchRank::NAME_START;
    // Both the padded and the plain ID are tried: for species 101, "01" matches "0101" and "10"
    // matches "101".
    return starts_with(id_text(species_[i].id), digits) ||
           starts_with(std::to_string(species_[i].id), digits);
  }
  bool found = false;
  for (int n = 0; n < 3; ++n) {
    const std::string &name = folded_[i].names[n];
    MatchRank rank;
    // A name shorter than the text can still hold each typed word ("o' brien").
    if (name.size() >= query.size() && name.compare(0, query.size(), query) == 0) {
      // The text begins the name, so equal lengths mean the two are identical.
      rank = name.size() == query.size() ? MatchRank::EXACT_NAME : MatchRank::NAME_START;
    } else if (word_start_match(name, query, words)) {
      rank = MatchRank::WORD_START;
    } else if (contains_match(name, query, words)) {
      rank = MatchRank::CONTAINS;
    } else {
      continue;
    }
    const QuickMatch m{i, rank, n};
    // The found flag has to be tested first, since out may still hold the previous species' match.
    // On a full tie the earlier name slot stays.
    if (!found || match_tier(m) < match_tier(out) ||
        (match_tier(m) == match_tier(out) && rank < out.rank)) {
      out = m;
    }
    found = true;
  }
  return found;
}

std::vector<QuickMatch> QuickEntryIndex::match(const std::string &query, size_t limit,
                                               size_t *total) const {
  std::vector<QuickMatch> found;
  if (total) *total = 0;
  if (query.empty()) return found;
  std::string digits;
  const int id = query_id(query, digits);
  // A query of digits is matched against the IDs as the ID column shows them.
  const std::vector<std::string> words =
      id >= 0 ? std::vector<std::string>{digits} : split_words(query);
  QuickMatch m{};
  for (size_t i = 0; i < species_.size(); ++i) {
    if (best_match(i, query, words, id, m)) found.push_back(m);
  }
  // Set before the list is cut, so callers can report how many species match beyond the limit.
  if (total) *total = found.size();
  // Sorts by tier, then rank, then name slot. Among equals the shorter folded name wins, as the
  // typed text covers more of it, and the ID settles the rest so the order does not vary.
  auto better = [this](const QuickMatch &a, const QuickMatch &b) {
    if (match_tier(a) != match_tier(b)) return match_tier(a) < match_tier(b);
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.name != b.name) return a.name < b.name;
    const size_t la = folded_[a.index].names[a.name].size();
    const size_t lb = folded_[b.index].names[b.name].size();
    if (la != lb) return la < lb;
    return species_[a.index].id < species_[b.index].id;
  };
  const size_t kept = std::min(limit, found.size());
  // Sorts just the part that is kept; the remaining matches need no order because resize drops
  // them.
  std::partial_sort(found.begin(), found.begin() + kept, found.end(), better);
  found.resize(kept);
  return found;
}

namespace {

// The match Enter takes without doubt: the top one when no other shares its
// tier, else the only one.
long undoubted(const std::vector<QuickMatch> &best, size_t total) {
  if (best.empty()) return -1;
  // Relies on the list being sorted best first and cut to no fewer than two entries, or a rival in
  // the same tier would go unseen. An exact name (tier 1) beside a name start (tier 2) is settled;
  // two name starts are not.
  const bool alone = best.size() == 1 || match_tier(best[1]) != match_tier(best[0]);
  return alone || total == 1 ? static_cast<long>(best[0].index) : -1;
}

}  // namespace

long QuickEntryIndex::find_species(const std::string &query, size_t *total) const {
  size_t count = 0;
  // The best match and its runner-up are enough to tell whether the best one is in doubt.
  const std::vector<QuickMatch> best = match(query, 2, &count);
  if (total) *total = count;
  return undoubted(best, count);
}

size_t QuickEntryIndex::exact_name_count(const std::string &folded) const {
  size_t n = 0;
  for (const Folded &f : folded_) {
    // Counts species rather than names: one whose common and scientific names fold alike adds 1,
    // not 2.
    n += f.names[0] == folded || f.names[1] == folded || f.names[2] == folded;
  }
  return n;
}

// Gives a text that singles out the species: its common name, else its scientific name, else its
// padded ID. A name qualifies when no other species carries it in any of its three names, Spanish
// included.
Glib::ustring QuickEntryIndex::unique_text(size_t index) const {
  const QuickSpecies &s = species_[index];
  for (int n = 0; n < 2; ++n) {
    const std::string &folded = folded_[index].names[n];
    if (!folded.empty() && exact_name_count(folded) == 1) {
      return n == 0 ? s.common_name : s.scientific_name;
    }
  }
  return id_text(s.id);
}

long QuickEntryIndex::position_of_id(int id) const {
  for (size_t i = 0; i < species_.size(); ++i) {
    if (species_[i].id == id) return static_cast<long>(i);
  }
  return -1;
}

namespace {

gunichar first_letter(const Glib::ustring &label) {
  // Back in a Glib::ustring, index 0 is a whole character and not a byte. Folding makes the letter
  // comparable with typed keys, which are folded too.
  const Glib::ustring folded = fold_for_matching(label);
  if (folded.empty()) return 0;
  const gunichar c = folded[0];
  return g_unichar_isalpha(c) ? c : 0;
}

}  // namespace

AbundanceKeys::AbundanceKeys(const std::vector<AbundanceChoice> *choices, bool has_abundance)
    : has_abundance_(has_abundance) {
  if (!choices) return;
  // The "None" entry and the fillers of gaps carry no response id.
  for (const AbundanceChoice &c : *choices) {
    if (c.response_id != -1) choices_.push_back({c.abun, c.label, first_letter(c.label)});
  }
}

AbundanceKeys::AbundanceKeys(const AbundanceChoiceList *choices, bool has_abundance)
    : has_abundance_(has_abundance) {
  if (!choices) return;
  // The fillers of gaps are not stored; "None" carries no response id.
  for (const auto &[code, c] : choices->entries()) {
    if (c.response_id != -1) choices_.push_back({c.abun, c.label, first_letter(c.label)});
  }
}

bool AbundanceKeys::is_letter(gunichar letter) const {
  return std::any_of(choices_.begin(), choices_.end(),
                     [letter](const Key &k) { return k.letter == letter; });
}

// Turns a typed key into an abundance code or the reason there is none. A key of 0 means that none
// was typed, which is different from the digit '0'.
AbundanceKeys::Result AbundanceKeys::resolve(gunichar key) const {
  Result r;
  if (choices_.empty()) {
    r.outcome = Outcome::NO_CHOICES;
    return r;
  }
  if (key == 0) {
    // A key is required where there is a real choice to make. Without abundance, or with a single
    // choice, the first one is taken.
    if (has_abundance_ && choices_.size() > 1) return r;
    return {Outcome::CODE, choices_[0].code, choices_[0].label};
  }
  if (key >= '0' && key <= '9') {
    const size_t digit = key - '0';
    if (digit == 0) return {Outcome::CODE, 0, "None (clears the mark)"};
    if (digit > choices_.size()) {
      r.outcome = Outcome::NO_SUCH_DIGIT;
      return r;
    }
    // Digits count positions in the list and are not codes: with choices coded 5 and 7, the key 2
    // gives code 7.
    return {Outcome::CODE, choices_[digit - 1].code, choices_[digit - 1].label};
  }
  std::vector<const Key *> found;
  for (const Key &k : choices_) {
    if (k.letter == key) found.push_back(&k);
  }
  if (found.size() == 1) return {Outcome::CODE, found[0]->code, found[0]->label};
  if (found.empty()) {
    r.outcome = Outcome::UNKNOWN_LETTER;
    return r;
  }
  r.outcome = Outcome::SHARED_LETTER;
  for (size_t i = 0; i < found.size(); ++i) {
    // Joins the labels as "A, B and C", with "and" before the last.
    if (i > 0) r.label += i + 1 == found.size() ? " and " : ", ";
    r.label += found[i]->label;
  }
  return r;
}

Glib::ustring AbundanceKeys::hint() const {
  Glib::ustring text =
      choices_.size() == 1 ? Glib::ustring("1") : Glib::ustring::compose("1-%1", choices_.size());
  Glib::ustring letters;
  for (const Key &k : choices_) {
    if (!k.letter) continue;
    // Letters shared by several choices are left out, as resolve would refuse them. Single, Few,
    // Many and Abundant give "1-4 or s, f, m, a".
    const auto same = std::count_if(choices_.begin(), choices_.end(),
                                    [&k](const Key &o) { return o.letter == k.letter; });
    if (same != 1) continue;
    if (!letters.empty()) letters += ", ";
    letters += k.letter;
  }
  return letters.empty() ? text : text + " or " + letters;
}

// Splits off a final abundance key: "garibaldi 3" and "garibaldi3" both give "garibaldi" and the
// key 3. A lone word or digit stays species text, and a letter needs a blank before it.
QuickEntryText split_quick_entry(const Glib::ustring &text,
                                 const std::function<bool(gunichar)> &is_key_letter) {
  QuickEntryText out;
  out.species = fold_for_matching(text);
  std::string &s = out.species;
  const size_t blank = s.rfind(' ');
  if (blank != std::string::npos) {
    const Glib::ustring last(s.substr(blank + 1));
    const gunichar c = last.size() == 1 ? last[0] : 0;
    // A letter that is no abundance key stays in the species text, where it can be the start of
    // the name's next word.
    if ((c >= '0' && c <= '9') || (c && g_unichar_isalpha(c) && is_key_letter(c))) {
      out.key = c;
      s.erase(blank);
      return out;
    }
  }
  // The letter before the digit is required so that an ID typed as "1013" is not cut into 101 and
  // 3.
  if (s.size() >= 2 && g_ascii_isdigit(s.back()) && g_ascii_isalpha(s[s.size() - 2])) {
    out.key = static_cast<unsigned char>(s.back());
    s.pop_back();
  }
  return out;
}

Glib::ustring quick_species_title(const QuickSpecies &s) {
  if (s.common_name.empty()) return s.scientific_name;
  if (s.scientific_name.empty() || s.scientific_name == s.common_name) return s.common_name;
  return s.common_name + " (" + s.scientific_name + ")";
}

Glib::ustring quick_list_line(const QuickSpecies &s, int matched_name) {
  Glib::ustring line = id_text(s.id) + ": " + quick_species_title(s);
  if (matched_name == 2 && !s.spanish_name.empty()) line += " \u2013 " + s.spanish_name;
  return line;
}

namespace {

const char *const HINT = "Type a species ID or a few letters of its name, an abundance key, Enter";

Glib::ustring key_text(gunichar key) { return Glib::ustring(1, key); }

// The species named by the name that matched: the Spanish one when it did.
Glib::ustring matched_title(const QuickSpecies &s, int matched_name) {
  if (matched_name != 2 || s.spanish_name.empty()) return quick_species_title(s);
  if (s.scientific_name.empty()) return s.spanish_name;
  return s.spanish_name + " (" + s.scientific_name + ")";
}

const Glib::ustring &name_of(const QuickSpecies &s, int n) {
  return n == 2 ? s.spanish_name : n == 1 ? s.scientific_name : s.common_name;
}

}  // namespace

std::vector<QuickMatch> QuickEntry::continued_names(const Glib::ustring &text,
                                                    const QuickEntryText &parts) const {
  std::vector<QuickMatch> found;
  // A digit is not taken for the start of another word, so "garibaldi 3" is never held back here.
  if (!parts.key || !g_unichar_isalpha(parts.key)) return found;
  for (const QuickMatch &m : index_.match(fold_for_matching(text), LIST_LIMIT, nullptr)) {
    // Tier 4 is left out: a letter found merely inside a name is too weak a reason to hold back
    // the key.
    if (match_tier(m) <= 3) found.push_back(m);
  }
  return found;
}

Glib::ustring QuickEntry::key_or_name_status(gunichar key, const AbundanceKeys &keys,
                                             const std::vector<QuickMatch> &names) const {
  const AbundanceKeys::Result r = keys.resolve(key);
  Glib::ustring shown;
  const size_t listed = std::min<size_t>(names.size(), 3);
  for (size_t i = 0; i < listed; ++i) {
    if (i > 0) shown += ", ";
    shown += name_of(index_.species()[names[i].index], names[i].name);
  }
  if (names.size() > listed) shown += ", \u2026";
  return Glib::ustring::compose(_("%1 = %2 \u2014 or keep typing: %3"), key_text(key), r.label,
                                shown);
}

// Works out what the line would do, marking nothing itself. A valid picked index decides the
// species, even with no species text; otherwise the text has to single one out.
QuickEntryOutcome QuickEntry::evaluate(const Glib::ustring &text, long picked) const {
  QuickEntryOutcome out;
  const QuickEntryText parts = split_quick_entry(
      text, [this](gunichar c) { return own_.is_letter(c) || shared_.is_letter(c); });
  if (parts.species.empty() && picked < 0) {
    out.status = HINT;
    return out;
  }
  size_t total = 0;
  out.list = index_.match(parts.species, LIST_LIMIT, &total);
  long chosen = picked;
  // A picked index outside the list counts as no pick, which keeps the lookups below within
  // bounds.
  const bool typed = chosen < 0 || chosen >= static_cast<long>(index_.species().size());
  if (typed) chosen = undoubted(out.list, total);
  // "yellowtail s": the key Single, or the start of "Snapper"?
  const std::vector<QuickMatch> continued =
      typed ? continued_names(text, parts) : std::vector<QuickMatch>();
  // Returns before a species or can_mark is set, so an ambiguous letter marks nothing until more
  // is typed. A species picked from the list skips this question.
  if (!continued.empty()) {
    const bool shared = chosen >= 0 && index_.species()[chosen].uses_shared_choices;
    out.status = key_or_name_status(parts.key, shared ? shared_ : own_, continued);
    return out;
  }
  if (chosen < 0) {
    out.status = total == 0 ? Glib::ustring("no species matches")
                            : Glib::ustring::compose("%1 species match: keep typing", total);
    return out;
  }
  const QuickSpecies &species = index_.species()[chosen];
  out.species_index = chosen;
  out.species_id = species.id;
  const AbundanceKeys &keys = species.uses_shared_choices ? shared_ : own_;
  const AbundanceKeys::Result r = keys.resolve(parts.key);
  // Stays 0, the common name, when a picked species is not among the listed matches.
  int matched_name = 0;
  for (const QuickMatch &m : out.list) {
    if (m.index == static_cast<size_t>(chosen)) matched_name = m.name;
  }
  const Glib::ustring title = matched_title(species, matched_name);
  // Just the CODE outcome allows marking, and its code may be 0, which clears a mark. The other
  // outcomes leave the species set and explain in the status what is wrong with the key.
  switch (r.outcome) {
    case AbundanceKeys::Outcome::CODE:
      out.can_mark = true;
      out.code = r.code;
      out.status = title + " \u2192 " + r.label;
      break;
    case AbundanceKeys::Outcome::NO_KEY:
      out.status = title + ": type an abundance key (" + keys.hint() + ")";
      break;
    case AbundanceKeys::Outcome::NO_SUCH_DIGIT:
    case AbundanceKeys::Outcome::UNKNOWN_LETTER:
      out.status = "this survey type has no choice " + key_text(parts.key);
      break;
    case AbundanceKeys::Outcome::SHARED_LETTER:
      out.status = key_text(parts.key) + " stands for " + r.label + ": type its number";
      break;
    case AbundanceKeys::Outcome::NO_CHOICES:
      out.status = "this survey type has no abundance choices";
      break;
  }
  return out;
}
