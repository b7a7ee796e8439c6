/*
 * Exercises the rules that judge a survey's entered values and turn them into display text. Most
 * tests take the good survey from complete_survey, change a few values, pass it through check and
 * compare the verdict's texts as exact markup. The limits come from a fixed table and today's date
 * from a fixed time, so the results depend on neither data files nor the clock. A table of failure
 * cases shares one test body, while the separate tests cover dates, temperatures, confirmation of
 * the bottom time, species-only surveys and escaping.
 */
#include "core/species/survey-validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Expected texts are compared character by character, so the attribute order and the quotes must
// match what the validator produces.
const std::string RED = "<span weight=\"bold\" fgcolor=\"red\">";

std::string red(const std::string &text) { return RED + text + "</span>"; }

// Builds a local time from a calendar date: 2024, 6, 15 becomes tm_year 124 and tm_mon 5. Midday
// stays clear of the date change at midnight, and tm_isdst of -1 lets mktime work out daylight
// saving itself.
std::time_t noon(int year, int month, int mday) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = mday;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// "Today" for the tests. Cases that rely on it use 15 June 2024 as the last acceptable date and 16
// June as the first future one.
const std::time_t NOW = noon(2024, 6, 15);

const std::map<std::string, int> PARAMS = {
    {"temp_min_f", 40},
    {"temp_max_f", 100},
    {"temp_min_c", 5},
    {"temp_max_c", 38},
    {"bottom_time_confirm_under", 10},
    {"bottom_time_confirm_over", 120},
};

// An unknown name reads as 0 instead of failing, the same answer DataParams gives for a parameter
// that is not in its file.
int param(const std::string &name) {
  const auto it = PARAMS.find(name);
  return it == PARAMS.end() ? 0 : it->second;
}

// The baseline must stay free of problems, because the failure cases expect a single change to
// make it invalid. Keep the date before NOW, the temperatures inside 40 to 100, the bottom time
// inside 10 to 120 and the average depth id no higher than the maximum depth id.
ValidationValues complete_survey() {
  ValidationValues v;
  v.member_id = "12345";
  v.last_name = "Diver";
  v.survey_type = "Fish, Roving Diver";
  v.year = 2024, v.month = 5, v.mday = 7;
  v.dive_start = "09:00 - 09:59";
  v.zone_code = "34010001";
  v.zone_name = "Caribbean, Bonaire, Salt Pier";
  v.surface_temp = "80";
  v.bottom_temp = "78";
  v.temp_units = "Fahrenheit";
  v.bottom_time = "45";
  v.visibility = "10-20 m";
  v.avg_depth = "5-10 m";
  // A depth is given as a text and an id. Change both together, as the cases below do, with -1 as
  // the id when nothing is chosen.
  v.avg_depth_id = 2;
  v.max_depth = "10-15 m";
  v.max_depth_id = 3;
  v.current = "None";
  v.habitat = "Reef";
  // These two flags decide whether the conditions, such as visibility and habitat, are required.
  // They are optional just for a known survey type without abundance.
  v.has_survey_type = true;
  v.type_has_abundance = true;
  v.listed_count = 2;
  v.unlisted_count = 1;
  return v;
}

SurveyVerdict check(const ValidationValues &v) { return validate_survey_values(v, param, NOW); }

TEST(Validation, ACompleteSurveyPassesAndShowsItsValues) {
  const SurveyVerdict r = check(complete_survey());
  EXPECT_TRUE(r.valid);
  EXPECT_EQ(r.instructions.raw(), "Please check that all information is correct.");
  EXPECT_EQ(r.member_id.value.raw(), "12345");
  EXPECT_EQ(r.survey_type.value.raw(), "Fish, Roving Diver");
  EXPECT_TRUE(r.survey_type.plain);
  EXPECT_EQ(r.survey_date.value.raw(), "2024-05-07");
  EXPECT_EQ(r.zone_code.value.raw(), "34010001");
  // The unit letter follows from temp_units, so "80" with "Fahrenheit" shows as "80F".
  EXPECT_EQ(r.surface_temp.value.raw(), "80F");
  EXPECT_EQ(r.bottom_time.value.raw(), "45 minutes");
  EXPECT_FALSE(r.confirm_visible);
  // The total is the sum of both counts: 2 listed and 1 unlisted give 3.
  EXPECT_EQ(r.total_species.value.raw(), "3");
  for (const ItemVerdict *item :
       {&r.member_id, &r.last_name, &r.survey_date, &r.dive_start, &r.zone_code, &r.surface_temp,
        &r.bottom_temp, &r.bottom_time, &r.visibility, &r.avg_depth, &r.max_depth, &r.current,
        &r.habitat, &r.total_species}) {
    EXPECT_FALSE(item->marked) << item->value;
  }
}

struct FailureCase {
  // Becomes part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char *name;
  std::function<void(ValidationValues &)> change;
  // A pointer to member lets a single test body look at whichever item the case is about.
  ItemVerdict SurveyVerdict::*item;
  // The complete expected markup, including any part that stands outside the red span, as in the
  // DepthOrder case.
  std::string value;
};

class ValidationFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(ValidationFailures, MarksTheItemInRedWithItsReason) {
  const FailureCase &c = GetParam();
  ValidationValues v = complete_survey();
  c.change(v);
  const SurveyVerdict r = check(v);
  EXPECT_FALSE(r.valid);
  // The brackets are needed because .* binds less tightly than the member access after it.
  EXPECT_TRUE((r.*c.item).marked);
  EXPECT_EQ((r.*c.item).value.raw(), c.value);
  EXPECT_EQ(r.instructions.raw(), "Please check that all information is correct; items " +
                                      red("marked in red") + " need to be fixed.");
}

// An unchosen month of 0 counts as a missing date, not an invalid one. A zone code of seven digits
// is incomplete, while a full code without a zone name is marked with no added reason. Bottom
// times of 5 and 121 fall just outside the usual 10 to 120 and fail because they are unconfirmed.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidationFailures,
    testing::Values(
        FailureCase{"MemberId", [](ValidationValues &v) { v.member_id = trim_blanks("   "); },
                    &SurveyVerdict::member_id, red("Required")},
        FailureCase{"LastName", [](ValidationValues &v) { v.last_name = ""; },
                    &SurveyVerdict::last_name, red("Required")},
        FailureCase{"SurveyTypeGone",
                    [](ValidationValues &v) { v.survey_type = "Old type (No longer available)"; },
                    &SurveyVerdict::survey_type, red("Old type (No longer available)")},
        FailureCase{"DateNotChosen", [](ValidationValues &v) { v.month = 0; },
                    &SurveyVerdict::survey_date, red("Required")},
        FailureCase{"FebruaryCommonYear",
                    [](ValidationValues &v) { v.year = 2019, v.month = 2, v.mday = 29; },
                    &SurveyVerdict::survey_date, red("2019-02-29      Invalid date")},
        FailureCase{"ThirtyFirstApril", [](ValidationValues &v) { v.month = 4, v.mday = 31; },
                    &SurveyVerdict::survey_date, red("2024-04-31      Invalid date")},
        FailureCase{"Tomorrow", [](ValidationValues &v) { v.month = 6, v.mday = 16; },
                    &SurveyVerdict::survey_date, red("2024-06-16      Date is in the future")},
        FailureCase{"DiveStart", [](ValidationValues &v) { v.dive_start = ""; },
                    &SurveyVerdict::dive_start, red("Required")},
        FailureCase{"ZoneEmpty", [](ValidationValues &v) { v.zone_code = "", v.zone_name = ""; },
                    &SurveyVerdict::zone_code, red("Required")},
        FailureCase{"ZoneSevenDigits", [](ValidationValues &v) { v.zone_code = "3401000"; },
                    &SurveyVerdict::zone_code, red("3401000   Incomplete zone")},
        FailureCase{"ZoneUnknown", [](ValidationValues &v) { v.zone_name = ""; },
                    &SurveyVerdict::zone_code, red("34010001")},
        FailureCase{"SurfaceTooCold", [](ValidationValues &v) { v.surface_temp = "20"; },
                    &SurveyVerdict::surface_temp,
                    red("20F      Temperature must be between 40F and 100F")},
        FailureCase{"BottomCelsius",
                    [](ValidationValues &v) {
                      // The units change the limits to 5 and 38. The surface value must change
                      // too, since 80 would now be out of range, while the bottom's 78 was fine in
                      // Fahrenheit and is the value under test.
                      v.temp_units = "Celsius", v.surface_temp = "20", v.bottom_temp = "78";
                    },
                    &SurveyVerdict::bottom_temp,
                    red("78C      Temperature must be between 5C and 38C")},
        FailureCase{"BottomTimeEmpty", [](ValidationValues &v) { v.bottom_time = ""; },
                    &SurveyVerdict::bottom_time, red("Required")},
        FailureCase{"BottomTimeShort", [](ValidationValues &v) { v.bottom_time = "5"; },
                    &SurveyVerdict::bottom_time, red("5 minutes")},
        FailureCase{"BottomTimeLong", [](ValidationValues &v) { v.bottom_time = "121"; },
                    &SurveyVerdict::bottom_time, red("121 minutes")},
        FailureCase{"Visibility", [](ValidationValues &v) { v.visibility = ""; },
                    &SurveyVerdict::visibility, red("Required")},
        FailureCase{"AvgDepth", [](ValidationValues &v) { v.avg_depth = "", v.avg_depth_id = -1; },
                    &SurveyVerdict::avg_depth, red("Required")},
        FailureCase{"MaxDepth", [](ValidationValues &v) { v.max_depth = "", v.max_depth_id = -1; },
                    &SurveyVerdict::max_depth, red("Required")},
        FailureCase{
            "DepthOrder", [](ValidationValues &v) { v.max_depth = "0-5 m", v.max_depth_id = 1; },
            &SurveyVerdict::max_depth, "0-5 m " + red(" Must be no less than Average Depth")},
        FailureCase{"Current", [](ValidationValues &v) { v.current = ""; }, &SurveyVerdict::current,
                    red("Required")},
        FailureCase{"HabitatPlease", [](ValidationValues &v) { v.habitat = "(please choose)"; },
                    &SurveyVerdict::habitat, red("Required")},
        FailureCase{"NoSpecies", [](ValidationValues &v) { v.listed_count = v.unlisted_count = 0; },
                    &SurveyVerdict::total_species, red("0")}),
    [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

TEST(Validation, EveryProblemIsShownAtOnce) {
  const SurveyVerdict r = check(ValidationValues{});
  EXPECT_FALSE(r.valid);
  for (const ItemVerdict *item :
       {&r.member_id, &r.last_name, &r.survey_date, &r.dive_start, &r.zone_code, &r.bottom_time,
        &r.visibility, &r.avg_depth, &r.max_depth, &r.current, &r.habitat, &r.total_species}) {
    EXPECT_TRUE(item->marked);
  }
  // An empty survey type and empty temperatures are not problems of their own.
  EXPECT_FALSE(r.survey_type.marked);
  // An empty temperature stays empty: no unit letter is added to it.
  EXPECT_FALSE(r.surface_temp.marked);
  EXPECT_EQ(r.surface_temp.value.raw(), "");
}

// The result is the text put after the date, leading blanks included, and an empty string means
// the date is acceptable.
TEST(Validation, DatesAroundLeapDaysAndToday) {
  EXPECT_EQ(date_problem(2020, 2, 29, NOW), "");
  EXPECT_EQ(date_problem(2019, 2, 29, NOW), "      Invalid date");
  EXPECT_EQ(date_problem(2024, 6, 15, NOW), "");
  EXPECT_EQ(date_problem(2024, 6, 16, NOW), "      Date is in the future");
  EXPECT_EQ(date_problem(2024, 13, 1, NOW), "      Invalid date");
  // Today's date just after midnight is not in the future.
  std::tm t{};
  // One second past midnight on 15 June 2024. The comparison must go by calendar day, since taking
  // the survey date as midday would put it after this moment.
  t.tm_year = 124, t.tm_mon = 5, t.tm_mday = 15, t.tm_sec = 1, t.tm_isdst = -1;
  EXPECT_EQ(date_problem(2024, 6, 15, std::mktime(&t)), "");
}

TEST(Validation, TemperatureReadingAndParameters) {
  ValidationValues v = complete_survey();
  v.temp_units = "Celsius";
  v.surface_temp = "20";
  v.bottom_temp = "-3";
  SurveyVerdict r = check(v);
  EXPECT_EQ(r.surface_temp.value.raw(), "20C");
  EXPECT_EQ(r.bottom_temp.value.raw(), red("-3C      Temperature must be between 5C and 38C"));
  v.temp_units = "Fahrenheit";
  // Only 100 is read from this, which equals the upper limit, yet the shown text keeps the
  // fraction.
  v.surface_temp = "100.9";  // the fraction is not looked at
  v.bottom_temp = "";
  r = check(v);
  EXPECT_FALSE(r.surface_temp.marked);
  EXPECT_EQ(r.surface_temp.value.raw(), "100.9F");
  EXPECT_TRUE(r.valid);

  // Without parameters only 0 is in range.
  auto none = [](const std::string &) { return 0; };
  // With every limit at 0, a temperature of 0 fits and 1 does not. A bottom time of 1 is likewise
  // over its limit and is marked.
  v.surface_temp = "0";
  v.bottom_temp = "1";
  v.bottom_time = "1";
  r = validate_survey_values(v, none, NOW);
  EXPECT_FALSE(r.surface_temp.marked);
  EXPECT_TRUE(r.bottom_temp.marked);
  EXPECT_TRUE(r.bottom_time.marked);
  // Reading stops at the first character that is not a digit, accepts a leading plus, gives 0 when
  // there are no digits and clamps a number too large for an int to the largest int.
  EXPECT_EQ(leading_integer("72.5"), 72);
  EXPECT_EQ(leading_integer("+7x"), 7);
  EXPECT_EQ(leading_integer("abc"), 0);
  EXPECT_EQ(leading_integer("99999999999"), 2147483647);
}

TEST(Validation, UnusualBottomTimeAsksForConfirmation) {
  ValidationValues v = complete_survey();
  v.bottom_time = "5";
  SurveyVerdict r = check(v);
  EXPECT_FALSE(r.valid);
  EXPECT_TRUE(r.confirm_visible);
  EXPECT_EQ(*r.confirm_label, "Confirm unusual bottom time");
  // Confirming removes the failure and the red marking, but the control stays visible with its
  // other label.
  v.bottom_time_confirmed = true;
  r = check(v);
  EXPECT_TRUE(r.valid);
  EXPECT_TRUE(r.confirm_visible);
  EXPECT_EQ(*r.confirm_label, "Unusual bottom time confirmed");
  EXPECT_EQ(r.bottom_time.value.raw(), "5 minutes");
  // The flag is still set from before, so the label keeps saying confirmed although the control is
  // hidden.
  v.bottom_time = "10";  // the bounds themselves are usual
  r = check(v);
  EXPECT_FALSE(r.confirm_visible);
  EXPECT_EQ(*r.confirm_label, "Unusual bottom time confirmed");
  // Without a time there is no label at all, so a caller must test the optional before reading it.
  v.bottom_time = "";
  r = check(v);
  EXPECT_FALSE(r.confirm_visible);
  EXPECT_FALSE(r.confirm_label.has_value());
}

TEST(Validation, SpeciesOnlySurveyLeavesConditionsOptionalButChecksDepthOrder) {
  ValidationValues v = complete_survey();
  v.type_has_abundance = false;
  v.visibility = v.current = v.habitat = v.avg_depth = v.max_depth = "";
  v.avg_depth_id = v.max_depth_id = -1;
  SurveyVerdict r = check(v);
  EXPECT_TRUE(r.valid);
  // The order check runs even where depths are optional: average id 2 is above the unset maximum's
  // -1. The maximum's empty text still gets its separating blank.
  v.avg_depth = "5-10 m";
  v.avg_depth_id = 2;
  r = check(v);
  EXPECT_FALSE(r.valid);
  EXPECT_EQ(r.max_depth.value.raw(), " " + red(" Must be no less than Average Depth"));
  // No survey type at all: everything is required again.
  v.has_survey_type = false;
  v.survey_type = "";
  r = check(v);
  EXPECT_TRUE(r.visibility.marked);
  EXPECT_EQ(r.max_depth.value.raw(), red("Required"));
}

// The values are markup, so typed characters such as < and & must be escaped or they would be read
// as tags and entities.
TEST(Validation, OutsideTextShowsAsWritten) {
  ValidationValues v = complete_survey();
  v.last_name = "O'Neil <&>";
  v.zone_name = "Bar & Grill";
  const SurveyVerdict r = check(v);
  EXPECT_EQ(r.last_name.value.raw(), "O&apos;Neil &lt;&amp;&gt;");
  EXPECT_EQ(r.zone_name.raw(), "Bar &amp; Grill");
}

// Marking a marked caption changes nothing, so it can be repeated without nesting spans. Unmarking
// a plain caption is harmless too.
TEST(MarkingCaptions, WrapsOnceAndUnwraps) {
  EXPECT_EQ(marked_text("Member ID:").raw(), red("Member ID:"));
  EXPECT_EQ(marked_text(marked_text("Member ID:")).raw(), red("Member ID:"));
  EXPECT_EQ(unmarked_text(red("Member ID:")).raw(), "Member ID:");
  EXPECT_EQ(unmarked_text("Member ID:").raw(), "Member ID:");
  EXPECT_EQ(trim_blanks("  a b \t"), "a b");
}

}  // namespace
