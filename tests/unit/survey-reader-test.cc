// The element rules of loading a saved survey.
#include "core/survey/survey-reader.h"

#include <gtest/gtest.h>
#include <libxml++/document.h>
#include <libxml++/parsers/domparser.h>

#include <functional>

#include "core/base/status.h"
#include "support/recording-presenter.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-parser.h"

namespace {

// Runs the same chain as loading: parse, check the document, read the elements. The parser and its
// document are gone once this returns, so the elements have to hold their own values.
std::vector<SurveyElement> read(const std::string &survey_content) {
  const auto parser = parse_survey_text("<MAROLA-Survey version=\"1.0\"><survey>" + survey_content +
                                        "</survey></MAROLA-Survey>");
  return read_survey_elements(check_survey_document(parser->get_document(), "x"));
}

// Turns the outcome into a string so that tables can compare it. Load errors are thrown as
// Glib::ustring; an exception of another type passes through and fails the test.
std::string failure(const std::string &survey_content) {
  try {
    read(survey_content);
    return "OK";
  } catch (const Glib::ustring &message) {
    return message;
  }
}

struct FailureCase {
  const char *name;
  const char *content;
  // Compared as a whole, not as a beginning; "OK" stands for content that loads.
  const char *message;
};

class SurveyReaderFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SurveyReaderFailure, GivesMessage) {
  EXPECT_EQ(failure(GetParam().content), GetParam().message);
}

// Stray words and comments are nodes too and are refused under the node names "text" and
// "comment". An abundance that is missing or not a number is reported as 0, yet a written 0 is
// accepted, as KeepsDocumentOrderAndValues shows. The survey type needs a subregion before it, and
// an empty subregion gets a message of its own. The last case makes sure that known elements do
// not fail.
INSTANTIATE_TEST_SUITE_P(
    Table, SurveyReaderFailure,
    testing::Values(
        FailureCase{"unknown_element", "<subregion>AB</subregion><colour>red</colour>",
                    "MAROLA Survey has unknown tag 'colour'"},
        FailureCase{"stray_word", "<year>2018</year> hello <month>7</month>",
                    "MAROLA Survey has unknown tag 'text'"},
        FailureCase{"comment", "<!-- x --><year>2018</year>",
                    "MAROLA Survey has unknown tag 'comment'"},
        FailureCase{"foreign_node_in_ids",
                    "<ids><species id=\"1\" abun=\"1\"/><fish id=\"2\"/></ids>",
                    "MAROLA Survey has a problem - unknown tag \"fish\" in ids section"},
        FailureCase{"word_in_ids", "<ids>many</ids>",
                    "MAROLA Survey has a problem - unknown tag \"text\" in ids section"},
        FailureCase{"abun_not_a_number", "<ids><species id=\"5\" abun=\"x\"/></ids>",
                    "MAROLA Survey has invalid id (5) or abundance (0) for species"},
        FailureCase{"abun_missing", "<ids><species id=\"5\"/></ids>",
                    "MAROLA Survey has invalid id (5) or abundance (0) for species"},
        FailureCase{"abun_negative", "<ids><species id=\"5\" abun=\"-2\"/></ids>",
                    "MAROLA Survey has invalid id (5) or abundance (-2) for species"},
        FailureCase{"id_zero", "<ids><species id=\"0\" abun=\"1\"/></ids>",
                    "MAROLA Survey has invalid id (0) or abundance (1) for species"},
        FailureCase{"subtype_before_subregion",
                    "<survey_subtype>3</survey_subtype><subregion>AB</subregion>",
                    "Can't load survey - the survey type (survey_subtype) comes before the "
                    "location (subregion)"},
        FailureCase{"subtype_after_empty_subregion",
                    "<subregion></subregion><survey_subtype>-1</survey_subtype>",
                    "Can't load survey - empty subregion!"},
        FailureCase{"everything_known", "<member_id>1</member_id><depth>3</depth>", "OK"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// The line breaks and indentation between elements are skipped, unlike stray words. Text is kept
// as written, so "04" and " 45" keep their zero and blank, with the number held beside it.
TEST(SurveyReader, KeepsDocumentOrderAndValues) {
  const auto elements = read(
      "\n  <mday>04</mday>\n  <subregion>AB</subregion>\n"
      "  <survey_subtype>3</survey_subtype>\n"
      "  <bottom_time confirmed=\"1\"> 45</bottom_time>\n"
      "  <ids>\n    <species id=\"0012\" abun=\"3\" resp=\"9\"/>\n"
      "    <species id=\"7\" abun=\"0\"/>\n"
      "    <species id=\"12\" abun=\"1\"/>\n  </ids>\n");
  // The whole ids section counts as one element, however many species it lists.
  ASSERT_EQ(elements.size(), 5u);
  EXPECT_EQ(elements[0].field, SurveyField::mday);
  EXPECT_EQ(elements[0].text, "04");
  EXPECT_EQ(elements[0].number, 4);
  EXPECT_EQ(elements[1].field, SurveyField::subregion);
  EXPECT_EQ(elements[2].field, SurveyField::survey_subtype);
  EXPECT_EQ(elements[2].number, 3);
  // The survey type carries the subregion read before it.
  EXPECT_EQ(elements[2].subregion, "AB");
  EXPECT_EQ(elements[3].field, SurveyField::bottom_time);
  EXPECT_EQ(elements[3].text, " 45");
  EXPECT_TRUE(elements[3].confirmed);
  EXPECT_EQ(elements[4].field, SurveyField::ids);
  // Ids are read as decimal, so "0012" is 12 and not octal 10. A species listed twice stays twice,
  // in document order, and an abundance of 0 is kept.
  const std::vector<std::pair<int, int>> species = {{12, 3}, {7, 0}, {12, 1}};
  EXPECT_EQ(elements[4].species, species);
}

// Any number but 0 confirms, so "2" does. A word such as "yes" is not a number and, like a missing
// attribute, leaves the value unconfirmed.
TEST(SurveyReader, ConfirmedIsANumber) {
  const auto elements = read(
      "<bottom_time confirmed=\"0\">1</bottom_time>"
      "<bottom_time confirmed=\"yes\">1</bottom_time>"
      "<bottom_time confirmed=\"2\">1</bottom_time><bottom_time/>");
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_FALSE(elements[0].confirmed);
  EXPECT_FALSE(elements[1].confirmed);
  EXPECT_TRUE(elements[2].confirmed);
  EXPECT_FALSE(elements[3].confirmed);
}

// Whether a depth is the maximum depends on the latest subregion before it: true for CAL and PNW,
// false for FLA. A subregion that comes after the depth has no effect, and of two before it the
// second decides.
TEST(SurveyReader, LegacyDepthFollowsTheSubregionBeforeIt) {
  struct Case {
    const char *content;
    bool depth_is_max;
  };
  const Case cases[] = {
      {"<subregion>CAL</subregion><depth>3</depth>", true},
      {"<subregion>PNW</subregion><depth>3</depth>", true},
      {"<subregion>FLA</subregion><depth>3</depth>", false},
      {"<depth>3</depth><subregion>CAL</subregion>", false},
      {"<subregion>CAL</subregion><subregion>FLA</subregion><depth>3</depth>", false}};
  for (const auto &c : cases) {
    const auto elements = read(c.content);
    // Looked up by field because its position varies: first, second or third, depending on the
    // case.
    const auto depth = std::find_if(elements.begin(), elements.end(),
                                    [](const auto &e) { return e.field == SurveyField::depth; });
    // Stops the test before the end iterator would be dereferenced.
    ASSERT_NE(depth, elements.end());
    EXPECT_EQ(depth->depth_is_max, c.depth_is_max) << c.content;
    EXPECT_EQ(depth->number, 3);
  }
}

}  // namespace

namespace {

// The reporting function is given only the path, so it has to be called inside a catch block,
// where it can get the reason from the exception being handled. Path and reason are both escaped,
// since the text is shown as markup.
TEST(SurveyLoadFailure, IsReportedWithPathAndEscapedReason) {
  struct Case {
    // A function, so that the exception is thrown inside the try block below and not while the
    // table is built.
    std::function<void()> fail;
    const char *text;
  };
  // The causes are a file that cannot be opened, text that is not XML, and two thrown types that
  // carry no usable message and get the general wording.
  const Case cases[] = {
      {[] { read_survey_file("/no/such/a&b.MAROLA-Survey", "x"); },
       "/no/such/a&amp;b.MAROLA-Survey: Failed to open file "},
      {[] { parse_survey_text("not <xml>"); },
       "/no/such/a&amp;b.MAROLA-Survey: Document not well-formed.\nLine 1, column 1 (fatal):\n"
       "Start tag expected, &apos;&lt;&apos; not found\n"},
      {[] { throw 42; }, "/no/such/a&amp;b.MAROLA-Survey: Unknown error (sorry!)"},
      {[] { throw std::string(); }, "/no/such/a&amp;b.MAROLA-Survey: Unknown error (sorry!)"}};
  for (const auto &c : cases) {
    // A new presenter for each case, so the single report expected below belongs to that case
    // alone.
    RecordingPresenter presenter;
    // Keeps what the failure prints to the error stream out of the test output; the captured text
    // is dropped.
    testing::internal::CaptureStderr();
    try {
      c.fail();
      ADD_FAILURE() << "did not fail";
    } catch (...) {
      EXPECT_EQ(report_survey_load_failure("/no/such/a&b.MAROLA-Survey"), STATUS_ERROR);
    }
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(presenter.reports.size(), 1u);
    EXPECT_EQ(presenter.reports[0].title, "ERROR: Survey NOT loaded!");
    // Only the beginning is compared, which leaves room for further details after the expected
    // text.
    EXPECT_EQ(presenter.reports[0].text.rfind(c.text, 0), 0u) << presenter.reports[0].text;
  }
}

}  // namespace
