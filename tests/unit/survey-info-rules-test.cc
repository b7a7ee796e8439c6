/*
 * Checks the rules that turn plain values into lists of choices, display texts and counts for a
 * survey's details. Each function under test takes its input as arguments and its result is
 * compared directly, so no window, data file or shared fixture is involved and the tests can run
 * in any order. Titles are checked through a table of parameters, the rest in single tests.
 */
#include <gtest/gtest.h>

#include "core/survey/survey-info-rules.h"

namespace {

// The arguments are the count and the start index. A start beyond the count is not wrapped: 4
// items from index 6 begin at 0, where a remainder would begin at 2.
TEST(FillOrder, StartsAtTheStartIndexAndWrapsAround) {
  EXPECT_EQ(fill_order(10, 6), (std::vector<size_t>{6, 7, 8, 9, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(fill_order(4, 6), (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(fill_order(3, 0), (std::vector<size_t>{0, 1, 2}));
  EXPECT_TRUE(fill_order(0, 6).empty());
}

// Ids count from 1 but positions from 0, so May, id 5, stands at position 4. Years run backwards
// from the given one.
TEST(DateLists, MonthsDaysAndTheLastFourYears) {
  IdLabelPairs months = month_choices();
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[4], (std::pair<int, Glib::ustring>{5, "May"}));
  EXPECT_EQ(months[11].second, "December");
  IdLabelPairs days = day_choices();
  ASSERT_EQ(days.size(), 31u);
  EXPECT_EQ(days[6], (std::pair<int, Glib::ustring>{7, "7"}));
  EXPECT_EQ(year_choices(2019),
            (IdLabelPairs{{2019, "2019"}, {2018, "2018"}, {2017, "2017"}, {2016, "2016"}}));
}

// The rules apply in this order, and the first match in the list wins within a rule. "1" takes the
// whole key although "10" begins with it too; "flo" takes "florida keys" before the later word in
// "southeast florida"; "6" begins no year and so finds 2026 by its last digit.
TEST(TypedChoice, AWholeKeyThenABeginningThenAWordThenLastDigits) {
  const std::vector<std::string> days = {"1", "2", "10", "11", "18", "31"};
  const std::vector<std::string> months = {"january", "june", "july", "march", "may"};
  const std::vector<std::string> places = {"bahamas", "florida keys", "southeast florida"};
  const std::vector<std::string> years = {"2027", "2026", "2025", "2024"};
  struct Case {
    const std::vector<std::string> *keys;
    const char *typed;
    // A position in the list of keys, or -1 for no match, as for empty input.
    long chosen;
  } cases[] = {
      {&days, "1", 0},       {&days, "18", 4},     {&days, "3", 5},
      {&days, "4", -1},      {&days, "", -1},      {&months, "j", 0},
      {&months, "jun", 1},   {&months, "ma", 3},   {&months, "may", 4},
      {&places, "flo", 1},   {&places, "keys", 1}, {&places, "sou", 2},
      {&years, "6", 1},      {&years, "2", 0},     {&years, "24", 3},
      {&years, "2025", 2},
  };
  for (const Case &c : cases) EXPECT_EQ(typed_choice(*c.keys, c.typed), c.chosen) << c.typed;
}

struct TitleCase {
  int year, month, mday;
  const char *dive_start;
  const char *zone;
  const char *title;
};

class SurveyTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SurveyTitleTest, LeavesOutEmptyParts) {
  const TitleCase &c = GetParam();
  EXPECT_EQ(survey_title(c.year, c.month, c.mday, c.dive_start, c.zone, "MAROLA Survey"), c.title);
}

// A date is left out only if year, month and day are all 0; with just a month it prints as
// 0000-07-00. The space before the hour stays even without a date.
INSTANTIATE_TEST_SUITE_P(
    Parts, SurveyTitleTest,
    ::testing::Values(
        TitleCase{2019, 7, 4, "9 am", "Whale Cove", "2019-07-04 9 am - Whale Cove - MAROLA Survey"},
        TitleCase{0, 0, 0, "", "", "MAROLA Survey"},
        TitleCase{0, 0, 0, "", "Whale Cove", "Whale Cove - MAROLA Survey"},
        TitleCase{0, 0, 0, "9 am", "", " 9 am - MAROLA Survey"},
        TitleCase{0, 7, 0, "", "", "0000-07-00 - MAROLA Survey"},
        TitleCase{2019, 12, 31, "", "Partial Zone: Oregon",
                  "2019-12-31 - Partial Zone: Oregon - MAROLA Survey"}));

// Counts species with a nonzero mark, not the sum of the marks: 2, 0, 1 and 3 give 3.
TEST(SpeciesLoss, CountsOnlyMarkedSpeciesAndSaysHowMany) {
  EXPECT_EQ(count_marked_species({{1, 2}, {4, 0}, {7, 1}, {9, 3}}), 3);
  EXPECT_EQ(count_marked_species({{4, 0}}), 0);
  EXPECT_EQ(species_loss_question(3).raw().rfind(
                "3 species you have selected will be lost if you change the survey region!\n", 0),
            0u);
}

TEST(SpeciesLoss, ATypeChangeAsksInTheSameWords) {
  const Glib::ustring text = type_change_loss_question(2);
  EXPECT_EQ(text.raw().rfind(
                "2 species you have selected will be lost if you change the survey type!\n", 0),
            0u);
  EXPECT_NE(text.raw().find("Click Yes"), std::string::npos);
  EXPECT_NE(text.raw().find("or Cancel to leave the survey type as it was for now."),
            std::string::npos);
}

TEST(TempUnits, OnlyCMeansCelsius) {
  EXPECT_EQ(temp_unit_label("C"), "Celsius");
  for (const char *other : {"F", "", "c", "X"})
    EXPECT_EQ(temp_unit_label(other), "Fahrenheit") << other;
}

// The first list holds indexes into the other two, with -1 for an unused position. Descriptions
// are escaped because the result is markup, and an index past the end gives empty texts.
TEST(HabitatLegend, OneBoldLinePerUsedPosition) {
  std::vector<Glib::ustring> names = {"", "Kelp", "Reef", "Coral", "Sand"};
  std::vector<Glib::ustring> descriptions = {"", "Giant kelp", "Boulders & ledges", "Hard", "Open"};
  EXPECT_EQ(habitat_legend({-1, 1, 2, -1, 4}, names, descriptions),
            "<b>Kelp</b> Giant kelp\n<b>Reef</b> Boulders &amp; ledges\n<b>Sand</b> Open");
  EXPECT_EQ(habitat_legend({}, names, descriptions), "");
  EXPECT_EQ(habitat_legend({9}, names, descriptions), "<b></b> ");
}

} // namespace
