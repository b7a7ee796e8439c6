/*
 * Checks the search that decides which species rows, and with them which families, are shown.
 * Typed text is normalised, split into terms and paired with a mode; evaluate_family then walks
 * one family's rows through the SpeciesRows interface and stores a verdict per species id, which
 * species_visible reads back. Names arrive as composed markup but are matched as visible text.
 * Verdicts and count last until begin_evaluation, while name texts are kept across evaluations
 * until forget_texts, so a store with new names needs both calls.
 */
#include "core/species/species-search.h"

#include <gtest/gtest.h>

#include "core/species/species-markup.h"

namespace {

struct Species {
  int id;
  const char *common, *scientific, *spanish;
  int shading;
};

// Species rows as the store holds them: composed markup.
struct Family {
  // Indexed by NameColumn, so an initialiser must follow the order of its values.
  Glib::ustring markup[4];
};

// Stands in for the store with a cursor that starts before the first row: next() must return true
// before species_id() or name_markup() may be called. An evaluation uses the rows up, so a second
// one needs rewind() or a new object.
class FakeRows : public SpeciesRows {
 public:
  explicit FakeRows(std::vector<Species> species, Family family = {})
      : species_(std::move(species)), family_(std::move(family)) {}
  Glib::ustring family_markup(NameColumn column) const override {
    return family_.markup[static_cast<int>(column)];
  }
  bool next() override { return ++at_ < static_cast<int>(species_.size()); }
  int species_id() const override { return species_[at_].id; }
  Glib::ustring name_markup(NameColumn column) const override {
    const Species &s = species_[at_];
    const RowMarkup m = compose_row_markup(s.id, s.common, s.scientific, s.spanish, s.shading);
    switch (column) {
      case NameColumn::COMMON:
        return m.common_name;
      case NameColumn::SCIENTIFIC:
        return m.scientific_name;
      case NameColumn::BOTH:
        return m.both_names;
      case NameColumn::SPANISH:
        return m.spanish_name;
    }
    // Reached only for a value outside the four columns; it also gives every path a return.
    return Glib::ustring();
  }
  void rewind() { at_ = -1; }

 private:
  std::vector<Species> species_;
  Family family_;
  int at_ = -1;
};

// Composed with id -1, so the names carry the bold blue span of a real family row and a search
// must look past it.
Family family(const char *common, const char *scientific) {
  const RowMarkup m = compose_row_markup(-1, common, scientific, "", 0);
  return {{m.common_name, m.scientific_name, m.both_names, m.spanish_name}};
}

// Chosen to separate the cases: 12 is also the start of 123, two rows are shaded, one name holds
// an ampersand, one Spanish name is empty and one has an accented capital.
const std::vector<Species> tangs = {
    {12, "Blue tang", "Acanthurus coeruleus", "Cirujano azul ÁNGEL", 1},
    {123, "Yellow tang", "Zebrasoma flavescens", "Cirujano amarillo", 0},
    {7, "Blue & gold", "Paracanthurus", "", 2},
};

// Builds a search ready to evaluate. The special text is compared after normalising, so "__ALL__"
// works in any case, and it overrides the label's mode.
SpeciesSearch search_for(const char *text, const char *label) {
  SpeciesSearch s;
  const Glib::ustring normal = normalise_search_text(text);
  s.search_terms = split_search_terms(normal);
  s.search_mode = normal == "__all__" ? SEARCH_ALL_SPECIES : search_mode_for_label(label);
  // Covers the largest id in the sample rows, 123.
  s.size_cache(200);
  s.begin_evaluation();
  return s;
}

// Makes fresh rows on each call, evaluates them as one family, then reads the verdicts back in the
// order of the sample rows. The caller's search is changed, so its count can be checked
// afterwards.
std::vector<int> found(SpeciesSearch &s, const Family &f, const NameDisplay &display,
                       bool *family_visible = nullptr) {
  FakeRows rows(tangs, f);
  const bool visible = s.evaluate_family(rows, display);
  if (family_visible) *family_visible = visible;
  std::vector<int> ids;
  for (const auto &sp : tangs) {
    if (s.species_visible(sp.id)) ids.push_back(sp.id);
  }
  return ids;
}

TEST(SearchTerms, MixedCaseAndRepeatedSpacesGiveEmptyTerms) {
  const Glib::ustring normal = normalise_search_text("  Blue   TANG ");
  EXPECT_EQ(normal.raw(), "blue   tang");
  // Every single space separates, so three in a row leave two empty terms between the words. They
  // do no harm in a search, because an empty term is found in any name.
  const auto terms = split_search_terms(normal);
  ASSERT_EQ(terms.size(), 4u);
  EXPECT_EQ(terms[0].raw(), "blue");
  EXPECT_EQ(terms[1].raw(), "");
  EXPECT_EQ(terms[2].raw(), "");
  EXPECT_EQ(terms[3].raw(), "tang");
  EXPECT_EQ(search_debug_terms(normal, terms), "\"blue   tang\" [ \"blue\" \"\" \"\" \"tang\" ]");
  EXPECT_EQ(normalise_search_text("   ").raw(), "");
  EXPECT_EQ(normalise_search_text("\tx\t").raw(), "\tx\t");  // only spaces are trimmed
}

TEST(SearchMode, LabelsOfTheSearchByChoice) {
  const struct {
    const char *label;
    int mode;
    bool known;
  } cases[] = {
      {"Common Name", SEARCH_BY_COMMON_NAME, true},
      {"Scientific Name", SEARCH_BY_SCIENTIFIC_NAME, true},
      {"Family Name", SEARCH_BY_FAMILY_NAME, true},
      {"Spanish Name", SEARCH_BY_SPANISH_NAME, true},
      {"Common + Scientific Names", SEARCH_BY_BOTH_NAMES, true},
      {"Species Code", SEARCH_BY_SPECIES_CODE, true},
      {"", SEARCH_BY_COMMON_NAME, false},
      {"common name", SEARCH_BY_COMMON_NAME, false},
  };
  for (const auto &c : cases) {
    // Starts as the opposite of the expected value, so the check fails if the call leaves it
    // unwritten.
    bool known = !c.known;
    EXPECT_EQ(search_mode_for_label(c.label, &known), c.mode) << c.label;
    EXPECT_EQ(known, c.known) << c.label;
  }
}

// An unknown label is allowed and searches common names.
struct SearchCase {
  const char *name, *text, *label;
  std::vector<int> ids;
};

class SpeciesSearchModes : public testing::TestWithParam<SearchCase> {};

TEST_P(SpeciesSearchModes, FindsTheSpeciesWhoseShownNameMatches) {
  const SearchCase &c = GetParam();
  SpeciesSearch s = search_for(c.text, c.label);
  bool family_visible = false;
  NameDisplay display{true, true, false};
  EXPECT_EQ(found(s, family("Surgeonfishes", "Acanthuridae"), display, &family_visible), c.ids);
  // A family row is shown exactly when at least one of its species is.
  EXPECT_EQ(family_visible, !c.ids.empty());
  EXPECT_EQ(s.found_count, static_cast<int>(c.ids.size()));
}

// Markup words such as "span", "amp" and "<i>" must find nothing, as only the visible text counts.
// In code mode just the leading digits of the first term are read, so "7abc" finds 7 and "123
// whatever" finds 123, while "abc" finds none.
INSTANTIATE_TEST_SUITE_P(
    Modes, SpeciesSearchModes,
    testing::Values(SearchCase{"MixedCaseSpaces", "  Blue   TANG ", "Common Name", {12}},
                    SearchCase{"CommonSubstring", "tang", "Common Name", {12, 123}},
                    SearchCase{"CommonIgnoresScientific", "acanthurus", "Common Name", {}},
                    SearchCase{"AmpersandAsShown", "blue & gold", "Common Name", {7}},
                    SearchCase{"NonAsciiLowerCase", "CIRUJANO AZUL", "Spanish Name", {12}},
                    SearchCase{"EntityNotSearched", "amp", "Common Name", {}},
                    SearchCase{"ShadingNotSearched", "span", "Common Name", {}},
                    SearchCase{"BackgroundNotSearched", "background", "Both", {}},
                    SearchCase{"Scientific", "ZEBRASOMA", "Scientific Name", {123}},
                    SearchCase{"Spanish", "cirujano", "Spanish Name", {12, 123}},
                    SearchCase{"SpanishAccentedCase", "ángel", "Spanish Name", {12}},
                    SearchCase{"BothNames", "tang (acanth", "Common + Scientific Names", {12}},
                    SearchCase{"ItalicTagsNotSearched", "<i>", "Common + Scientific Names", {}},
                    SearchCase{"CodeFirstTermOnly", "123 whatever", "Species Code", {123}},
                    SearchCase{"CodeLeadingDigits", "7abc", "Species Code", {7}},
                    SearchCase{"CodeNotANumber", "abc", "Species Code", {}},
                    SearchCase{"UnknownLabelSearchesCommon", "yellow", "Nonsense", {123}},
                    SearchCase{"AllInAnyCase", "__ALL__", "Species Code", {12, 123, 7}}),
    [](const testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

TEST(SpeciesSearch, FamilyModeDecidesForTheWholeFamily) {
  const Family f = family("Surgeonfishes", "Acanthuridae");
  // The family's name alone decides, so Blue & gold is shown although "surgeon" appears in none of
  // its names.
  SpeciesSearch by_common = search_for("surgeon", "Family Name");
  EXPECT_EQ(found(by_common, f, {true, false, false}), (std::vector<int>{12, 123, 7}));
  EXPECT_EQ(by_common.found_count, 3);

  // The family's shown name follows the name display.
  SpeciesSearch scientific_only = search_for("surgeon", "Family Name");
  EXPECT_TRUE(found(scientific_only, f, {false, true, false}).empty());
  // The parentheses exist only in the combined name, so this matches only if both names are shown
  // together.
  SpeciesSearch both = search_for("(acanthuridae)", "Family Name");
  EXPECT_EQ(found(both, f, {true, true, false}).size(), 3u);

  // A species name matching is not enough.
  SpeciesSearch species_name = search_for("blue", "Family Name");
  // Starts true so that the evaluation has to clear it.
  bool visible = true;
  EXPECT_TRUE(found(species_name, f, {true, true, false}, &visible).empty());
  EXPECT_FALSE(visible);
  EXPECT_EQ(species_name.found_count, 0);
}

TEST(SpeciesSearch, FamilyModeAlsoMatchesTheSpanishColumnWhenShown) {
  Family f = family("Surgeonfishes", "Acanthuridae");
  // Set by hand because family() passes no Spanish name.
  f.markup[static_cast<int>(NameColumn::SPANISH)] = "Cirujanos";
  SpeciesSearch hidden = search_for("ciruj", "Family Name");
  EXPECT_TRUE(found(hidden, f, {true, true, false}).empty());
  SpeciesSearch shown = search_for("ciruj", "Family Name");
  EXPECT_EQ(found(shown, f, {true, true, true}).size(), 3u);
}

// With no terms the answer is to hide everything, unlike an empty term, which matches any name.
TEST(SpeciesSearch, NoTermsShowNothing) {
  SpeciesSearch s;
  s.size_cache(200);
  FakeRows rows(tangs, family("A", "B"));
  EXPECT_FALSE(s.evaluate_family(rows, {}));
  EXPECT_FALSE(s.species_visible(12));
}

TEST(SpeciesSearch, EvaluatingAFamilyTwiceCountsItsSpeciesOnce) {
  SpeciesSearch s = search_for("tang", "Common Name");
  const Family f = family("Surgeonfishes", "Acanthuridae");
  found(s, f, {});
  // The second pass meets species already judged in this evaluation, so 12 and 123 are not added
  // again and the count stays 2.
  found(s, f, {});
  EXPECT_EQ(s.found_count, 2);
  s.begin_evaluation();
  EXPECT_EQ(s.found_count, 0);
  EXPECT_FALSE(s.species_visible(12));
}

TEST(SpeciesSearch, IdsBeyondTheCacheGrowIt) {
  SpeciesSearch s = search_for("x", "Species Code");
  // Id 150 lies far outside the size asked for here, yet its verdict must still be stored and read
  // back.
  s.size_cache(2);
  FakeRows rows({{150, "x", "x", "", 0}}, family("F", ""));
  s.search_terms = split_search_terms("150");
  EXPECT_TRUE(s.evaluate_family(rows, {}));
  EXPECT_TRUE(s.species_visible(150));
}

// The names of a species id are read once per store fill; a refilled store
// (another region, whose ids name other species) is read anew.
TEST(SpeciesSearch, ARefilledStoreIsSearchedByItsNewNames) {
  SpeciesSearch s = search_for("tang", "Common Name");
  EXPECT_EQ(found(s, family("F", ""), {}), (std::vector<int>{12, 123}));

  // Both ids are used again, but 12 no longer has "tang" in its common name. A text kept from the
  // first store would wrongly show it.
  const std::vector<Species> other_region = {{12, "Rock goby", "Gobius paganellus", "", 0},
                                             {123, "Sailfin tang", "Zebrasoma veliferum", "", 0}};
  // Drops the kept names; begin_evaluation then drops the verdicts and the count. Either one alone
  // would let results of the old store through.
  s.forget_texts();
  s.begin_evaluation();
  FakeRows rows(other_region, family("F", ""));
  EXPECT_TRUE(s.evaluate_family(rows, {}));
  EXPECT_FALSE(s.species_visible(12));
  EXPECT_TRUE(s.species_visible(123));
  EXPECT_EQ(s.found_count, 1);

  // Each name column is its own text.
  s.search_mode = SEARCH_BY_SCIENTIFIC_NAME;
  // No forget_texts is needed for a change of column: the common names already kept for these ids
  // must not answer a scientific search.
  s.search_terms = split_search_terms("gobius");
  s.begin_evaluation();
  // The previous evaluation left the cursor at the end, where next() would report no species at
  // all.
  rows.rewind();
  EXPECT_TRUE(s.evaluate_family(rows, {}));
  EXPECT_TRUE(s.species_visible(12));
  EXPECT_FALSE(s.species_visible(123));
}

// In family mode the verdict belongs to the family as a whole, so asking about a single species is
// a caller's mistake and stops the program.
TEST(SpeciesSearchDeathTest, FamilyModeAskedOfOneSpeciesIsAnAssertion) {
  SpeciesSearch s = search_for("blue", "Family Name");
  FakeRows rows(tangs);
  // Puts the cursor on the first row, so that the death can come from the assertion and not from
  // reading before the start.
  rows.next();
  EXPECT_DEATH(s.species_matches(12, rows), "search_by != SEARCH_BY_FAMILY_NAME");
}

}  // namespace
