/*
 * Checks the flat records built from species list entries and the selections made over them.
 * Filling turns each run of entries with the same family into one family record and a range of
 * species records, with codes and labels supplied by callbacks. A rule then picks species, and
 * select_rows returns an index of positions into those records, which the tests turn back into
 * ids. Records must be filled again after the entries or marks change, but codes edited in the
 * records themselves count at once.
 */
#include "core/species/species-records.h"

#include <gtest/gtest.h>

#include <map>

#include "core/data/region-fish-info.h"
#include "core/species/species-rules.h"

namespace {

// Two families: surgeonfishes 1, 3, 6 and wrasses 2, 5, with one species of
// each family shaded and species 5 listed.
class SpeciesRecordsTest : public testing::Test {
 protected:
  void SetUp() override {
    families[0] = {"A", "Acanthuridae", "Surgeonfishes"};
    families[1] = {"B", "Labridae", "Wrasses"};
    // Sized once, before any pointer is taken: the entries point into this vector, so growing it
    // later would leave them dangling. Ids double as positions, and 0 and 4 stay blank.
    species.resize(7);
    auto put = [&](int id, const char *name, const char *latin, const char *spanish, int shade) {
      SpeciesEntry &s = species[id];
      s.id = id;
      s.common_name = name;
      s.scientific_name = latin;
      s.spanish_name = spanish;
      s.rare_indicator = static_cast<int8_t>(shade);
    };
    put(1, "Yellow tang", "Zebrasoma flavescens", "Cirujano amarillo", 0);
    put(3, "Blue tang", "Acanthurus coeruleus", "Cirujano azul", 1);
    put(6, "Sailfin & tang", "Zebrasoma veliferum", "", 0);
    put(2, "Bluehead", "Thalassoma bifasciatum", "Cabeza azul", 0);
    put(5, "Slippery dick", "Halichoeres bivittatus", "Doncella", 2);
    entries = {{&species[1], &families[0], false}, {&species[3], &families[0], false},
               {&species[6], &families[0], false}, {&species[2], &families[1], false},
               {&species[5], &families[1], true}};
    fill();
  }
  // The callbacks run against the current marks, so a test that changes marks calls this again. A
  // species without a mark gets code 0, and a negative id asks for a family's label.
  void fill() {
    records.fill(
        entries,
        [this](int id) {
          const auto mark = marks.find(id);
          return mark == marks.end() ? 0 : mark->second;
        },
        [](int id, int code) {
          return id < 0 ? std::string("-") : code ? "code " + std::to_string(code) : "None";
        });
  }
  // The rows shown, a family as -1.
  std::vector<int> shown(SpeciesRule *rule) const {
    // A null rule selects every record.
    const SpeciesIndex index = select_rows(records, rule);
    std::vector<int> out;
    for (int k = 0; k < index.family_count(); ++k) {
      out.push_back(records.families[index.families[k]].id);
      // The species of the k-th shown family lie from first[k] up to but not including first[k +
      // 1], so first needs one element more than there are families.
      for (int i = index.first[k]; i < index.first[k + 1]; ++i)
        out.push_back(records.species[index.species[i]].id);
    }
    return out;
  }

  FamilyEntry families[2];
  std::vector<SpeciesEntry> species;
  std::vector<SpeciesListEntry> entries;
  // Abundance code by species id, read when the records are filled.
  std::map<int, int> marks;
  SpeciesRecords records;
};

TEST_F(SpeciesRecordsTest, KeepsEachRunOfAFamilyUnderOneFamilyRow) {
  marks = {{3, 2}};
  fill();
  ASSERT_EQ(records.families.size(), 2u);
  // Positions, not ids: species 1, 3 and 6 take records 0 to 2, and 2 and 5 take 3 and 4. The end
  // is exclusive.
  EXPECT_EQ(records.first_species(0), 0);
  EXPECT_EQ(records.end_species(0), 3);
  EXPECT_EQ(records.end_species(1), 5);
  EXPECT_EQ(records.family_of(4), 1);
  EXPECT_FALSE(records.families[0].listed);
  EXPECT_TRUE(records.families[1].listed);  // one listed species is enough
  EXPECT_EQ(records.families[0].id, -1);
  EXPECT_EQ(records.families[0].label, "-");
  EXPECT_EQ(records.species[1].abundance, 2);
  EXPECT_EQ(records.species[1].label, "code 2");
  EXPECT_EQ(records.species[0].label, "None");
  EXPECT_EQ(records.largest_id(), 6);
  // The names as the trees show them: shaded, family-coloured, ampersands escaped.
  EXPECT_EQ(records.species[1].markup[static_cast<int>(NameColumn::COMMON)],
            "<span background=\"#9cf\">Blue tang</span>");
  EXPECT_EQ(records.species[2].markup[static_cast<int>(NameColumn::COMMON)],
            "Sailfin &amp; tang");
  EXPECT_EQ(records.families[1].markup[static_cast<int>(NameColumn::SCIENTIFIC)],
            "<span weight=\"bold\" fgcolor=\"blue\">Labridae</span>");
}

TEST_F(SpeciesRecordsTest, FindsEveryRowOfASpecies) {
  // A view may list a species under two families.
  entries.push_back({&species[3], &families[1], true});
  fill();
  // The extra entry lands at position 5, directly behind the wrasses, so species 3 now has a row
  // in both families.
  EXPECT_EQ(records.rows_of(3), (std::vector<int>{1, 5}));
  EXPECT_EQ(records.rows_of(4), (std::vector<int>{}));
  records.clear();
  EXPECT_EQ(records.rows_of(3), (std::vector<int>{}));
  EXPECT_EQ(shown(nullptr), (std::vector<int>{}));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// In rows, -1 stands for a family.
struct FilterCase {
  const char *name, *text;
  int mode;
  std::vector<int> rows;
};

class FilterTexts : public SpeciesRecordsTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTexts, ShowTheMatchingSpeciesUnderTheirFamilies) {
  const FilterCase &c = GetParam();
  SpeciesSearch search;
  search.search_terms = split_search_terms(normalise_search_text(c.text));
  // A blank text must leave no terms at all, since an empty term would not exclude any name.
  if (normalise_search_text(c.text).empty()) search.search_terms.clear();
  search.search_mode = c.mode;
  search.size_cache(species.size());
  // Sizing the cache and starting the evaluation come before the selection, which writes its
  // verdicts and count into this same search object.
  search.begin_evaluation();
  SearchRule rule(search);
  rule.display = {true, true, true};
  EXPECT_EQ(shown(&rule), c.rows);
  int found = 0;
  // The search counts species only, so the family rows are left out of the expected number.
  for (int id : c.rows) found += id >= 0;
  EXPECT_EQ(search.found_count, found);
}

// Terms may match in any order and place: "tang yel" finds "Yellow tang", and "tang (acan" is two
// terms, both found in "Blue tang (Acanthurus coeruleus)". A family match brings in all of its
// species, as "labri" does through Labridae.
INSTANTIATE_TEST_SUITE_P(
    Modes, FilterTexts,
    testing::Values(FilterCase{"Nothing", "  ", SEARCH_BY_COMMON_NAME, {}},
                    FilterCase{"CommonBothFamilies", "blue", SEARCH_BY_COMMON_NAME, {-1, 3, -1, 2}},
                    FilterCase{"EveryTermMustMatch", "tang yel", SEARCH_BY_COMMON_NAME, {-1, 1}},
                    FilterCase{"ShownTextNotMarkup", "span", SEARCH_BY_COMMON_NAME, {}},
                    FilterCase{"AmpersandAsShown", "& tang", SEARCH_BY_COMMON_NAME, {-1, 6}},
                    FilterCase{"Scientific", "ZEBRASOMA", SEARCH_BY_SCIENTIFIC_NAME, {-1, 1, 6}},
                    FilterCase{"Spanish", "azul", SEARCH_BY_SPANISH_NAME, {-1, 3, -1, 2}},
                    FilterCase{"BothNames", "tang (acan", SEARCH_BY_BOTH_NAMES, {-1, 3}},
                    FilterCase{"Code", "5", SEARCH_BY_SPECIES_CODE, {-1, 5}},
                    FilterCase{"FamilyTakesAll", "labri", SEARCH_BY_FAMILY_NAME, {-1, 2, 5}},
                    FilterCase{"All", "x", SEARCH_ALL_SPECIES, {-1, 1, 3, 6, -1, 2, 5}}),
    [](const testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

TEST_F(SpeciesRecordsTest, MarkedRowsFollowTheCodesAndCountEveryRowShown) {
  // The flag chooses which side is selected: marked species that are unlisted, or marked species
  // that are listed.
  MarkedRule unlisted(false), listed(true);
  EXPECT_EQ(shown(&unlisted), (std::vector<int>{}));
  // An explicit code of 0 counts as no mark, so species 2 stays hidden.
  marks = {{3, 1}, {5, 2}, {2, 0}};
  fill();
  EXPECT_EQ(shown(&unlisted), (std::vector<int>{-1, 3}));
  // One family row and one species row.
  EXPECT_EQ(unlisted.count, 2);
  EXPECT_EQ(shown(&listed), (std::vector<int>{-1, 5}));
  // A code changed in place shows at the next selection.
  records.species[1].abundance = 0;
  // Record 0 is species 1, so clearing record 1 and marking this one moves the selection from
  // species 3 to species 1 without a refill.
  records.species[0].abundance = 4;
  // Starting from zero makes the expected 2 stand for this selection alone.
  unlisted.count = 0;
  EXPECT_EQ(shown(&unlisted), (std::vector<int>{-1, 1}));
  EXPECT_EQ(unlisted.count, 2);
}

TEST_F(SpeciesRecordsTest, PlacesARowWhereTheSelectionShowsIt) {
  MarkedRule unlisted(false);
  marks = {{6, 1}, {2, 1}};
  fill();
  const SpeciesIndex index = select_rows(records, &unlisted);
  // The argument is a record position; the result is the family's place among the shown families
  // and the species' place within it. Species 6 is third in its family's records but first of
  // those shown, hence (0, 0).
  EXPECT_EQ(index.place_of(records, 2), std::make_pair(0, 0));   // species 6
  EXPECT_EQ(index.place_of(records, 3), std::make_pair(1, 0));   // species 2
  EXPECT_EQ(index.place_of(records, 0), std::make_pair(-1, -1));  // not shown
  EXPECT_EQ(index.place_of(records, 4), std::make_pair(-1, -1));  // listed
  const SpeciesIndex all = select_rows(records, nullptr);
  EXPECT_EQ(all.place_of(records, 4), std::make_pair(1, 1));
}

}  // namespace
