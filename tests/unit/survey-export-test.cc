// Saved surveys as one spreadsheet table, over the sample data set.
#include "core/export/survey-export.h"

#include <giomm/init.h>
#include <glib/gstdio.h>
#include <glibmm/spawn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/app/my-app.h"
#include "core/data/data-file-info.h"
#include "core/net/upload-receipt.h"
#include "support/temp-dir.h"
#include "core/survey/csv-table.h"
#include "core/survey/survey-file-write.h"

namespace {

// MAROLA_FIXTURES must be set in the environment before the tests run.
std::string fixture(const std::string &name) {
  return std::string(getenv("MAROLA_FIXTURES")) + "/surveys/" + name;
}

using Record = std::vector<std::string>;
using Rows = std::vector<std::map<std::string, std::string>>;

// ---- the CSV form ----

struct FieldCase {
  const char *name;
  const char *text;
  // The exact bytes expected in the file, including the surrounding quotes and the apostrophe that
  // guards a formula.
  const char *written;
};

class CsvFieldForm : public testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldForm, IsWrittenAndReadBack) {
  EXPECT_EQ(csv_field(GetParam().text), GetParam().written);
  // Read back, a field is the text, with the apostrophe of a formula kept.
  const auto records = parse_csv_text(csv_record({GetParam().text, "end"}));
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].size(), 2u);
  const std::string written = GetParam().written;
  // The apostrophe is the first character of a bare field, or the second of a quoted one, where it
  // follows the opening quote.
  const bool guarded = written.find('\'') == 0 || written.find("\"'") == 0;
  EXPECT_EQ(records[0][0], (guarded ? "'" : "") + std::string(GetParam().text));
}

// Text starting with an equals sign, plus, minus, at sign or tab gets an apostrophe, unless it is
// simply a signed number: -2 and +3.5 stay as they are, while -2+3 and a lone minus are guarded.
// Commas, quotes and line breaks put the field in quotes, with inner quotes doubled, and the
// apostrophe then goes inside them. An equals sign further in, as in a=b, changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvFieldForm,
    testing::Values(
        FieldCase{"plain", "Sergeant Major", "Sergeant Major"}, FieldCase{"empty", "", ""},
        FieldCase{"utf8", "Peña", "Peña"}, FieldCase{"comma", "Peña, Jr", "\"Peña, Jr\""},
        FieldCase{"quote", "the \"wall\"", "\"the \"\"wall\"\"\""},
        FieldCase{"line_feed", "two\nlines", "\"two\nlines\""},
        FieldCase{"crlf", "two\r\nlines", "\"two\r\nlines\""}, FieldCase{"equals", "=1+2", "'=1+2"},
        FieldCase{"plus", "+1+2", "'+1+2"}, FieldCase{"minus", "-2+3", "'-2+3"},
        FieldCase{"at", "@SUM(A1)", "'@SUM(A1)"}, FieldCase{"tab", "\t=1", "'\t=1"},
        FieldCase{"formula_with_comma", "=HYPERLINK(\"x\",\"y\")",
                  "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        FieldCase{"negative_number", "-2", "-2"}, FieldCase{"signed_decimal", "+3.5", "+3.5"},
        FieldCase{"lone_minus", "-", "'-"}, FieldCase{"equals_inside", "a=b", "a=b"}),
    [](const testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

TEST(CsvRecord, EndsInCrlfAndHasNoByteOrderMark) {
  // The empty last field still gets its comma, so a reader counts three fields and not two.
  EXPECT_EQ(csv_record({"a", "b,c", ""}), "a,\"b,c\",\r\n");
  const std::string heading = csv_record(export_headings());
  // The heading's name and comma are exactly ten bytes, so any byte order mark in front would
  // shift them and fail the comparison.
  EXPECT_EQ(heading.substr(0, 10), "file_name,");
  EXPECT_EQ(heading.substr(heading.size() - 2), "\r\n");
}

// ---- the table ----

class SurveyExportTest : public testing::Test {
 protected:
  // gtest runs this once for each suite, the derived parameterised ones included, so loading the
  // data set is not repeated for each test. Gio is initialised before the app is made.
  static void SetUpTestSuite() {
    Gio::init();
    app = new MyApp(Glib::RefPtr<Gio::Application>(), fixture("data-set/"));
  }

  // A survey document holding `body` inside its `survey` element.
  std::string write_survey(const std::string &name, const std::string &body) {
    // The body is pasted in as raw XML, so the caller escapes it. The result is the path of the
    // file, ready for run().
    return dir.write(name,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<MAROLA-Survey version=\"1.0\"><survey>" +
                         body + "</survey></MAROLA-Survey>\n");
  }

  // Uses the form of the export that returns the whole table in the csv member; the streaming
  // tests below call the form that takes a sink.
  SurveyExport run(const std::vector<std::string> &paths) {
    return export_surveys(*app, paths, "help@example.org");
  }

  // The data rows of a table, each as heading -> value; the heading row must
  // be the headings.
  static Rows rows_of(const std::string &csv) {
    const auto records = parse_csv_text(csv);
    Rows rows;
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded and an empty list returned; the row count check of the caller then stops the test.
    if (records.empty() || records[0] != export_headings()) {
      ADD_FAILURE() << "no heading row in\n" << csv;
      return rows;
    }
    for (std::size_t r = 1; r < records.size(); ++r) {
      EXPECT_EQ(records[r].size(), export_headings().size()) << "row " << r;
      std::map<std::string, std::string> row;
      // Bounded by both sizes, so a row of the wrong width is reported by the check above without
      // reading past either vector.
      for (std::size_t c = 0; c < records[r].size() && c < export_headings().size(); ++c)
        row[export_headings()[c]] = records[r][c];
      rows.push_back(row);
    }
    return rows;
  }

  // Shared by the tests of a suite, unlike dir below, which is new for each test because gtest
  // builds a new fixture object each time. Tests that count the files in the folder depend on
  // that.
  static MyApp *app;
  TempDir dir;
};

MyApp *SurveyExportTest::app = nullptr;

// Every column of the full sample survey, from the file or the data set.
TEST_F(SurveyExportTest, EveryColumnComesFromTheFileOrTheDataSet) {
  const SurveyExport result = run({fixture("golden/full.MAROLA-Survey")});
  EXPECT_EQ(result.surveys, 1);
  EXPECT_EQ(result.rows, 3);
  EXPECT_TRUE(result.left_out.empty());
  const Rows rows = rows_of(result.csv);
  ASSERT_EQ(rows.size(), 3u);
  // Where a column comes in a pair, the first is the code and the second its wording, such as 9
  // and 9am. The state folder is empty because the sample lies in none of the state folders.
  const std::map<std::string, std::string> expected = {
      {"file_name", "full.MAROLA-Survey"},
      {"state_folder", ""},
      {"member_id", "123"},
      {"last_name", "Peña & Sons"},
      {"survey_date", "2018-07-04"},
      {"dive_start_code", "9"},
      {"dive_start", "9am"},
      {"region_code", "TWA"},
      {"region_name", "Tropical West"},
      {"subregion_code", "AB"},
      {"subregion_name", "Abaco Banks"},
      {"zone_code", "331"},
      {"zone_name", "North Wall"},
      {"survey_type_code", "3"},
      {"survey_type", "Fish Survey"},
      {"surface_temp", "80"},
      {"bottom_temp", "78"},
      {"temp_units", "C"},
      {"bottom_time", "45"},
      {"visibility_code", "2"},
      {"visibility", "Good"},
      {"avg_depth_code", "1"},
      {"avg_depth", "Snorkel"},
      {"max_depth_code", "1"},
      {"max_depth", "Snorkel"},
      {"current_code", "1"},
      {"current", "None"},
      {"habitat_code", "2"},
      {"habitat", "Sand"},
      {"species_id", "7"},
      {"family", "Pomacentridae"},
      {"common_name", "Sergeant Major"},
      {"scientific_name", "Abudefduf saxatilis"},
      {"abundance_code", "1"},
      {"abundance", "Single"},
      {"spanish_name", ""},
      {"data_set_version", "2019-01-01 00:00:00"},
      {"upload_date", ""},
  };
  // Makes the test fail when a column is added to the export but not to the list above.
  ASSERT_EQ(expected.size(), export_headings().size());
  // at() throws on a column that is not there, so a renamed heading cannot pass as an empty value.
  for (const auto &[heading, value] : expected) EXPECT_EQ(rows[0].at(heading), value) << heading;
  // The survey's own columns repeat on every row; species 20, an octopus
  // (invertebrate type 2), takes its category from the list of subtype 99.
  EXPECT_EQ(rows[1].at("member_id"), "123");
  EXPECT_EQ(rows[1].at("habitat"), "Sand");
  EXPECT_EQ(rows[1].at("species_id"), "20");
  EXPECT_EQ(rows[1].at("family"), "Octopodidae");
  EXPECT_EQ(rows[1].at("abundance"), "Some");
  // The ids run 7, 20, 12345, which is numeric order; sorted as text, 12345 would come first.
  EXPECT_EQ(rows[2].at("species_id"), "12345");
  EXPECT_EQ(rows[2].at("common_name"), "Blue Chromis");
  EXPECT_EQ(rows[2].at("abundance_code"), "3");
  EXPECT_EQ(rows[2].at("abundance"), "Many");
}

struct SurveyCase {
  const char *name;
  const char *body;  // inside `survey`
  std::size_t rows;
  // Columns not named here are not compared, so each case lists just what it is about.
  std::map<std::string, std::string> first_row;  // the columns checked
};

// The base fixture already is a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class ExportedSurveyCase : public SurveyExportTest,
                           public testing::WithParamInterface<SurveyCase> {};

TEST_P(ExportedSurveyCase, GivesItsRows) {
  const SurveyExport result = run({write_survey("case.MAROLA-Survey", GetParam().body)});
  // The message is built only when the check fails, and then left_out has a first entry to read.
  ASSERT_TRUE(result.left_out.empty()) << result.left_out[0].reason;
  EXPECT_EQ(result.surveys, 1);
  EXPECT_EQ(result.rows, static_cast<int>(GetParam().rows));
  const Rows rows = rows_of(result.csv);
  ASSERT_EQ(rows.size(), GetParam().rows);
  for (const auto &[heading, value] : GetParam().first_row)
    EXPECT_EQ(rows[0].at(heading), value) << heading;
}

const char *const AB_FISH =
    "<member_id>5</member_id><subregion>AB</subregion><survey_subtype>3</survey_subtype>";

// Even a survey without species gives one row, so its own columns are not lost; these are the
// columns that are then empty.
const std::map<std::string, std::string> NO_SPECIES = {
    {"species_id", ""},      {"family", ""},         {"common_name", ""},
    {"scientific_name", ""}, {"abundance_code", ""}, {"abundance", ""}};

// Puts the given elements after the common start of a survey; used by tests that care about rows
// and species, not about the place or type.
std::string with(const std::string &a, const std::string &b = "") {
  return std::string(AB_FISH) + a + b;
}

// The old depth element fills one of the two depths and empties the other, whatever the file says
// for that one. For CAL, avg_depth 1 with depth 2 gives a maximum of 2 and no average; for AB,
// max_depth 1 with depth 2 gives an average of 2 and no maximum.
const std::vector<SurveyCase> &survey_cases() {
  // A code the data set does not know is kept, with its wording empty, so nothing from the file is
  // lost. An unknown subregion also takes away the species names: id 7 has a name under AB but
  // none under ZZ. A choice of -1 and an all-zero date come out empty, a date without a day stops
  // at the month (2018-07), and an unknown temperature unit becomes F. When a species is listed
  // twice, the later abundance counts and there is still one row.
  static const std::vector<SurveyCase> cases = {
      {"without_species_one_row_with_empty_species_columns",
       "<member_id>5</member_id><subregion>AB</subregion><survey_subtype>3</survey_subtype>"
       "<ids/>",
       1, NO_SPECIES},
      {"species_marked_0_is_no_row",
       "<subregion>AB</subregion><survey_subtype>3</survey_subtype>"
       "<ids><species id=\"7\" abun=\"0\"/></ids>",
       1, NO_SPECIES},
      {"unknown_species_keeps_its_id",
       "<subregion>AB</subregion><survey_subtype>3</survey_subtype>"
       "<ids><species id=\"999\" abun=\"2\"/></ids>",
       1,
       {{"species_id", "999"},
        {"family", ""},
        {"common_name", ""},
        {"scientific_name", ""},
        {"abundance_code", "2"},
        {"abundance", "Few"}}},
      {"unknown_codes_keep_their_codes",
       "<subregion>AB</subregion><survey_subtype>77</survey_subtype><dive_start>7</dive_start>"
       "<zonecode>55</zonecode><visibility>8</visibility><avg_depth>9</avg_depth>"
       "<current>6</current><habitat>5</habitat>"
       "<ids><species id=\"7\" abun=\"3\"/></ids>",
       1,
       {{"survey_type_code", "77"},
        {"survey_type", ""},
        {"dive_start_code", "7"},
        {"dive_start", ""},
        {"zone_code", "55"},
        {"zone_name", ""},
        {"visibility_code", "8"},
        {"visibility", ""},
        {"avg_depth_code", "9"},
        {"avg_depth", ""},
        {"current_code", "6"},
        {"current", ""},
        {"habitat_code", "5"},
        {"habitat", ""},
        {"common_name", "Sergeant Major"},
        {"abundance_code", "3"},
        {"abundance", ""}}},
      {"unknown_subregion_keeps_its_code",
       "<subregion>ZZ</subregion><ids><species id=\"7\" abun=\"1\"/></ids>",
       1,
       {{"subregion_code", "ZZ"},
        {"subregion_name", ""},
        {"region_code", ""},
        {"region_name", ""},
        {"species_id", "7"},
        {"common_name", ""}}},
      {"nothing_chosen_is_empty",
       "<subregion>AB</subregion><survey_subtype>-1</survey_subtype><year>0000</year>"
       "<month>00</month><mday>00</mday><dive_start>-1</dive_start><visibility>-1</visibility>"
       "<temp_units>X</temp_units>",
       1,
       {{"survey_type_code", ""},
        {"survey_date", ""},
        {"dive_start_code", ""},
        {"visibility_code", ""},
        {"visibility", ""},
        {"temp_units", "F"}}},
      {"date_without_day",
       "<subregion>AB</subregion><year>2018</year><month>7</month>",
       1,
       {{"survey_date", "2018-07"}}},
      {"legacy_depth_of_california_is_the_maximum",
       "<subregion>CAL</subregion><survey_subtype>6</survey_subtype><avg_depth>1</avg_depth>"
       "<depth>2</depth>",
       1,
       {{"avg_depth_code", ""}, {"max_depth_code", "2"}, {"max_depth", "Deep"}}},
      {"legacy_depth_elsewhere_is_the_average",
       "<subregion>AB</subregion><max_depth>1</max_depth><depth>2</depth>",
       1,
       {{"avg_depth_code", "2"}, {"avg_depth", "Deep"}, {"max_depth_code", ""}}},
      {"later_duplicate_species_wins",
       "<subregion>AB</subregion><survey_subtype>3</survey_subtype>"
       "<ids><species id=\"7\" abun=\"1\"/><species id=\"7\" abun=\"3\"/></ids>",
       1,
       {{"species_id", "7"}, {"abundance", "Many"}}},
      {"formula_texts_stay_text",
       "<member_id>=1+2</member_id><last_name>@cmd</last_name><subregion>AB</subregion>"
       "<surface_temp>-2</surface_temp><bottom_temp>-1+1</bottom_temp>"
       "<bottom_time>+45</bottom_time>",
       1,
       {{"member_id", "'=1+2"},
        {"last_name", "'@cmd"},
        {"surface_temp", "-2"},
        {"bottom_temp", "'-1+1"},
        {"bottom_time", "+45"}}},
      {"quoted_texts_come_back_whole",
       "<last_name>O\"Neil, \nJr</last_name><subregion>AB</subregion>",
       1,
       {{"last_name", "O\"Neil, \nJr"}}},
  };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ExportedSurveyCase, testing::ValuesIn(survey_cases()),
                         [](const testing::TestParamInfo<SurveyCase> &info) {
                           return std::string(info.param.name);
                         });

struct DamagedCase {
  // Relative to the folder of sample surveys; fixture() makes it a full path.
  const char *file;
  const char *reason;
};

class DamagedFileLeftOut : public SurveyExportTest,
                           public testing::WithParamInterface<DamagedCase> {};

// A damaged file is left out whole, with the message opening it gives; the
// files around it keep their rows and their order.
TEST_P(DamagedFileLeftOut, WithItsReasonAndNoHalfRow) {
  const std::string damaged = fixture(GetParam().file);
  // The damaged file stands between two good ones, so the test sees both that the export carries
  // on after it and that what came before is kept.
  const SurveyExport result = run(
      {fixture("samples/member12.MAROLA-Survey"), damaged, fixture("golden/full.MAROLA-Survey")});
  EXPECT_EQ(result.surveys, 2);
  // One row from member12 and three from the full sample; a part of the damaged file would raise
  // the count.
  EXPECT_EQ(result.rows, 4);
  ASSERT_EQ(result.left_out.size(), 1u);
  EXPECT_EQ(result.left_out[0].path, damaged);
  EXPECT_EQ(result.left_out[0].reason, GetParam().reason);
  const Rows rows = rows_of(result.csv);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].at("file_name"), "member12.MAROLA-Survey");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(rows[i].at("file_name"), "full.MAROLA-Survey");
}

// The files fail at different stages: parsing, the root check, an unknown tag, and the values of a
// species. Each reason is the full text of the failure, with nothing added by the export.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFileLeftOut,
    testing::Values(
        DamagedCase{"samples/notes.txt",
                    "Document not well-formed.\nLine 1, column 1 (fatal):\n"
                    "Start tag expected, '<' not found\n"},
        DamagedCase{"samples/wrong-root.MAROLA-Survey", "Not a valid saved MAROLA Survey"},
        DamagedCase{"samples/unknown-tag.MAROLA-Survey", "MAROLA Survey has unknown tag 'colour'"},
        DamagedCase{"samples/bad-species.MAROLA-Survey",
                    "MAROLA Survey has invalid id (7) or abundance (0) for species"}));

TEST_F(SurveyExportTest, AMissingFileIsLeftOutWithTheSystemsReason) {
  const SurveyExport result = run({dir.file("gone.MAROLA-Survey")});
  EXPECT_EQ(result.surveys, 0);
  EXPECT_EQ(result.rows, 0);
  ASSERT_EQ(result.left_out.size(), 1u);
  // Only the system's part of the message is looked for, so the wording around it may change.
  EXPECT_NE(result.left_out[0].reason.find("No such file or directory"), std::string::npos)
      << result.left_out[0].reason;
  EXPECT_EQ(parse_csv_text(result.csv).size(), 1u);  // the heading row only
}

// Rows follow the files in the order given, and species by ascending id
// within a survey, whatever order the file lists them in.
TEST_F(SurveyExportTest, RowsFollowTheFilesThenTheSpeciesIds) {
  // The files are given as b then a, and the species as 12 then 7, so sorting by file name or
  // keeping the order of the elements would both fail.
  const std::string b =
      write_survey("b.MAROLA-Survey", with("<ids><species id=\"12\" abun=\"1\"/>"
                                           "<species id=\"7\" abun=\"2\"/></ids>"));
  const std::string a = write_survey("a.MAROLA-Survey", with("<ids/>"));
  const Rows rows = rows_of(run({b, a}).csv);
  ASSERT_EQ(rows.size(), 3u);
  // Joins the two columns so that one comparison covers both. For a survey without species the id
  // is empty, hence the last expected text ends in the colon.
  EXPECT_EQ(rows[0].at("file_name") + ":" + rows[0].at("species_id"), "b.MAROLA-Survey:7");
  EXPECT_EQ(rows[1].at("file_name") + ":" + rows[1].at("species_id"), "b.MAROLA-Survey:12");
  EXPECT_EQ(rows[2].at("file_name") + ":" + rows[2].at("species_id"), "a.MAROLA-Survey:");
}

// Folders give their surveys in the start page's order: by state folder, by
// member id, by path; a save in progress and the receipt log are no surveys.
TEST_F(SurveyExportTest, FoldersGiveTheirSurveysInTheStartPagesOrder) {
  for (const char *folder : {"Uploaded", "In Progress", "Ready To Upload", "Other"})
    g_mkdir(dir.file(folder).c_str(), 0700);
  write_survey("Uploaded/u.MAROLA-Survey", "<member_id>1</member_id>");
  // The file names run against the member ids: z has 12 and a has 345, so z must come first.
  // Sorting by path alone would swap them.
  write_survey("In Progress/z.MAROLA-Survey", "<member_id>12</member_id>");
  write_survey("In Progress/a.MAROLA-Survey", "<member_id>345</member_id>");
  dir.write("In Progress/notes.txt", "not a survey");
  // Has the form of a temporary file left by a save under way: a leading dot and a .saving-
  // ending. It must not be listed.
  dir.write("In Progress/.b.MAROLA-Survey.saving-Ab12Cd", "half");
  write_survey("Ready To Upload/r.MAROLA-Survey", "");
  write_survey("Other/o.MAROLA-Survey", "");
  dir.write(UPLOAD_RECEIPT_LOG_NAME, "time\r\n");
  write_survey("top.MAROLA-Survey", "");

  const std::string top = dir.path;
  // The folder is given with a slash at its end, yet the paths have a single one. Listing does not
  // judge contents, so notes.txt is included and left for the export to refuse. A file given by
  // itself keeps its place after the folder's files, and the folder Other, which is no state
  // folder, comes after those that are.
  EXPECT_EQ(survey_files_below({top + "/", fixture("golden/full.MAROLA-Survey")}),
            (std::vector<std::string>{
                top + "/top.MAROLA-Survey",
                top + "/In Progress/notes.txt",  // no member id: -1 comes first
                top + "/In Progress/z.MAROLA-Survey",
                top + "/In Progress/a.MAROLA-Survey",
                top + "/Ready To Upload/r.MAROLA-Survey",
                top + "/Uploaded/u.MAROLA-Survey",
                top + "/Other/o.MAROLA-Survey",
                fixture("golden/full.MAROLA-Survey"),
            }));
  const Rows rows =
      rows_of(run({top + "/In Progress/z.MAROLA-Survey", top + "/Ready To Upload/r.MAROLA-Survey",
                   top + "/Other/o.MAROLA-Survey"})
                  .csv);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("state_folder"), "In Progress");
  EXPECT_EQ(rows[1].at("state_folder"), "Ready To Upload");
  // Only the known state folders are named in this column; a survey in any other folder leaves it
  // empty.
  EXPECT_EQ(rows[2].at("state_folder"), "");
}

// Walking folders reads each file once and streams the rows: the same table,
// counts and files left out as listing the files first and exporting them.
TEST_F(SurveyExportTest, AFolderReadOnceGivesTheTableOfItsListedFiles) {
  for (const char *folder : {"In Progress", "Uploaded"}) g_mkdir(dir.file(folder).c_str(), 0700);
  // Species 5 is listed twice and before 3, so the walking export must also sort the ids and let
  // the later entry win, just as the listing one does.
  write_survey("In Progress/z.MAROLA-Survey",
               "<member_id>12</member_id><subregion>AB</subregion><ids>"
               "<species id=\"5\" abun=\"1\"/><species id=\"3\" abun=\"2\"/>"
               "<species id=\"5\" abun=\"3\"/></ids>");
  // Parses as XML but has an unknown tag, so it is left out. Together with notes.txt that makes
  // the two files expected in left_out.
  write_survey("In Progress/a.MAROLA-Survey", "<member_id>3</member_id><bogus/>");
  dir.write("In Progress/notes.txt", "not a survey");
  write_survey("Uploaded/u.MAROLA-Survey", "<member_id>1</member_id>");
  write_survey("top.MAROLA-Survey", "");
  const std::vector<std::string> given = {dir.path, fixture("golden/full.MAROLA-Survey")};

  const SurveyExport listed = run(survey_files_below(given));
  std::string streamed;
  int pieces = 0;
  // The sink receives the text as it is made, so the result holds only the counts and the files
  // left out, and its csv stays empty.
  const SurveyExport walked =
      export_surveys_below(*app, given, "help@example.org", [&](const std::string &piece) {
        streamed += piece;
        ++pieces;
      });
  // Compares the joined pieces byte for byte, heading row included, so a lost, repeated or
  // reordered piece shows up here.
  EXPECT_EQ(streamed, listed.csv);
  EXPECT_TRUE(walked.csv.empty());
  EXPECT_GT(pieces, 1) << "rows go out as they are made";
  EXPECT_EQ(walked.surveys, listed.surveys);
  EXPECT_EQ(walked.rows, listed.rows);
  // The sizes must hold before the loop below reads both lists by index.
  ASSERT_EQ(walked.left_out.size(), 2u);
  ASSERT_EQ(listed.left_out.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(walked.left_out[i].path, listed.left_out[i].path);
    EXPECT_EQ(walked.left_out[i].reason, listed.left_out[i].reason);
  }
}

// A table written piece by piece lands whole on commit; dropped before, the
// old file stays as it was and no temporary file is left.
TEST_F(SurveyExportTest, AStreamedTableLandsWholeOrNotAtAll) {
  const std::string path = dir.write("out.csv", "old contents");
  const std::vector<std::string> many(1000, fixture("golden/full.MAROLA-Survey"));
  const SurveyExport whole = run(many);
  // Checks the test's own premise: a table that fitted in one piece would not show what happens
  // when writing stops between pieces. A thousand copies of the sample give 3000 rows.
  ASSERT_GT(whole.csv.size(), 600u * 1024) << "more than one piece of the file's writes";
  auto contents = [&] {
    gchar *text = nullptr;
    gsize length = 0;
    EXPECT_TRUE(g_file_get_contents(path.c_str(), &text, &length, nullptr));
    const std::string read(text ? text : "", length);
    g_free(text);
    return read;
  };
  // g_dir_read_name leaves out the dot entries, so out.csv alone counts as 1 and a leftover
  // temporary file would make it 2.
  auto entries = [&] {
    GDir *folder = g_dir_open(dir.path.c_str(), 0, nullptr);
    int count = 0;
    while (g_dir_read_name(folder)) ++count;
    g_dir_close(folder);
    return count;
  };
  {
    // The block ends without a commit, so the destructor has to drop the new text and remove its
    // temporary file.
    ExportFile file(path);
    export_surveys(*app, many, "help@example.org", file.sink());
    // Read while the export file is still open, after all rows have gone to the sink: the new text
    // must be somewhere other than the chosen path until commit.
    EXPECT_EQ(contents(), "old contents") << "nothing replaced before the commit";
  }
  EXPECT_EQ(contents(), "old contents");
  EXPECT_EQ(entries(), 1);
  {
    ExportFile file(path);
    export_surveys(*app, many, "help@example.org", file.sink());
    // Only this call puts the new table in place of the old file; it must come after the last
    // write to the sink.
    file.commit();
  }
  EXPECT_EQ(contents(), whole.csv);
  EXPECT_EQ(entries(), 1);
}

TEST(ExportFileName, IsDatedWithTwoDigitMonthAndDay) {
  // Padding to two digits, as in 03 and 07, makes the names sort by date.
  EXPECT_EQ(export_file_name(2026, 3, 7), "MAROLA-surveys-2026-03-07.csv");
}

TEST_F(SurveyExportTest, SummaryCountsSurveysAndRowsAndNamesFilesLeftOut) {
  // Filled in by hand with no table text, so the summary has to work from the counts and the list,
  // not from the csv.
  SurveyExport result;
  result.surveys = 1;
  result.rows = 1;
  // One survey and one row take the singular, and with nothing left out there is no second
  // paragraph.
  EXPECT_EQ(export_summary(result, "/d/x.csv"), "Exported 1 survey (1 row) to /d/x.csv.");
  result.surveys = 3;
  result.rows = 7;
  result.left_out = {{"/s/a", "Not a valid saved MAROLA Survey"}, {"/s/b", "Bad"}};
  EXPECT_EQ(export_summary(result, "/d/x.csv"),
            "Exported 3 surveys (7 rows) to /d/x.csv.\n\n2 files were left out:\n"
            "/s/a: Not a valid saved MAROLA Survey\n/s/b: Bad");
}

// The export goes through the survey files' atomic replace: written whole,
// replacing the chosen file, leaving no temporary file behind.
TEST_F(SurveyExportTest, WritingReplacesTheFileWhole) {
  const std::string path = dir.write("out.csv", "old contents");
  const SurveyExport result = run({fixture("golden/full.MAROLA-Survey")});
  // The one-call form for a table already in memory, with the same promise as ExportFile: the old
  // file is replaced in full.
  write_export_file(path, result.csv);
  gchar *text = nullptr;
  gsize length = 0;
  ASSERT_TRUE(g_file_get_contents(path.c_str(), &text, &length, nullptr));
  // Built with the length from GLib, so a zero byte in the file would not cut the comparison
  // short.
  const std::string written(text, length);
  g_free(text);
  EXPECT_EQ(written, result.csv);
  GDir *folder = g_dir_open(dir.path.c_str(), 0, nullptr);
  int entries = 0;
  while (g_dir_read_name(folder)) ++entries;
  g_dir_close(folder);
  EXPECT_EQ(entries, 1);
}

TEST_F(SurveyExportTest, AFolderThatCannotBeWrittenLeavesNothing) {
  const std::string missing = dir.file("no-such-folder/out.csv");
  // A missing folder is not created; the failure reaches the caller as a Glib::ustring, the same
  // type the survey checks throw.
  EXPECT_THROW(write_export_file(missing, "a\r\n"), Glib::ustring);
  EXPECT_FALSE(g_file_test(missing.c_str(), G_FILE_TEST_EXISTS));
}

// The failure names the file the user chose, never the temporary one beside it.
TEST_F(SurveyExportTest, AFailedWriteNamesTheChosenFile) {
  g_mkdir(dir.file("a-folder").c_str(), 0755);
  // Two different reasons to fail: the folder to write into does not exist, and the chosen path is
  // itself a folder, which a file cannot replace.
  for (const std::string &chosen : {dir.file("no-such-folder/out.csv"), dir.file("a-folder")}) {
    try {
      write_export_file(chosen, "a\r\n");
      // Reached only when no exception came. It records the failure and lets the loop go on to the
      // other path.
      ADD_FAILURE() << "written: " << chosen;
    } catch (const Glib::ustring &why) {
      EXPECT_NE(why.raw().find(chosen + ": "), std::string::npos) << why;
      // The mark found in the names of temporary files; its absence shows that the message was not
      // built from that name.
      EXPECT_EQ(why.raw().find(".saving-"), std::string::npos) << why;
    }
  }
}

// The table of a fixture set, read back by Python's csv module: exactly
// the expected rows, quoting and line ends included.
TEST_F(SurveyExportTest, PythonsCsvModuleReadsTheExpectedRows) {
  // One name with a quote, a comma, a blank and a line break, and a member id that looks like a
  // formula, so the quoting and the guard are both seen by a reader other than our own.
  const std::string odd = write_survey(
      "odd.MAROLA-Survey",
      "<member_id>=1+2</member_id><last_name>O\"Neil, \nJr</last_name><subregion>AB</subregion>"
      "<survey_subtype>3</survey_subtype><ids/>");
  const SurveyExport result =
      run({fixture("golden/full.MAROLA-Survey"), fixture("samples/member12.MAROLA-Survey"), odd});
  const std::string path = dir.write("export.csv", result.csv);
  // Opening with newline='' keeps the line ends as written, and strict=True makes the reader raise
  // an error on bad quoting instead of guessing. The numbers picked from each row are the
  // positions, counted from 0, of the six headings expected below; they and the count of 38 must
  // follow any change to the columns.
  const std::string script =
      "import csv, io, json, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    data = f.read()\n"
      "assert not data.startswith('\\ufeff')\n"
      "rows = list(csv.reader(io.StringIO(data, newline=''), strict=True))\n"
      "assert all(len(r) == 38 for r in rows)\n"
      "print(json.dumps([[r[0], r[2], r[3], r[29], r[31], r[34]] for r in rows]))\n";
  std::string out, err;
  int status = 0;
  // The arguments go to the program directly, without a shell, so the quotes and line breaks in
  // the script need no escaping for one.
  const std::vector<std::string> argv = {"python3", "-c", script, path};
  Glib::spawn_sync("", argv, Glib::SPAWN_SEARCH_PATH, Glib::SlotSpawnChildSetup(), &out, &err,
                   &status);
  // A failed assert in the script ends Python with a non-zero status, and its traceback is then
  // shown from err.
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(out,
            "[[\"file_name\", \"member_id\", \"last_name\", \"species_id\", \"common_name\", "
            "\"abundance\"], "
            "[\"full.MAROLA-Survey\", \"123\", \"Pe\\u00f1a & Sons\", \"7\", \"Sergeant Major\", "
            "\"Single\"], "
            "[\"full.MAROLA-Survey\", \"123\", \"Pe\\u00f1a & Sons\", \"20\", \"Common Octopus\", "
            "\"Some\"], "
            "[\"full.MAROLA-Survey\", \"123\", \"Pe\\u00f1a & Sons\", \"12345\", \"Blue Chromis\", "
            "\"Many\"], "
            "[\"member12.MAROLA-Survey\", \"12\", \"Diver\", \"7\", \"Sergeant Major\", \"Few\"], "
            "[\"odd.MAROLA-Survey\", \"'=1+2\", \"O\\\"Neil, \\nJr\", \"\", \"\", \"\"]]\n");
}

// A real spreadsheet reader opens the table: Gnumeric's converter turns it
// into a workbook and back, and the cells hold the texts, the formula-looking
// one as text rather than its result.
TEST_F(SurveyExportTest, ASpreadsheetReaderOpensItAsATable) {
  // The converter is an optional program, so the test is skipped without it. The path found is
  // allocated by GLib and freed below; only its presence matters.
  gchar *converter = g_find_program_in_path("ssconvert");
  if (converter == nullptr) GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  g_free(converter);
  const std::string odd = write_survey(
      "odd.MAROLA-Survey",
      "<member_id>=1+2</member_id><last_name>O\"Neil, Jr</last_name><subregion>AB</subregion>"
      "<survey_subtype>3</survey_subtype><ids/>");
  const std::string csv =
      dir.write("export.csv", run({fixture("golden/full.MAROLA-Survey"), odd}).csv);
  auto convert = [](const std::string &from, const std::string &to) {
    std::string out, err;
    int status = 0;
    // ssconvert picks the output format from the ending of the target name, so the same call
    // serves both directions.
    const std::vector<std::string> argv = {"ssconvert", from, to};
    Glib::spawn_sync("", argv, Glib::SPAWN_SEARCH_PATH, Glib::SlotSpawnChildSetup(), &out, &err,
                     &status);
    EXPECT_EQ(status, 0) << err;
  };
  // Going through a workbook makes the program store real cells; the second conversion then shows
  // what those cells hold.
  convert(csv, dir.file("export.xlsx"));
  convert(dir.file("export.xlsx"), dir.file("back.csv"));
  gchar *text = nullptr;
  gsize length = 0;
  ASSERT_TRUE(g_file_get_contents(dir.file("back.csv").c_str(), &text, &length, nullptr));
  const auto records = parse_csv_text(std::string(text, length));
  g_free(text);
  // The heading, three rows of the full sample and one for the survey without species.
  ASSERT_EQ(records.size(), 5u);
  ASSERT_EQ(records[0], export_headings());
  EXPECT_EQ(records[1][3], "Peña & Sons");
  EXPECT_EQ(records[3][31], "Blue Chromis");
  // The spreadsheet took the apostrophe as its mark for text and dropped it. Had the cell been
  // calculated, it would read 3.
  EXPECT_EQ(records[4][2], "=1+2");
  EXPECT_EQ(records[4][3], "O\"Neil, Jr");
}

// A region whose list has Spanish names gives them in the column after the
// species; the data set's version is on every row.
TEST(SurveyExportSpanish, TheSpanishNameComesFromTheRegionsList) {
  // Needs a different data set from the one shared by SurveyExportTest, so it makes its own app
  // and stands outside that fixture.
  MyApp window_app(Glib::RefPtr<Gio::Application>(),
                   std::string(getenv("MAROLA_FIXTURES")) + "/window-data-set/");
  TempDir dir;
  const std::string path = dir.write(
      "fla.MAROLA-Survey",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MAROLA-Survey version=\"1.0\"><survey>"
      "<subregion>FLA</subregion><survey_subtype>10</survey_subtype>"
      "<ids><species id=\"0001\" abun=\"1\" resp=\"1\"/></ids></survey></MAROLA-Survey>\n");
  const auto records = parse_csv_text(export_surveys(window_app, {path}, "x@example.org").csv);
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records[1].size(), export_headings().size());
  // Finds a value by its heading, so the test does not depend on column positions. The name must
  // be one of the headings, since one not found would give an index past the end; the width of the
  // row was checked above.
  const auto column = [&](const std::string &name) {
    return records[1][std::find(export_headings().begin(), export_headings().end(), name) -
                      export_headings().begin()];
  };
  EXPECT_EQ(column("common_name"), "French angelfish");
  EXPECT_EQ(column("spanish_name"), "Cachama negra");
  // Compared with the app's own value instead of a fixed text, so the sample data set can change
  // its version without touching this test.
  EXPECT_EQ(column("data_set_version"), window_app.data_file_info->timestamp);
  EXPECT_EQ(column("upload_date"), "");
}

}  // namespace
