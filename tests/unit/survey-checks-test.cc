// Structural checks, node-reading rules and the safe parser setup.
#include <glibmm/fileutils.h>
#include <gtest/gtest.h>
#include <libxml++/document.h>
#include <libxml++/nodes/element.h>
#include <libxml++/parsers/domparser.h>
#include <libxml/parserInternals.h>

#include "core/survey/node-reading.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-parser.h"
#include "core/survey/trim-blanks.h"

namespace {

// The "too old" messages expected in the table below spell this address out, so the two must
// change together.
const Glib::ustring contact = "help@example.org";

// Runs parsing and the checks; returns "OK" or the text of the failure.
std::string check_text(const std::string &xml) {
  // The checks throw a plain Glib::ustring, which is no std::exception, so each kind needs a
  // handler of its own.
  try {
    const auto parser = parse_survey_text(xml);
    check_survey_document(parser->get_document(), contact);
    return "OK";
  } catch (const Glib::ustring &message) {
    return message;
  } catch (const std::exception &error) {
    // The prefix is added here, not by the parser. It lets a case tell a failure of the XML
    // library from a message of the checks.
    return std::string("library: ") + error.what();
  }
}

// Both arguments go in as raw XML, so they must already be escaped. Empty attributes leave a blank
// after the element name, which is still well formed; the version_missing case relies on that.
std::string root(const std::string &attributes, const std::string &content) {
  return "<?xml version=\"1.0\"?>\n<MAROLA-Survey " + attributes + ">" + content +
         "</MAROLA-Survey>";
}

struct CheckCase {
  // Becomes the last part of the gtest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char *name;
  std::string xml;
  std::string expected;
};

class SurveyChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(SurveyChecks, GivesMessage) { EXPECT_EQ(check_text(GetParam().xml), GetParam().expected); }

const std::string v10 = "version=\"1.0\"";

// Each case changes one thing from an accepted survey. A higher minor version passes (1.7) but a
// higher major one does not (2.0), and -1.5 counts as too old, not as a bad version. Blank text is
// not counted among too many children, yet it does count as content: a root holding only blanks
// gets the missing tag message, not the one for no children. A processing instruction named survey
// shows that the name alone is not enough; the node must be an element.
INSTANTIATE_TEST_SUITE_P(
    Table, SurveyChecks,
    testing::Values(
        CheckCase{"current", root(v10, "<survey/>"), "OK"},
        CheckCase{"legacy_root",
                  "<MAROLA_Fish_Survey version=\"0.2\"><survey/></MAROLA_Fish_Survey>", "OK"},
        CheckCase{"newer_minor", root("version=\"1.7\"", "<survey/>"), "OK"},
        CheckCase{"version_with_suffix", root("version=\"1.0beta\"", "<survey/>"), "OK"},
        CheckCase{"blank_around_survey", root(v10, "\n  <survey/>\n  \n"), "OK"},
        CheckCase{"other_root", "<Fish version=\"1.0\"><survey/></Fish>",
                  "Not a valid saved MAROLA Survey"},
        CheckCase{"version_without_minor", root("version=\"1\"", "<survey/>"),
                  "Not a valid saved MAROLA Survey (bad version)"},
        CheckCase{"version_missing", root("", "<survey/>"),
                  "Not a valid saved MAROLA Survey (bad version)"},
        CheckCase{"too_old", root("version=\"0.1\"", "<survey/>"),
                  "Valid saved MAROLA Survey, but too old - contact help@example.org for help"},
        CheckCase{"negative_major", root("version=\"-1.5\"", "<survey/>"),
                  "Valid saved MAROLA Survey, but too old - contact help@example.org for help"},
        CheckCase{"newer_major", root("version=\"2.0\"", "<survey/>"),
                  "Valid saved MAROLA Survey, but you need a newer version of this program to "
                  "open it"},
        CheckCase{"no_children", root(v10, ""), "MAROLA Survey missing top level children"},
        CheckCase{"only_blank_text", root(v10, "\n   \n"),
                  "MAROLA Survey has a problem - missing 'survey' tag"},
        CheckCase{"comment_after_survey", root(v10, "\n<survey/>\n<!-- note -->\n"),
                  "MAROLA Survey has too many top level children (survey, comment)"},
        CheckCase{"two_surveys", root(v10, "<survey/><survey/>"),
                  "MAROLA Survey has too many top level children (survey, survey)"},
        CheckCase{"word_before_survey", root(v10, "oops<survey/>"),
                  "MAROLA Survey has too many top level children (text, survey)"},
        CheckCase{"other_child", root(v10, "<surveys/>"),
                  "MAROLA Survey has a problem - missing 'survey' tag"},
        CheckCase{"instruction_named_survey", root(v10, "<?survey x?>"),
                  "MAROLA Survey has a problem - missing 'survey' tag"},
        CheckCase{"not_xml", "this is not xml\n",
                  "library: Document not well-formed.\nLine 1, column 1 (fatal):\nStart tag "
                  "expected, '<' not found\n"}),
    [](const testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

TEST(SurveyChecks, NullDocumentFailsToParse) {
  // EXPECT_THROW looks only at the type, so the text is compared in an inner handler.
  EXPECT_THROW(
      {
        try {
          check_survey_document(nullptr, contact);
        } catch (const Glib::ustring &message) {
          EXPECT_EQ(message, "Failed to parse survey");
          // Without this rethrow the outer macro would see no exception and report a failure.
          throw;
        }
      },
      Glib::ustring);
}

TEST(SurveyChecks, DeclaredEncodingIsHonoured) {
  // Byte f1 is n with tilde in ISO-8859-1. The literal is split before the "a" because a hex
  // escape takes in every hex digit that follows it.
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<MAROLA-Survey version=\"1.0\"><survey><last_name>Pe\xf1"
      "a</last_name></survey></MAROLA-Survey>";
  // The parser owns the document, so it has to stay in scope while the survey and name pointers
  // are used.
  const auto parser = parse_survey_text(latin1);
  const auto *survey = check_survey_document(parser->get_document(), contact);
  const auto *name = dynamic_cast<const xmlpp::Element *>(survey->get_first_child());
  // The single byte f1 has become the UTF-8 pair c3 b1, which shows that the encoding in the
  // declaration was used.
  EXPECT_EQ(element_text(name),
            "Pe\xc3\xb1"
            "a");
}

// A file naming a local file, or a network address, as an entity or DTD
// must never pull it in.
const char *const external_entity =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE MAROLA-Survey [\n"
    "  <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
    "  <!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\n"
    "  <!ENTITY name \"Smith &amp; Sons\">\n"
    "]>\n"
    "<MAROLA-Survey version=\"1.0\"><survey><member_id>&secret;</member_id>"
    "<zonecode>&remote;</zonecode><last_name>&name;</last_name></survey></MAROLA-Survey>\n";

TEST(SurveyParser, ExternalEntitiesStayOutInternalOnesAreSubstituted) {
  const auto parser = parse_survey_text(external_entity);
  const auto *survey = check_survey_document(parser->get_document(), contact);
  const auto text = [&](const char *name) {
    return element_text(dynamic_cast<const xmlpp::Element *>(survey->get_first_child(name)));
  };
  // The external references add no text and do not make the parse fail, whereas the internal
  // entity below is replaced by its value, with its own &amp; resolved as well.
  EXPECT_EQ(text("member_id"), "");
  EXPECT_EQ(text("zonecode"), "");
  EXPECT_EQ(text("last_name"), "Smith & Sons");
  // Searches the whole written document, so file contents would also be noticed outside the three
  // elements read above. A passwd file normally has a line starting with this text.
  EXPECT_EQ(parser->get_document()->write_to_string().raw().find("root:"), std::string::npos);
}

TEST(SurveyParser, ExternalDtdIsNotLoaded) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE MAROLA-Survey SYSTEM \"file:///etc/passwd\">\n"
      "<MAROLA-Survey version=\"1.0\"><survey/></MAROLA-Survey>\n";
  // The survey is complete without the DTD, so leaving the DTD unread must not turn into an error.
  EXPECT_EQ(check_text(xml), "OK");
}

TEST(SurveyParser, EntityExpansionStaysWithinLimits) {
  std::string entities = "<!ENTITY e0 \"0123456789\">\n";
  // Each entity is ten references to the one before. With e0 at 10 characters, e1 gives 100 and
  // e11 would give 10 to the power 12, from a document of very modest size.
  for (int i = 1; i < 12; ++i) {
    entities += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) entities += "&e" + std::to_string(i - 1) + ";";
    entities += "\">\n";
  }
  const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE MAROLA-Survey [\n" + entities +
                          "]>\n<MAROLA-Survey version=\"1.0\"><survey><member_id>&e11;"
                          "</member_id></survey></MAROLA-Survey>\n";
  // rfind with position 0 is a test for a prefix. The refusal must come from the parser and not
  // from the checks; the rest of its wording is left open.
  EXPECT_EQ(check_text(xml).rfind("library: ", 0), 0u);
}

TEST(SurveyParser, LeavesTheLibraryAsItWas) {
  // The loader is one setting for the whole process, so a parse that left its own in place would
  // change how other users of libxml2 load entities.
  const auto before = xmlGetExternalEntityLoader();
  parse_survey_text(external_entity);
  // The unclosed element makes the parse throw, so the comparison below covers the way out through
  // an exception as well as the normal return.
  EXPECT_THROW(parse_survey_text("<a>"), std::exception);
  EXPECT_EQ(xmlGetExternalEntityLoader(), before);
}

TEST(SurveyParser, MissingFileIsAFileError) {
  // A file that cannot be read keeps its own exception type, apart from the ustring of the checks
  // and the errors of the XML library.
  EXPECT_THROW(parse_survey_file("/nonexistent/x.MAROLA-Survey"), Glib::FileError);
}

struct TrimCase {
  std::string in;
  std::string out;
};

TEST(TrimBlanks, RemovesOnlySpaces) {
  // Tabs and line feeds stay, and so do spaces inside the text. The last case has a two-byte
  // character between spaces, to show that trimming does not cut into it.
  const TrimCase cases[] = {{"", ""},       {"   ", ""},          {"  12 ", "12"},
                            {"a b", "a b"}, {"\t12\n", "\t12\n"}, {" \xc3\xb1 ", "\xc3\xb1"}};
  for (const auto &c : cases) EXPECT_EQ(trim_blanks(c.in).raw(), c.out) << "input [" << c.in << "]";
}

// Node rules over one small document.
class NodeReading : public testing::Test {
 protected:
  void SetUp() override {
    // Each element holds one situation the tests below look up by name. The line break and blanks
    // between e and f are deliberate: they form the text node that BlankText reaches as the next
    // sibling of e.
    parser = parse_survey_text(
        "<r><a>12abc</a><b><!--c-->7</b><c/><d>  -3</d>"
        "<e x=\"0012\" y=\"\" z=\"q\"/>\n  <f>\n</f>"
        "<g><![CDATA[5]]></g><h>99999999999999</h></r>");
    root = parser->get_document()->get_root_node();
  }
  const xmlpp::Element *child(const char *name) const {
    // Gives null when there is no such child or it is not an element.
    return dynamic_cast<const xmlpp::Element *>(root->get_first_child(name));
  }
  // Owns the nodes that root and child() point to, so it must live as long as they are used.
  std::unique_ptr<xmlpp::DomParser> parser;
  const xmlpp::Element *root = nullptr;
};

TEST_F(NodeReading, ElementTextAndNumber) {
  struct Case {
    const char *element;
    const char *text;
    int number;
  };
  // Only a text node that comes first counts: b starts with a comment and g holds CDATA, so both
  // read as empty. Numbers skip leading blanks, stop at the first character that is no digit
  // (12abc gives 12), are 0 without digits, and stop at the largest int when too big, as h shows.
  const Case cases[] = {{"a", "12abc", 12},
                        {"b", "", 0},
                        {"c", "", 0},
                        {"d", "  -3", -3},
                        {"f", "\n", 0},
                        {"g", "", 0},
                        {"h", "99999999999999", 2147483647}};
  for (const auto &c : cases) {
    EXPECT_EQ(element_text(child(c.element)), c.text) << c.element;
    EXPECT_EQ(element_int(child(c.element)), c.number) << c.element;
  }
  // Null is accepted, so the result of a failed lookup or cast can be passed straight in.
  EXPECT_EQ(element_text(nullptr), "");
}

TEST_F(NodeReading, Attributes) {
  const xmlpp::Node *e = child("e");
  // The text keeps its leading zeros, while the number is read as decimal: 0012 is 12, not the
  // octal 10.
  EXPECT_EQ(attribute_text(e, "x"), "0012");
  EXPECT_EQ(attribute_int(e, "x"), 12);
  EXPECT_EQ(attribute_text(e, "y"), "");
  EXPECT_EQ(attribute_int(e, "z"), 0);
  EXPECT_EQ(attribute_text(e, "missing"), "");
  // The first child of b is a comment, which has no attributes; asking it for one gives empty text
  // just as a missing attribute does.
  EXPECT_EQ(attribute_text(child("b")->get_first_child(), "x"), "");
}

TEST_F(NodeReading, BlankText) {
  EXPECT_TRUE(is_blank_text(child("f")->get_first_child()));
  EXPECT_FALSE(is_blank_text(child("a")->get_first_child()));
  // A comment is not blank text, and neither is the empty element c below: the node itself must be
  // a text node.
  EXPECT_FALSE(is_blank_text(child("b")->get_first_child()));
  EXPECT_FALSE(is_blank_text(child("c")));
  EXPECT_TRUE(is_blank_text(child("e")->get_next_sibling()));
}

}  // namespace
