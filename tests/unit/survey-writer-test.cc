// The saved-survey document written for a survey's values.
#include "core/survey/survey-writer.h"

#include <glibmm/fileutils.h>
#include <gtest/gtest.h>
#include <libxml++/document.h>
#include <libxml++/parsers/domparser.h>

#include "core/base/status.h"
#include "core/data/data-tables.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-parser.h"
#include "core/survey/survey-reader.h"

namespace {

// MAROLA_FIXTURES must be set in the environment before the tests run, as the result of getenv is
// turned into a string directly.
std::string fixture(const std::string &name) {
  return std::string(getenv("MAROLA_FIXTURES")) + "/surveys/" + name;
}

// Loads the data set once per test suite and shares it between the tests. The parameterised suites
// below inherit this set-up, and googletest runs it again for each of them.
class SurveyWriter : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    tables = new DataTables;
    ASSERT_EQ(tables->load_data_set(fixture("data-set/")), STATUS_OK);
  }

  // The species part of the document, which is all most cases look at.
  std::string ids_of(const SurveyValues &values) {
    std::string text;
    std::string error;
    EXPECT_EQ(build_survey_xml(*tables, values, false, text, error), STATUS_OK) << error;
    // Searching for "<ids" without the closing bracket also finds the empty form "<ids/>". The
    // slice runs up to the survey's end tag, so the expected texts include the indentation before
    // it. If there is no such element, the whole text is returned and shows up in the failed
    // comparison.
    const auto start = text.find("<ids");
    const auto end = text.find("</survey>");
    return start == std::string::npos ? text : text.substr(start, end - start);
  }

  // The input is untidy on purpose of the checks: texts carry blanks to be trimmed, the species
  // are listed out of order, and species 12 has abundance 0, which must not be written.
  static SurveyValues full_survey() {
    SurveyValues v;
    v.member_id = "  123 ";
    // The literal is split because a hex escape takes in all hex digits that follow, so the "a"
    // after \xb1 would become part of it. The two bytes are one UTF-8 letter.
    v.last_name =
        " Pe\xc3\xb1"
        "a & Sons ";
    v.subregion_code = "AB";
    v.survey_subtype = 3;
    v.year = 2018;
    v.month = 7;
    v.mday = 4;
    v.dive_start = 9;
    v.zonecode = " 331";
    v.surface_temp = "80 ";
    v.bottom_temp = " 78";
    v.temp_units_label = "Celsius";
    v.bottom_time = " 45 ";
    // Comes back from the reader as a flag on the bottom time element, not as an element of its
    // own.
    v.confirmed = true;
    v.visibility = 2;
    v.avg_depth = 1;
    v.max_depth = 1;
    v.current = 1;
    v.habitat = 2;
    v.species_view = 1;
    v.species_abundance = {{12345, 3}, {7, 1}, {12, 0}, {20, 2}};
    return v;
  }

  static DataTables *tables;
};

DataTables *SurveyWriter::tables = nullptr;

TEST_F(SurveyWriter, BlankSurveyMatchesGolden) {
  // Both strings start with leftovers to show that success replaces the text and clears the error.
  std::string text = "unchanged";
  std::string error = "stale";
  ASSERT_EQ(build_survey_xml(*tables, SurveyValues(), false, text, error), STATUS_OK);
  EXPECT_EQ(error, "");
  EXPECT_EQ(text, Glib::file_get_contents(fixture("golden/blank.MAROLA-Survey")));
}

// The comparison is byte for byte, so a change in indentation or element order also needs a new
// golden file.
TEST_F(SurveyWriter, FullSurveyMatchesGolden) {
  std::string text;
  std::string error;
  ASSERT_EQ(build_survey_xml(*tables, full_survey(), false, text, error), STATUS_OK);
  EXPECT_EQ(text, Glib::file_get_contents(fixture("golden/full.MAROLA-Survey")));
}

// The third argument of build_survey_xml leaves the member's number and name out. Their elements
// stay in place with empty content.
TEST_F(SurveyWriter, WithoutMemberLeavesMemberDataEmpty) {
  std::string with;
  std::string without;
  std::string error;
  ASSERT_EQ(build_survey_xml(*tables, full_survey(), true, without, error), STATUS_OK);
  ASSERT_EQ(build_survey_xml(*tables, full_survey(), false, with, error), STATUS_OK);
  EXPECT_NE(without.find("<member_id></member_id>"), std::string::npos) << without;
  EXPECT_NE(without.find("<last_name></last_name>"), std::string::npos);
  EXPECT_NE(with, without);
}

TEST_F(SurveyWriter, SameValuesGiveTheSameText) {
  std::string first;
  std::string second;
  std::string error;
  build_survey_xml(*tables, full_survey(), false, first, error);
  build_survey_xml(*tables, full_survey(), false, second, error);
  EXPECT_EQ(first, second);
}

TEST_F(SurveyWriter, TextsTheFormatCannotHoldAreLeftOutSoTheFileOpensAgain) {
  SurveyValues v = full_survey();
  // XML 1.0 allows a tab and \x7f but not \x01, \x0b or \x1f, so the expected name is "abc", a
  // tab, "d" and \x7f. The pieces are split because "b", "c" and "3" are hex digits and would
  // extend the escapes before them.
  v.last_name =
      "a\x01"
      "b\x0b"
      "c\td\x7f";
  v.zonecode =
      "3\x1f"
      "31";
  std::string text;
  std::string error;
  ASSERT_EQ(build_survey_xml(*tables, v, false, text, error), STATUS_OK);
  EXPECT_NE(text.find("<last_name>abc\td\x7f</last_name>"), std::string::npos) << text;
  EXPECT_NE(text.find("<zonecode>331</zonecode>"), std::string::npos);
  // The parser owns the document, so it must stay alive while the elements are read.
  const auto parser = parse_survey_text(text);
  EXPECT_NO_THROW(read_survey_elements(check_survey_document(parser->get_document(), "x")));
}

TEST_F(SurveyWriter, ReaderGetsBackEveryElementInOrder) {
  std::string text;
  std::string error;
  ASSERT_EQ(build_survey_xml(*tables, full_survey(), false, text, error), STATUS_OK);
  const auto parser = parse_survey_text(text);
  const auto elements = read_survey_elements(check_survey_document(parser->get_document(), "x"));
  // The order matters, as elements are compared by position. Month and day are padded to two
  // digits while the dive start stays "9", and the label "Celsius" is stored as "C".
  const std::vector<std::pair<SurveyField, const char *>> expected = {
      {SurveyField::member_id, "123"},
      {SurveyField::last_name,
       "Pe\xc3\xb1"
       "a & Sons"},
      {SurveyField::subregion, "AB"},
      {SurveyField::survey_subtype, "3"},
      {SurveyField::year, "2018"},
      {SurveyField::month, "07"},
      {SurveyField::mday, "04"},
      {SurveyField::dive_start, "9"},
      {SurveyField::zonecode, "331"},
      {SurveyField::surface_temp, "80"},
      {SurveyField::bottom_temp, "78"},
      {SurveyField::temp_units, "C"},
      {SurveyField::bottom_time, "45"},
      {SurveyField::visibility, "2"},
      {SurveyField::avg_depth, "1"},
      {SurveyField::max_depth, "1"},
      {SurveyField::current, "1"},
      {SurveyField::habitat, "2"},
      {SurveyField::species_view, "1"},
      {SurveyField::ids, ""}};
  // Stops the test on a different count, which keeps the fixed positions 12 and 19 below within
  // the list.
  ASSERT_EQ(elements.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(elements[i].field, expected[i].first) << i;
    // The ids element carries its data as a list of species, which is compared separately below.
    if (expected[i].first != SurveyField::ids) {
      EXPECT_EQ(elements[i].text, expected[i].second) << survey_field_name(expected[i].first);
    }
  }
  // Position 12 is the bottom time, counting from 0.
  EXPECT_TRUE(elements[12].confirmed);
  const std::vector<std::pair<int, int>> species = {{7, 1}, {20, 2}, {12345, 3}};
  EXPECT_EQ(elements[19].species, species);
}

struct SpeciesCase {
  const char *name;
  int subtype;
  std::map<int, int> marked;
  const char *ids;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SurveyWriterSpecies : public SurveyWriter, public testing::WithParamInterface<SpeciesCase> {};

TEST_P(SurveyWriterSpecies, WritesIds) {
  SurveyValues v;
  v.subregion_code = "AB";
  v.survey_subtype = GetParam().subtype;
  v.species_abundance = GetParam().marked;
  EXPECT_EQ(ids_of(v), GetParam().ids);
}

// The response id depends on both subtype and abundance: subtype 3 with abundance 2 gives 32, but
// species 20 takes its choices from subtype 99 and gets 92. Under the species-only subtype 4, a
// mark of 3 is written as 1 with response 41. An abundance past the end of the choices, such as 9,
// is still written, just without a response.
INSTANTIATE_TEST_SUITE_P(
    Table, SurveyWriterSpecies,
    testing::Values(
        SpeciesCase{"ascending_ids_four_digits",
                    3,
                    {{12345, 2}, {7, 3}},
                    "<ids>\n      <species id=\"0007\" abun=\"3\" resp=\"33\"/>\n"
                    "      <species id=\"12345\" abun=\"2\" resp=\"32\"/>\n    </ids>\n  "},
        SpeciesCase{"unmarked_skipped", 3, {{7, 0}}, "<ids/>\n  "},
        SpeciesCase{"species_only_type_writes_one",
                    4,
                    {{7, 3}},
                    "<ids>\n      <species id=\"0007\" abun=\"1\" resp=\"41\"/>\n    </ids>\n  "},
        SpeciesCase{"invert_type_2_uses_subtype_99",
                    3,
                    {{20, 2}},
                    "<ids>\n      <species id=\"0020\" abun=\"2\" resp=\"92\"/>\n    </ids>\n  "},
        SpeciesCase{"unknown_species_is_a_fish",
                    3,
                    {{999, 1}},
                    "<ids>\n      <species id=\"0999\" abun=\"1\" resp=\"31\"/>\n    </ids>\n  "},
        SpeciesCase{"code_beyond_choices_has_no_resp",
                    3,
                    {{7, 9}},
                    "<ids>\n      <species id=\"0007\" abun=\"9\"/>\n    </ids>\n  "},
        SpeciesCase{"type_without_choices_has_no_resp",
                    -1,
                    {{20, 5}, {7, 1}},
                    "<ids>\n      <species id=\"0007\" abun=\"1\"/>\n"
                    "      <species id=\"0020\" abun=\"1\" resp=\"91\"/>\n    </ids>\n  "}),
    [](const testing::TestParamInfo<SpeciesCase> &info) { return std::string(info.param.name); });

struct FailureCase {
  const char *name;
  int subtype;
  std::map<int, int> marked;
  const char *error;
  std::vector<int> unwritable;  // the species named to the diver
};

class SurveyWriterFailure : public SurveyWriter, public testing::WithParamInterface<FailureCase> {};

// A refused survey must leave the caller's text untouched, and unwritable_species must name the
// species behind the refusal.
TEST_P(SurveyWriterFailure, KeepsTheOldText) {
  SurveyValues v;
  v.subregion_code = "CAL";
  v.survey_subtype = GetParam().subtype;
  v.species_abundance = GetParam().marked;
  std::string text = "old text";
  std::string error;
  EXPECT_EQ(build_survey_xml(*tables, v, false, text, error), STATUS_ERROR);
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(text, "old text");
  EXPECT_EQ(unwritable_species(*tables, v), GetParam().unwritable);
}

// Unlike an abundance past the end of the choices, one that leads to response -1 or 0 refuses the
// whole survey. In the last case species 2 can be written, so 1 and 3 are named, while the error
// text reports a single pair.
INSTANTIATE_TEST_SUITE_P(
    Table, SurveyWriterFailure,
    testing::Values(
        FailureCase{"gap_in_choices", 6, {{1, 3}}, "Internal error: abun 3 -> resp -1?!", {1}},
        FailureCase{"zero_response_id", 0, {{1, 1}}, "Internal error: abun 1 -> resp 0?!", {1}},
        FailureCase{"only_the_gap_is_named", 6, {{1, 3}, {2, 2}, {3, 3}},
                    "Internal error: abun 3 -> resp -1?!", {1, 3}}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// What the diver reads after opening such a survey: the species by name.
TEST_F(SurveyWriter, UnwritableMarksAreNamedInWordsADiverUnderstands) {
  SurveyValues v;
  v.subregion_code = "CAL";
  v.survey_subtype = 6;
  v.species_abundance = {{1, 2}};
  EXPECT_EQ(unwritable_species_text(*tables, v), "");
  v.species_abundance = {{1, 3}};
  EXPECT_EQ(unwritable_species_text(*tables, v),
            "This survey cannot be saved as it is: the abundance marked for Black Perch is not "
            "one that the survey type \"Kelp Survey\" can record with the data files now in "
            "use.\n\n"
            "Choose the abundance of this species again on the species pages (or clear it), "
            "then save the survey.");
  // Species 4321 is shown by number where species 1 is shown by name, and two species switch the
  // sentence to its plural wording.
  v.species_abundance = {{1, 3}, {4321, 3}};
  const std::string two = unwritable_species_text(*tables, v);
  EXPECT_NE(two.find("the abundances marked for Black Perch and species 4321 are not ones"),
            std::string::npos)
      << two;
  EXPECT_NE(two.find("Choose the abundance of these species again"), std::string::npos) << two;
}

}  // namespace
