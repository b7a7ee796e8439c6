// Naming a survey file from its contents, and finding a free name.
#include "core/survey/survey-file-name.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libxml++/document.h>
#include <libxml++/parsers/domparser.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "core/base/status.h"
#include "core/data/data-tables.h"
#include "core/survey/loaded-survey-name.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-parser.h"
#include "core/survey/survey-reader.h"

namespace {

// Builds the parts of a name on one constant date, 4 July 2019, so that the cases vary in member,
// subregion, hour and zone alone and every name built from it carries 20190704.
SurveyNameParts parts(const char *member, const char *subregion, int dive_start, const char *zone) {
  SurveyNameParts p;
  p.member_id = member;
  p.subregion_code = subregion;
  p.year = 2019;
  p.month = 7;
  p.mday = 4;
  // An hour, which the name shows as four digits: 9 becomes 0900 and 14 becomes 1400. Both -1
  // (unset) and 24 are expected as 0000.
  p.dive_start = dive_start;
  p.zonecode = zone;
  return p;
}

struct NameCase {
  // Becomes the last part of the test's name, so it has to be unique in its table and hold
  // letters, digits and underscores alone, as GoogleTest requires.
  const char *name;
  SurveyNameParts parts;
  const char *expected;
};

class SurveyFileName : public testing::TestWithParam<NameCase> {};

TEST_P(SurveyFileName, IsBuiltFromTheContents) {
  EXPECT_EQ(survey_file_base_name(GetParam().parts), GetParam().expected);
}

// Member and zone lose the blanks around them, and a part left empty drops out together with its
// hyphen. Characters that file names cannot hold everywhere are replaced one for one by an
// underscore. A dot is replaced only where it would begin the whole name and hide the file. So
// "../../etc" becomes "_._.._etc": first dot, then each slash, while the other dots stay. With no
// member the subregion leads, so ".AB" becomes "_AB", but a zone of "." at the end is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, SurveyFileName,
    testing::Values(
        NameCase{"everything", parts("123", "AB", 9, "331"), "123-AB-20190704-0900-331"},
        NameCase{"no_member_no_zone", parts("", "AB", 9, ""), "AB-20190704-0900"},
        NameCase{"blanks_trimmed", parts("  123 ", "AB", 14, "  331  "),
                 "123-AB-20190704-1400-331"},
        NameCase{"only_blanks", parts("   ", "AB", 14, "  "), "AB-20190704-1400"},
        NameCase{"dive_start_unset", parts("1", "AB", -1, ""), "1-AB-20190704-0000"},
        NameCase{"dive_start_24", parts("1", "AB", 24, ""), "1-AB-20190704-0000"},
        NameCase{"date_unset", SurveyNameParts{"", "AB", 0, 0, 0, -1, ""}, "AB-00000000-0000"},
        NameCase{"separator_in_member", parts("../../etc", "AB", 9, ""),
                 "_._.._etc-AB-20190704-0900"},
        NameCase{"backslash_in_zone", parts("", "AB", 9, "..\\x"), "AB-20190704-0900-.._x"},
        NameCase{"refused_characters", parts("a:b*c?d\"e<f>g|h", "AB", 9, ""),
                 "a_b_c_d_e_f_g_h-AB-20190704-0900"},
        NameCase{"control_characters", parts("a\tb\nc\x7f", "AB", 9, "1\r2"),
                 "a_b_c_-AB-20190704-0900-1_2"},
        NameCase{"leading_dot_member", parts(".hidden", "AB", 9, ""), "_hidden-AB-20190704-0900"},
        NameCase{"leading_dot_subregion", parts("", ".AB", 9, "."), "_AB-20190704-0900-."},
        NameCase{"unsafe_subregion", parts("", "A/B", 9, ""), "A_B-20190704-0900"},
        NameCase{"letters_kept", parts("J\xc3\xb6rg", "AB", 9, ""),
                 "J\xc3\xb6rg-AB-20190704-0900"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// Member ids and zone codes too long for a file name are cut so that the
// whole name, with a counter and the extension, fits in 255 bytes.
struct LongCase {
  const char *name;
  // Owned strings rather than pointers, because repeated() returns temporaries that are gone long
  // before the tests run.
  std::string member;
  std::string zone;
  bool member_kept;  // whole
  // Also true for an empty zone, since comparing zero bytes at the end of the name counts as a
  // match.
  bool zone_kept;
};

class LongSurveyName : public testing::TestWithParam<LongCase> {};

TEST_P(LongSurveyName, IsCutToFit) {
  const LongCase &c = GetParam();
  // Starts as the opposite of what is expected, so the check below passes only if the call sets
  // it.
  bool shortened = false;
  const std::string base =
      survey_file_base_name(parts(c.member.c_str(), "AB", 9, c.zone.c_str()), &shortened);
  // The longest ending allowed for is 21 bytes, 7 for the counter and 14 for the extension, which
  // leaves 234 bytes for the base name.
  const size_t with_counter = base.size() + std::string("-999999.MAROLA-Survey").size();
  EXPECT_LE(with_counter, 255u);
  // The lower bound leaves a few bytes of slack, because a cut that respects character boundaries
  // cannot always use the last byte.
  EXPECT_GE(with_counter, 250u) << "the room is used";
  EXPECT_TRUE(shortened);
  EXPECT_TRUE(g_utf8_validate(base.c_str(), -1, nullptr)) << "cut inside a character";
  // Only member and zone may be cut; subregion, date and hour have to come through whole.
  EXPECT_NE(base.find("-AB-20190704-0900"), std::string::npos) << base;
  // Searching backwards from position 0 can match only at the start, so this asks whether the name
  // begins with the whole member id.
  EXPECT_EQ(base.rfind(c.member, 0) == 0, c.member_kept) << base;
  // The size test has to come first: a zone of 300 bytes is longer than the base name, and the
  // unsigned subtraction would wrap round to a position that makes compare throw.
  const bool zone_whole = base.size() >= c.zone.size() &&
                          base.compare(base.size() - c.zone.size(), c.zone.size(), c.zone) == 0;
  EXPECT_EQ(zone_whole, c.zone_kept) << base;
}

// Counts repetitions, not bytes: 150 times a letter of two bytes gives 300 bytes.
std::string repeated(const char *text, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += text;
  return out;
}

// The middle part "-AB-20190704-0900" takes 17 of the 234 bytes. A member of 220 with no zone
// therefore needs 237 and is just too long. In the case of two-byte letters, 217 bytes remain for
// the member, an odd number, so a cut at exactly that point would split a letter.
INSTANTIATE_TEST_SUITE_P(
    Table, LongSurveyName,
    testing::Values(LongCase{"long_member", repeated("m", 300), "331", false, true},
                    LongCase{"long_zone", "123", repeated("7", 300), true, false},
                    LongCase{"both_long", repeated("m", 200), repeated("7", 200), false, false},
                    LongCase{"just_too_long", repeated("m", 220), "", false, true},
                    LongCase{"letters_of_two_bytes", repeated("\xc3\xb6", 150), "", false, true}),
    [](const testing::TestParamInfo<LongCase> &info) { return std::string(info.param.name); });

// Here the base name has 200 + 17 + 2 = 219 bytes, and 240 with the longest ending, so nothing may
// be cut.
TEST(LongSurveyName, ANameThatFitsIsNotCut) {
  // Set to true beforehand to show that the call also writes the flag when it cuts nothing.
  bool shortened = true;
  const std::string member = repeated("m", 200);
  const std::string base = survey_file_base_name(parts(member.c_str(), "AB", 9, "1"), &shortened);
  EXPECT_FALSE(shortened);
  EXPECT_EQ(base, member + "-AB-20190704-0900-1");
}

// Gives each test an empty temporary folder of its own. Whatever a test puts there must be listed
// in made, or the folder cannot be removed afterwards.
class FreeSurveyName : public testing::Test {
 protected:
  void SetUp() override {
    gchar *made_folder = g_dir_make_tmp("marola-names-XXXXXX", nullptr);
    // Leaves SetUp before a null pointer could be turned into a string.
    ASSERT_NE(made_folder, nullptr);
    folder = made_folder;
    g_free(made_folder);
  }
  // The files go first, because rmdir removes only an empty folder.
  void TearDown() override {
    for (const auto &f : made) g_remove(f.c_str());
    g_rmdir(folder.c_str());
  }
  void make(const std::string &name) {
    const std::string path = folder + "/" + name;
    // The unnamed stream closes the file at the end of this statement, so the file is complete
    // before the search looks at it.
    std::ofstream(path) << "x";
    made.push_back(path);
  }
  // Searches with one constant base name. The argument is the path the survey already has, or
  // empty if it has none. What the search prints replaces the text kept from an earlier call.
  std::string find(const std::string &current) {
    testing::internal::CaptureStdout();
    const std::string path = find_free_survey_path(folder, "AB-20190704-0900", current);
    printed = testing::internal::GetCapturedStdout();
    return path;
  }
  std::string folder;
  std::vector<std::string> made;
  std::string printed;
};

TEST_F(FreeSurveyName, FirstFreeNameIsTaken) {
  const std::string base = folder + "/AB-20190704-0900";
  EXPECT_EQ(find(""), base + ".MAROLA-Survey");
  EXPECT_EQ(printed, "Selected filename " + base + ".MAROLA-Survey\n");

  // With the plain name and counter 1 taken, the search has to go on to 2, printing a line for
  // each name it passes over.
  make("AB-20190704-0900.MAROLA-Survey");
  make("AB-20190704-0900-1.MAROLA-Survey");
  EXPECT_EQ(find(""), base + "-2.MAROLA-Survey");
  EXPECT_EQ(printed, "Tried filename " + base + ".MAROLA-Survey but it exists\n" +
                         "Tried filename " + base + "-1.MAROLA-Survey but it exists\n" +
                         "Selected filename " + base + "-2.MAROLA-Survey\n");
}

// The search still starts at the plain name and passes over files that belong to others, but it
// stops at the survey's own path although a file exists there. A survey at "-1" therefore keeps
// "-1", and one at the plain name stops at the first try.
TEST_F(FreeSurveyName, OwnNameIsKept) {
  const std::string base = folder + "/AB-20190704-0900";
  make("AB-20190704-0900.MAROLA-Survey");
  make("AB-20190704-0900-1.MAROLA-Survey");
  EXPECT_EQ(find(base + "-1.MAROLA-Survey"), base + "-1.MAROLA-Survey");
  EXPECT_EQ(printed, "Tried filename " + base + ".MAROLA-Survey but it exists\n" +
                         "Selected filename " + base + "-1.MAROLA-Survey\n");
  EXPECT_EQ(find(base + ".MAROLA-Survey"), base + ".MAROLA-Survey");
  EXPECT_EQ(printed, "Selected filename " + base + ".MAROLA-Survey\n");
}

// The link points at nothing, so a check that follows links would find no file and call the name
// free.
TEST_F(FreeSurveyName, DanglingLinkOccupiesTheName) {
  const std::string link = folder + "/AB-20190704-0900.MAROLA-Survey";
  ASSERT_EQ(symlink((folder + "/nowhere").c_str(), link.c_str()), 0);
  // The link was not created through make(), so it is listed by hand for TearDown.
  made.push_back(link);
  EXPECT_EQ(find(""), folder + "/AB-20190704-0900-1.MAROLA-Survey");
}

}  // namespace

namespace {

// The name that saving a loaded survey would choose.
struct LoadedCase {
  const char *name;
  // What stands inside the survey element; the test adds the root and survey tags around it.
  const char *content;
  int current_year;
  const char *expected;
};

// The tables are loaded once and shared by all cases, which only read them.
class LoadedSurveyName : public testing::TestWithParam<LoadedCase> {
 protected:
  // Needs the environment variable MAROLA_FIXTURES, which names the folder that holds
  // surveys/data-set.
  static void SetUpTestSuite() {
    tables = new DataTables;
    ASSERT_EQ(tables->load_data_set(std::string(getenv("MAROLA_FIXTURES")) + "/surveys/data-set/"),
              STATUS_OK);
  }
  static DataTables *tables;
};

DataTables *LoadedSurveyName::tables = nullptr;

TEST_P(LoadedSurveyName, IsWhatSavingWouldChoose) {
  // The parser stays in a variable because it owns the document that the next line reads.
  const auto parser = parse_survey_text(std::string("<MAROLA-Survey version=\"1.0\"><survey>") +
                                        GetParam().content + "</survey></MAROLA-Survey>");
  const auto elements = read_survey_elements(check_survey_document(parser->get_document(), "x"));
  EXPECT_EQ(
      survey_file_base_name(name_parts_from_elements(elements, *tables, GetParam().current_year)),
      GetParam().expected);
}

// The blanks around the member id are there to be trimmed, and the survey type does not show up in
// the name.
const char *const complete =
    "<member_id> 12 </member_id><subregion>AB</subregion><survey_subtype>3</survey_subtype>"
    "<year>2018</year><month>7</month><mday>04</mday><dive_start>9</dive_start>"
    "<zonecode>331</zonecode>";

// Order matters for the zone: one read before the subregion is dropped when the subregion arrives,
// while naming the same subregion again keeps it. Values that are not offered count as unset:
// month 13 and day 32 become 00, and hour 7 becomes 0000. The year is read as a number, so "02018"
// still gives 2018.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadedSurveyName,
    testing::Values(
        LoadedCase{"complete", complete, 2019, "12-AB-20180704-0900-331"},
        // The window keeps a year its drop-down does not offer.
        LoadedCase{"year_no_longer_offered", complete, 2026, "12-AB-20180704-0900-331"},
        LoadedCase{"year_not_yet_offered", complete, 2017, "12-AB-20180704-0900-331"},
        LoadedCase{"zone_before_subregion",
                   "<zonecode>331</zonecode><subregion>AB</subregion><dive_start>14</dive_start>",
                   2019, "AB-00000000-1400"},
        LoadedCase{"same_subregion_again_keeps_zone",
                   "<subregion>AB</subregion><zonecode>3</zonecode><subregion>AB</subregion>", 2019,
                   "AB-00000000-0000-3"},
        LoadedCase{"values_not_offered",
                   "<subregion>AB</subregion><year>02018</year><month>13</month>"
                   "<mday>32</mday><dive_start>7</dive_start>",
                   2019, "AB-20180000-0000"},
        LoadedCase{"unsafe_member_and_zone",
                   "<member_id>../x</member_id><subregion>AB</subregion>"
                   "<zonecode>a/b</zonecode>",
                   2019, "_._x-AB-00000000-0000-a_b"}),
    [](const testing::TestParamInfo<LoadedCase> &info) { return std::string(info.param.name); });

}  // namespace
