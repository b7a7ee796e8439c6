/*
 * Checks how one typed line, such as "kelp bass 2", becomes a species and an abundance code.
 * split_quick_entry parts the line into a folded species query and a key, QuickEntryIndex ranks
 * the species for the query, and AbundanceKeys turns the key into a code or a reason why not.
 * QuickEntry joins these steps and says in a status line what Enter would mark. The steps are
 * tested one by one, then together, on two fixed species tables and a handful of choice lists; the
 * expected ids depend on those tables.
 */
#include "core/species/quick-entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"
#include "core/species/species-lists.h"

namespace {

// The rows are chosen to collide: two species called Opaleye, two names with the word Bass, two
// starting with Kelp, and the id 40 next to 402 and 403. A new row can change the expected lists
// below, for example by adding another word that starts with "rock". The last field is true for a
// species that takes the shared choices instead of the survey type's own.
std::vector<QuickSpecies> some_species() {
  return {
      {101, "Kelp Bass", "Paralabrax clathratus", "", false},
      {102, "Barred Sand Bass", "Paralabrax nebulifer", "", false},
      {301, "Kelp Greenling", "Hexagrammos decagrammus", "", false},
      {5602, "Se\u00f1orita", "Oxyjulis californica", "", false},
      {4801, "California Sheephead", "Semicossyphus pulcher", "", false},
      {200, "Garibaldi", "Hypsypops rubicundus", "Jaqueta garibaldi", false},
      {300, "California Halibut", "Paralichthys californicus", "Lenguado de California", false},
      {7, "Rock Wrasse", "Halichoeres semicinctus", "", false},
      {40, "Black Rockfish", "Sebastes melanops", "", false},
      {402, "Opaleye", "Girella nigricans", "", false},
      {403, "Opaleye", "Girella simplex", "", false},
      {9001, "Aggregating Anemone", "Anthopleura elegantissima", "", true},
  };
}

// Builds a choice list with None first and the given choices after it, numbered from 11. A choice
// labelled Oops is a filler: it gets the response -1 and uses up no number. For GAP the responses
// are therefore -1 for None, then 11, 12, -1 and 13.
std::vector<AbundanceChoice> list_of(std::vector<std::pair<int, const char *>> choices) {
  std::vector<AbundanceChoice> list = {{-1, 0, "None"}};
  int response = 10;
  for (const auto &[abun, label] : choices) {
    const bool filler = std::string(label) == "Oops";
    // The casts are needed because braces do not allow an int to be narrowed to int16_t.
    list.push_back(
        {static_cast<int16_t>(filler ? -1 : ++response), static_cast<int16_t>(abun), label});
  }
  return list;
}

// The keys are built from the addresses of these lists, both in the tests and in the case tables,
// so the lists live at file scope and outlast them.
const std::vector<AbundanceChoice> FISH = list_of(
    {{1, "Single (1)"}, {2, "Few (2-10)"}, {3, "Many (11-100)"}, {4, "Abundant (more than 100)"}});
// Single and Several start with the same letter, so s cannot be a key here and its two choices are
// reached by digit.
const std::vector<AbundanceChoice> FIVE = list_of({{1, "Single (1)"},
                                                   {2, "Few (2-10)"},
                                                   {3, "Several (11-50)"},
                                                   {4, "Many (51-200)"},
                                                   {5, "Abundant (more than 200)"}});
const std::vector<AbundanceChoice> PRESENT = list_of({{1, "Present"}});
const std::vector<AbundanceChoice> SEEN = list_of({{1, "Seen"}});
// The filler sits between Few and Abundant, so from there on a choice's place among the usable
// ones differs from its code.
const std::vector<AbundanceChoice> GAP =
    list_of({{1, "Single (1)"}, {2, "Few (2-10)"}, {0, "Oops"}, {4, "Abundant (more than 100)"}});
// Quite empty: it lacks even the None entry that list_of puts first.
const std::vector<AbundanceChoice> NONE;

// A match holds a position in the index's species, not an id. The order is kept, so the tests can
// compare the ranking as well as the members.
std::vector<int> ids_of(const QuickEntryIndex &index, const std::vector<QuickMatch> &list) {
  std::vector<int> ids;
  for (const QuickMatch &m : list) ids.push_back(index.species()[m.index].id);
  return ids;
}

// Blanks at the ends go and runs of them shrink to one, tabs included: "  KELP   Bass" with a tab
// after it becomes "kelp bass". Text of blanks alone becomes empty. Apostrophes stay, so they
// still count when names are compared.
TEST(FoldForMatching, LowerCasesDropsAccentsAndExtraBlanks) {
  struct Case {
    const char *text, *folded;
  } cases[] = {
      {"Se\u00f1orita", "senorita"},
      {"  KELP   Bass\t", "kelp bass"},
      {"Tibur\u00f3n gato de Gal\u00e1pagos", "tiburon gato de galapagos"},
      {"", ""},
      {"   ", ""},
      {"Limbaugh's Chromis", "limbaugh's chromis"},
  };
  for (const Case &c : cases) EXPECT_EQ(fold_for_matching(c.text), c.folded) << c.text;
}

// The typed text may start at any word and run on into the next, as "sand b" does in Barred Sand
// Bass. The inside of a word does not count, so "elp" fails for Kelp. Case and accents make no
// difference, and empty text begins no name.
TEST(NameBeginsWith, TheNameOrOneOfItsWords) {
  struct Case {
    const char *name, *typed;
    bool begins;
  } cases[] = {
      {"Kelp Bass", "ke", true},
      {"Kelp Bass", "BASS", true},
      {"Kelp Bass", "elp", false},
      {"Se\u00f1orita", "seno", true},
      {"Barred Sand Bass", "sand b", true},
      {"Kelp Bass", "", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(name_begins_with(c.name, c.typed), c.begins) << c.name << " / " << c.typed;
  }
}

// The list has to name all matches, since its length is also compared with the total. It can hold
// at most 10 ids, the limit the test passes to match.
struct MatchCase {
  const char *name;
  const char *query;
  std::vector<int> list;  // best first
  int chosen;             // the species Enter would take, -1 for none
};

class Matching : public testing::TestWithParam<MatchCase> {};

// The query is folded first, as it is wherever these tests call the index. The list and the choice
// are checked apart, because several species may be listed while one of them is still beyond
// doubt.
TEST_P(Matching, ListsBestFirstAndChoosesOnlyWithoutDoubt) {
  const MatchCase &c = GetParam();
  QuickEntryIndex index;
  index.assign(some_species());
  const std::string query = fold_for_matching(c.query);
  size_t total = 0;
  EXPECT_EQ(ids_of(index, index.match(query, 10, &total)), c.list);
  EXPECT_EQ(total, c.list.size());
  const long chosen = index.find_species(query, nullptr);
  // find_species gives a position, or a negative number when it cannot settle on one species, so
  // the result is turned into an id before it is compared.
  EXPECT_EQ(chosen < 0 ? -1 : index.species()[chosen].id, c.chosen);
}

// An exact id wins over longer ones: 40 is chosen although 402 and 403 are listed with it, while
// 10 is only a beginning and chooses nothing. Among equal kinds of match the shorter name comes
// first: Kelp Bass has 9 characters, Kelp Greenling 14. For "paralabrax" the scientific names
// count, 20 characters for 102 and 21 for 101. Being listed first is not enough to be chosen, as
// "rock" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    testing::Values(MatchCase{"Id", "101", {101}, 101},
                    MatchCase{"IdAsTheColumnShowsIt", "0101:", {101}, 101},
                    MatchCase{"IdWithZeros", "0101", {101}, 101},
                    MatchCase{"IdBeginnings", "10", {101, 102}, -1},
                    MatchCase{"IdBeforeOtherIdsThatStartAlike", "40", {40, 402, 403}, 40},
                    MatchCase{"NameStartsShortestFirst", "kelp", {101, 301}, -1},
                    MatchCase{"WholeName", "Kelp Bass", {101}, 101},
                    MatchCase{"OneNameStartsWithIt", "kelp b", {101}, 101},
                    MatchCase{"WordStartsTie", "bass", {101, 102}, -1},
                    MatchCase{"EveryWordStartsAWord", "cal sheep", {4801}, 4801},
                    MatchCase{"WithoutTheAccent", "senorita", {5602}, 5602},
                    MatchCase{"WithTheAccentAndBlanks", "  SE\u00d1ORITA ", {5602}, 5602},
                    MatchCase{"SpanishName", "lenguado", {300}, 300},
                    MatchCase{"Contains", "ibaldi", {200}, 200},
                    MatchCase{"StartsBeforeWordStarts", "rock", {7, 40}, -1},
                    MatchCase{"ScientificName", "paralabrax", {102, 101}, -1},
                    MatchCase{"SameWholeNameTwice", "opaleye", {402, 403}, -1},
                    MatchCase{"ScientificNameSettlesATie", "girella simplex", {403}, 403},
                    MatchCase{"Nothing", "xyz", {}, -1}, MatchCase{"NoSuchId", "777", {}, -1}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

// The text given for a species has to lead back to that same species when it is looked up, so it
// can stand in the entry field without changing the choice.
TEST(Matching, UniqueTextNamesTheSpeciesAgain) {
  QuickEntryIndex index;
  index.assign(some_species());
  EXPECT_EQ(index.unique_text(index.position_of_id(101)), "Kelp Bass");
  // Two species share the common name: the scientific one tells them apart.
  EXPECT_EQ(index.unique_text(index.position_of_id(402)), "Girella nigricans");
  // Goes through the whole table, so both Opaleyes and the names with accents must make the round
  // trip.
  for (const QuickSpecies &s : index.species()) {
    const Glib::ustring text = index.unique_text(index.position_of_id(s.id));
    EXPECT_EQ(index.find_species(fold_for_matching(text), nullptr), index.position_of_id(s.id))
        << text;
  }
}

// A key of 0 means that none was typed. The code counts only when the outcome is CODE; the label
// is compared in each case, and for a shared letter it names the choices in question.
struct KeyCase {
  const char *name;
  const std::vector<AbundanceChoice> *choices;
  bool has_abundance;
  gunichar key;
  AbundanceKeys::Outcome outcome;
  int code;
  const char *label;
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, ResolveByDigitsAndFirstLetters) {
  const KeyCase &c = GetParam();
  const AbundanceKeys keys(c.choices, c.has_abundance);
  const AbundanceKeys::Result r = keys.resolve(c.key);
  EXPECT_EQ(r.outcome, c.outcome);
  if (r.outcome == AbundanceKeys::Outcome::CODE) {
    EXPECT_EQ(r.code, c.code);
  }
  EXPECT_EQ(r.label, c.label);
}

using O = AbundanceKeys::Outcome;
// Digits count the usable choices and are not the codes themselves: in GAP the filler is skipped,
// so 3 gives code 4 and 4 gives nothing. 0 is a valid answer that clears the mark. A missing key
// is enough when there is just one choice, with or without abundance, but not for FISH with its
// four.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    testing::Values(
        KeyCase{"FirstDigit", &FISH, true, '1', O::CODE, 1, "Single (1)"},
        KeyCase{"LastDigit", &FISH, true, '4', O::CODE, 4, "Abundant (more than 100)"},
        KeyCase{"DigitBeyondTheList", &FISH, true, '5', O::NO_SUCH_DIGIT, 0, ""},
        KeyCase{"ZeroClears", &FISH, true, '0', O::CODE, 0, "None (clears the mark)"},
        KeyCase{"LetterS", &FISH, true, 's', O::CODE, 1, "Single (1)"},
        KeyCase{"LetterF", &FISH, true, 'f', O::CODE, 2, "Few (2-10)"},
        KeyCase{"LetterM", &FISH, true, 'm', O::CODE, 3, "Many (11-100)"},
        KeyCase{"LetterA", &FISH, true, 'a', O::CODE, 4, "Abundant (more than 100)"},
        KeyCase{"LetterOfNoChoice", &FISH, true, 'x', O::UNKNOWN_LETTER, 0, ""},
        KeyCase{"NoKeyWithAbundance", &FISH, true, 0, O::NO_KEY, 0, ""},
        KeyCase{"SharedLetter", &FIVE, true, 's', O::SHARED_LETTER, 0,
                "Single (1) and Several (11-50)"},
        KeyCase{"DigitOfASharedLetter", &FIVE, true, '3', O::CODE, 3, "Several (11-50)"},
        KeyCase{"BareEnterIsPresent", &PRESENT, false, 0, O::CODE, 1, "Present"},
        KeyCase{"PresentByDigit", &PRESENT, false, '1', O::CODE, 1, "Present"},
        KeyCase{"PresentByLetter", &PRESENT, false, 'p', O::CODE, 1, "Present"},
        KeyCase{"NoSecondPresence", &PRESENT, false, '2', O::NO_SUCH_DIGIT, 0, ""},
        KeyCase{"OneChoiceTakesABareEnter", &SEEN, true, 0, O::CODE, 1, "Seen"},
        KeyCase{"DigitsSkipTheGapFillers", &GAP, true, '3', O::CODE, 4, "Abundant (more than 100)"},
        KeyCase{"GapLeavesNoFourth", &GAP, true, '4', O::NO_SUCH_DIGIT, 0, ""},
        KeyCase{"TypeWithoutChoices", &NONE, true, '1', O::NO_CHOICES, 0, ""}),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// The hint offers only letters that resolve: in FIVE the s is left out, as Single and Several
// share it. With a single choice there is no range of digits, just the 1.
TEST(Keys, HintNamesDigitsAndTheLettersThatAreNotShared) {
  EXPECT_EQ(AbundanceKeys(&FISH, true).hint(), "1-4 or s, f, m, a");
  EXPECT_EQ(AbundanceKeys(&FIVE, true).hint(), "1-5 or f, m, a");
  EXPECT_EQ(AbundanceKeys(&PRESENT, false).hint(), "1 or p");
}

// A key is a single character at the end with a species before it, so a lone "2" stays a query. A
// digit may be glued to a word, as in "bass2", but not to another digit: "5602" and "kelp bass 12"
// stay whole. The species comes back folded.
TEST(SplitQuickEntry, TakesTheLastWordAsKeyOnlyWhenItIsOne) {
  const AbundanceKeys keys(&FISH, true);
  // Which letters are keys depends on the survey type's choices, so the splitter is handed a test
  // for them.
  auto is_key = [&keys](gunichar c) { return keys.is_letter(c); };
  struct Case {
    const char *text, *species;
    gunichar key;
  } cases[] = {
      {"kelp bass 2", "kelp bass", '2'},
      {"Kelp Bass   F ", "kelp bass", 'f'},
      {"kelp b", "kelp b", 0},  // b stands for no choice: part of the name
      {"5602 0", "5602", '0'},
      {"5602", "5602", 0},
      {"2", "2", 0},
      {"bass2", "bass", '2'},
      {"kelp bass 12", "kelp bass 12", 0},
      {"", "", 0},
  };
  for (const Case &c : cases) {
    const QuickEntryText t = split_quick_entry(c.text, is_key);
    EXPECT_EQ(t.species, c.species) << c.text;
    EXPECT_EQ(t.key, c.key) << c.text;
  }
}

// Serves both the Status and the Ranking tests. species_id can be set while can_mark is false:
// "kelp bass" settles the species but still lacks a key. It is -1 when no single species is found.
struct StatusCase {
  const char *name;
  const std::vector<AbundanceChoice> *choices;
  bool has_abundance;
  const char *text;
  int picked_id;  // chosen in the completion list, -1 for none
  bool can_mark;
  int species_id;
  int code;
  const char *status;
};

class Status : public testing::TestWithParam<StatusCase> {};

TEST_P(Status, SaysWhatEnterWouldMark) {
  const StatusCase &c = GetParam();
  QuickEntry entry;
  entry.set_species(some_species());
  // The second set of keys is for species that use the shared choices. It has the single choice
  // Seen, whatever the survey type's own list holds.
  entry.set_choices(AbundanceKeys(c.choices, c.has_abundance), AbundanceKeys(&SEEN, true));
  // The cases name species by id, while evaluate wants a position in the index; -1 says that
  // nothing was picked.
  const long picked = c.picked_id < 0 ? -1 : entry.index().position_of_id(c.picked_id);
  const QuickEntryOutcome out = entry.evaluate(c.text, picked);
  EXPECT_EQ(out.status, c.status);
  EXPECT_EQ(out.can_mark, c.can_mark);
  EXPECT_EQ(out.species_id, c.species_id);
  if (c.can_mark) {
    EXPECT_EQ(out.code, c.code);
  }
}

// A mark needs one species and one code. "kelp 2" fits two species and marks nothing, until
// picking 301 from the list settles it. Clearing counts as a mark with code 0, so the code alone
// does not tell whether Enter does anything. "anemone" needs no key because the shared list has
// one choice, whereas "kelp bass" under FISH waits for one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Status,
    testing::Values(
        StatusCase{"Empty", &FISH, true, "  ", -1, false, -1, 0,
                   "Type a species ID or a few letters of its name, an abundance key, Enter"},
        StatusCase{"NameAndDigit", &FISH, true, "kelp bass 2", -1, true, 101, 2,
                   "Kelp Bass (Paralabrax clathratus) \u2192 Few (2-10)"},
        StatusCase{"NameAndLetter", &FISH, true, "kelp bass f", -1, true, 101, 2,
                   "Kelp Bass (Paralabrax clathratus) \u2192 Few (2-10)"},
        StatusCase{"IdAndLetter", &FISH, true, "200 a", -1, true, 200, 4,
                   "Garibaldi (Hypsypops rubicundus) \u2192 Abundant (more than 100)"},
        StatusCase{"GluedDigit", &FISH, true, "garibaldi3", -1, true, 200, 3,
                   "Garibaldi (Hypsypops rubicundus) \u2192 Many (11-100)"},
        StatusCase{"NoKeyYet", &FISH, true, "kelp bass", -1, false, 101, 0,
                   "Kelp Bass (Paralabrax clathratus): type an abundance key (1-4 or s, f, m, "
                   "a)"},
        StatusCase{"Ambiguous", &FISH, true, "kelp 2", -1, false, -1, 0,
                   "2 species match: keep typing"},
        StatusCase{"PickedInTheList", &FISH, true, "kelp 2", 301, true, 301, 2,
                   "Kelp Greenling (Hexagrammos decagrammus) \u2192 Few (2-10)"},
        StatusCase{"NoMatch", &FISH, true, "xyz 2", -1, false, -1, 0, "no species matches"},
        StatusCase{"DigitBeyond", &FISH, true, "kelp bass 5", -1, false, 101, 0,
                   "this survey type has no choice 5"},
        StatusCase{"Clear", &FISH, true, "5602 0", -1, true, 5602, 0,
                   "Se\u00f1orita (Oxyjulis californica) \u2192 None (clears the mark)"},
        StatusCase{"SharedLetter", &FIVE, true, "kelp bass s", -1, false, 101, 0,
                   "s stands for Single (1) and Several (11-50): type its number"},
        StatusCase{"PresentOnEnter", &PRESENT, false, "senorita", -1, true, 5602, 1,
                   "Se\u00f1orita (Oxyjulis californica) \u2192 Present"},
        StatusCase{"SharedListOfInvertebrates", &FISH, true, "anemone", -1, true, 9001, 1,
                   "Aggregating Anemone (Anthopleura elegantissima) \u2192 Seen"},
        StatusCase{"NoChoices", &NONE, true, "kelp bass 1", -1, false, 101, 0,
                   "this survey type has no abundance choices"}),
    [](const testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

// A second table for close calls between names: two French and two Yellowtail species, two with
// Sergeant, Neon Goby beside the scientific name Neoniphon, and O'Brien beside Obrien's Wrasse.
std::vector<QuickSpecies> reef_species() {
  return {
      {4901, "French Grunt", "Haemulon flavolineatum", "Ronco amarillo", false},
      {5704, "French Angelfish", "Pomacanthus paru", "Cachama negra", false},
      {7101, "Neon Goby", "Elacatinus oceanops", "", false},
      {2905, "Longjaw Squirrelfish", "Neoniphon marianus", "", false},
      {4709, "Yellowtail Snapper", "Ocyurus chrysurus", "Rabirrubia", false},
      {5807, "Yellowtail Damselfish", "Microspathodon chrysurus", "", false},
      {5801, "Sergeant Major", "Abudefduf saxatilis", "Sargento mayor", false},
      {5802, "Night Sergeant", "Abudefduf taurus", "", false},
      {9100, "O'Brien", "Fictus obrieni", "", false},
      {9101, "Obrien's Wrasse", "Fictus alter", "", false},
  };
}

class Ranking : public testing::TestWithParam<StatusCase> {};

// Runs the same path as the Status tests, but on the reef table and with the text alone. picked_id
// is not read here, so the ranking has to settle each case by itself.
TEST_P(Ranking, WordStartsBeatInsidesAndCommonNamesBeatScientificOnes) {
  const StatusCase &c = GetParam();
  QuickEntry entry;
  entry.set_species(reef_species());
  entry.set_choices(AbundanceKeys(c.choices, c.has_abundance), AbundanceKeys(&SEEN, true));
  const QuickEntryOutcome out = entry.evaluate(c.text);
  EXPECT_EQ(out.status, c.status);
  EXPECT_EQ(out.can_mark, c.can_mark);
  EXPECT_EQ(out.species_id, c.species_id);
  if (c.can_mark) {
    EXPECT_EQ(out.code, c.code);
  }
}

// In "yellowtail s" the s could be the key for Single or the start of Snapper, so nothing is
// marked and the status offers both readings. A digit ends the doubt: "yellowtail s 1" takes
// "yellowtail s" as the name and 1 as the key. In the same way the second m of "sergeant m m" is
// the key and the first belongs to Major. In "night f" no word of Night Sergeant starts with f, so
// it is the key at once. "o' brien" has 8 characters, one more than O'Brien, and must still find
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ranking,
    testing::Values(
        StatusCase{"WordStartBeatsInsideAWord", &FISH, true, "french g 2", -1, true, 4901, 2,
                   "French Grunt (Haemulon flavolineatum) \u2192 Few (2-10)"},
        StatusCase{"TwoWordStartsTie", &FISH, true, "french 2", -1, false, -1, 0,
                   "2 species match: keep typing"},
        StatusCase{"CommonNameBeatsScientificPrefix", &FISH, true, "neon 2", -1, true, 7101, 2,
                   "Neon Goby (Elacatinus oceanops) \u2192 Few (2-10)"},
        StatusCase{"ScientificNameAlone", &FISH, true, "neoniph 1", -1, true, 2905, 1,
                   "Longjaw Squirrelfish (Neoniphon marianus) \u2192 Single (1)"},
        StatusCase{"SpanishNameNamesTheSpecies", &FISH, true, "rabirr 3", -1, true, 4709, 3,
                   "Rabirrubia (Ocyurus chrysurus) \u2192 Many (11-100)"},
        StatusCase{"TrailingLetterStartsAWordToo", &FISH, true, "yellowtail s", -1, false, -1, 0,
                   "s = Single (1) \u2014 or keep typing: Yellowtail Snapper"},
        StatusCase{"TrailingLetterOfTheOneSpecies", &FISH, true, "sergeant m", -1, false, -1, 0,
                   "m = Many (11-100) \u2014 or keep typing: Sergeant Major"},
        StatusCase{"KeyAfterTheWholeName", &FISH, true, "sergeant major m", -1, true, 5801, 3,
                   "Sergeant Major (Abudefduf saxatilis) \u2192 Many (11-100)"},
        StatusCase{"KeyAfterAKey", &FISH, true, "sergeant m m", -1, true, 5801, 3,
                   "Sergeant Major (Abudefduf saxatilis) \u2192 Many (11-100)"},
        StatusCase{"DigitIsNeverAName", &FISH, true, "yellowtail s 1", -1, true, 4709, 1,
                   "Yellowtail Snapper (Ocyurus chrysurus) \u2192 Single (1)"},
        StatusCase{"LetterThatStartsNoWord", &FISH, true, "night f", -1, true, 5802, 2,
                   "Night Sergeant (Abudefduf taurus) \u2192 Few (2-10)"},
        StatusCase{"WordsOfANameShorterThanTheText", &FISH, true, "o' brien 1", -1, true, 9100,
                   1, "O'Brien (Fictus obrieni) \u2192 Single (1)"}),
    [](const testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

TEST(QuickSpeciesOf, TheUnlistedPageTakesOnlyWhatTheViewDoesNotList) {
  // The list below holds pointers to these entries, so they are declared first and stay alive for
  // the whole test.
  SpeciesEntry fish, anemone;
  fish.id = 1;
  fish.common_name = "Kelp Bass";
  anemone.id = 2;
  anemone.invertebrate_type = 2;
  const FamilyEntry family;
  const std::vector<SpeciesListEntry> list = {{&fish, &family, true}, {&anemone, &family, false}};
  // With false both entries come back, whether the view lists them or not. With true only the
  // anemone is left, whose last field in the list is false.
  ASSERT_EQ(quick_species_of(list, false).size(), 2u);
  const auto unlisted = quick_species_of(list, true);
  // Stops the test before unlisted[0] is read from an empty list.
  ASSERT_EQ(unlisted.size(), 1u);
  EXPECT_EQ(unlisted[0].id, 2);
  // The flag is set for the entry that was given an invertebrate type, which is how such a species
  // comes to use the shared choices in QuickEntry.
  EXPECT_TRUE(unlisted[0].uses_shared_choices);
}

}  // namespace
