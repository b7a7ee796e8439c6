/*
 * Pins down the helpers that turn abundance codes into labels and marks into counts. The first
 * three tests run on literal codes, a map from species id to code, and a small hand-built fish
 * table. The last one loads the fixture data set, found through MAROLA_FIXTURES or a relative
 * default, because it compares addresses of lists held by a real AbundanceChoices.
 */
#include "core/species/abundance.h"

#include <gtest/gtest.h>

#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"

namespace {

TEST(AbundanceLabelIndex, BeyondTheListTakesTheLastAndNegativeTakesNone) {
  const struct {
    int code;
    size_t size;
    int index;
  } cases[] = {
      {0, 4, 0}, {2, 4, 2}, {3, 4, 3}, {9, 4, 3}, {-1, 4, -1}, {0, 0, -1}, {5, 0, -1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(abundance_label_index(c.code, c.size), c.index) << c.code << "/" << c.size;
  }
}

TEST(CountMarkedSpecies, SplitsByViewAndSkipsCodeZero) {
  // Species 2 has code 0 and drops out of both counts. Of the rest, 1 is in the view, while 3 and
  // 9 are not; id 5 is in the view but unmarked, so it adds nothing.
  const std::map<int, int> marks = {{1, 2}, {2, 0}, {3, 1}, {9, 4}};
  const IdSet view = {1, 2, 5};
  const MarkedCounts in_view = count_marked_species(marks, &view);
  EXPECT_EQ(in_view.listed, 1);
  EXPECT_EQ(in_view.unlisted, 2);
  const MarkedCounts no_view = count_marked_species(marks, nullptr);
  EXPECT_EQ(no_view.listed, 0);
  EXPECT_EQ(no_view.unlisted, 3);
  EXPECT_EQ(count_marked(marks), 3);
  EXPECT_EQ(count_marked({{4, 0}}), 0);
}

// Fish 1 and 2, an invertebrate of type 1 (3) and one of type 2 (4).
RegionFishInfo four_species() {
  RegionFishInfo fish;
  // Five slots give ids 1 to 4 an index equal to the id; slot 0 stays unused.
  fish.species.resize(5);
  const int types[] = {0, 0, 0, 1, 2};
  for (int id = 1; id <= 4; ++id) {
    fish.species.slot(id).id = id;
    fish.species.slot(id).invertebrate_type = static_cast<int8_t>(types[id]);
  }
  return fish;
}

TEST(MarksHiddenByType, NamesTheMarkedSpeciesTheTypeDoesNotShow) {
  const RegionFishInfo fish = four_species();
  const std::map<int, int> marks = {{1, 2}, {2, 0}, {3, 1}, {4, 1}};
  const struct {
    bool has_fish, has_inverts;
    std::vector<int> hidden;
  } cases[] = {
      {true, true, {}},
      {true, false, {3, 4}},  // code 0 of species 2 is no mark
      {false, true, {1}},
      {false, false, {1, 3, 4}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(marks_hidden_by_type(marks, fish, c.has_fish, c.has_inverts), c.hidden)
        << c.has_fish << c.has_inverts;
  }
}

TEST(ChoicesForSpecies, TypeTwoInvertebratesShowThePresenceList) {
  const char *fixtures = std::getenv("MAROLA_FIXTURES");
  const AbundanceChoices all(std::string(fixtures ? fixtures : "tests/fixtures") +
                             "/species-data-set/");
  const AbundanceChoiceList &own = all.choices(20);
  ASSERT_EQ(own.size(), 5u);
  EXPECT_EQ(choices_for_species(0, &own, &all), &own);
  EXPECT_EQ(choices_for_species(1, &own, &all), &own);
  const AbundanceChoiceList *presence = choices_for_species(2, &own, &all);
  // Stops here on null, since the next line dereferences the pointer.
  ASSERT_NE(presence, nullptr);
  EXPECT_EQ((*presence)[1].label, "Present");
  EXPECT_EQ(choices_for_species(2, &own, nullptr), &own);
  // A data set without the presence list keeps the type's own labels.
  const AbundanceChoices none("/nonexistent/");
  EXPECT_EQ(choices_for_species(2, &own, &none), &own);
}

}  // namespace
