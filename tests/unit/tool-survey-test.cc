// The survey commands of marola-survey-tool over the committed sample surveys.
#include <glib/gstdio.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <glibmm/spawn.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp-dir.h"

namespace {

// The exit code and both output streams of one run; status is -1 when the child was ended by a
// signal.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

std::string fixture(const std::string &name) {
  return std::string(std::getenv("MAROLA_FIXTURES")) + "/surveys/" + name;
}

// Runs the tool over the fixture data set; `config_dir` replaces the
// configuration folder, where a downloaded data set would lie.
ToolRun tool(std::vector<std::string> args, const std::string &config_dir = "") {
  // The option goes in behind the command word, so args must hold at least that word. {"describe",
  // "x"} becomes describe --data SET x, and the next line puts the program in front.
  args.insert(args.begin() + 1, {"--data", fixture("data-set")});
  args.insert(args.begin(), std::getenv("MAROLA_SURVEY_TOOL"));
  // listenv gives the names alone, while spawn_sync wants NAME=value entries, so the loop rewrites
  // each name in place.
  std::vector<std::string> env = Glib::listenv();
  for (std::string &name : env)
    name = name == "XDG_CONFIG_HOME" && !config_dir.empty() ? name + "=" + config_dir
                                                             : name + "=" + Glib::getenv(name);
  // The loop can only replace a variable that the parent already has. When XDG_CONFIG_HOME is
  // unset, getenv returns an empty string and the entry is added here.
  if (!config_dir.empty() && Glib::getenv("XDG_CONFIG_HOME").empty())
    env.push_back("XDG_CONFIG_HOME=" + config_dir);
  ToolRun run;
  int wait_status = 0;
  // An empty working directory means the child inherits ours. A failure to start throws
  // Glib::SpawnError, so the wait status below belongs to a child that really ran.
  Glib::spawn_sync("", args, env, Glib::SPAWN_DEFAULT, Glib::SlotSpawnChildSetup(), &run.out,
                   &run.err, &wait_status);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

// The output after the data set's own lines.
std::string after_data_lines(const std::string &out) {
  // The marker is the end of the data set's last line and carries the fixture set's timestamp, so
  // it must change together with that set. Without a marker the whole text is returned: empty
  // output stays empty, and unexpected output shows up in the failed comparison.
  const std::string marker = "(2019-01-01 00:00:00).\n";
  const auto at = out.find(marker);
  return at == std::string::npos ? out : out.substr(at + marker.size());
}

// One survey file with the exit status and text expected for it; printed leaves out the final
// newline, which the test adds.
struct CheckCase {
  const char *file;
  int status;
  const char *printed;
};

class ToolCheckSurvey : public testing::TestWithParam<CheckCase> {};

TEST_P(ToolCheckSurvey, PrintsOkOrTheMessage) {
  const ToolRun run = tool({"check-survey", fixture(GetParam().file)});
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  // The reason for a refusal is expected on standard output, in the place where "OK" would stand,
  // and not on standard error.
  EXPECT_EQ(after_data_lines(run.out), std::string(GetParam().printed) + "\n");
}

// Accepted files exit with 0 and refused ones with 1. The message for notes.txt already ends in a
// newline and the test adds another, so a blank line is expected after it.
INSTANTIATE_TEST_SUITE_P(
    Samples, ToolCheckSurvey,
    testing::Values(
        CheckCase{"golden/full.MAROLA-Survey", 0, "OK"},
        CheckCase{"samples/member12.MAROLA-Survey", 0, "OK"},
        CheckCase{"samples/legacy.MAROLA_survey", 0, "OK"},
        CheckCase{"samples/unknown-tag.MAROLA-Survey", 1, "MAROLA Survey has unknown tag 'colour'"},
        CheckCase{"samples/bad-species.MAROLA-Survey", 1,
                  "MAROLA Survey has invalid id (7) or abundance (0) for species"},
        CheckCase{"samples/subtype-first.MAROLA-Survey", 1,
                  "Can't load survey - the survey type (survey_subtype) comes before the "
                  "location (subregion)"},
        CheckCase{"golden/blank.MAROLA-Survey", 1, "Can't load survey - empty subregion!"},
        CheckCase{"samples/wrong-root.MAROLA-Survey", 1, "Not a valid saved MAROLA Survey"},
        CheckCase{"samples/notes.txt", 1,
                  "Document not well-formed.\nLine 1, column 1 (fatal):\n"
                  "Start tag expected, '<' not found\n"}));

// Four arguments give four description lines, an empty one where nothing could be described, so
// the lines stay in step with the arguments. The bad subregion yields its "File scan" line and
// then an empty line, the folder yields the second empty line, and the survey with the zero date
// is still described.
TEST(ToolDescribe, OneLinePerFileWithScanLinesWhereTheyBelong) {
  const ToolRun run = tool({"describe", fixture("samples/member12.MAROLA-Survey"),
                            fixture("samples/bad-subregion.MAROLA-Survey"), fixture("samples"),
                            fixture("samples/zero-date.MAROLA-Survey")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(after_data_lines(run.out),
            "Member 12 - Fish Survey - 2018-07-04 at 9am - North Wall\n"
            "File scan: " +
                fixture("samples/bad-subregion.MAROLA-Survey") +
                ": Bad subregion\n"
                "\n"
                "\n"
                "Species Only - 0000-00-00\n");
}

// With the option, the member number and a tab come before the description, and the "Member 12 - "
// part goes away. A missing file gives -1 and an empty description, so its line keeps the same two
// columns.
TEST(ToolDescribe, MemberIdOption) {
  const ToolRun run = tool({"describe", "--member-id", fixture("samples/member12.MAROLA-Survey"),
                            fixture("samples/missing.MAROLA-Survey")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(after_data_lines(run.out), "12\tFish Survey - 2018-07-04 at 9am - North Wall\n-1\t\n");
}

TEST(ToolDescribe, EveryFileDescribedExitsZero) {
  const ToolRun run = tool({"describe", fixture("golden/full.MAROLA-Survey")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(after_data_lines(run.out),
            "Member 123 - Fish Survey - 2018-07-04 at 9am - North Wall\n");
}

// A survey, the value for --year and the base name expected; the year is text because it goes
// straight onto the command line.
struct NameCase {
  const char *file;
  const char *year;
  const char *name;
};

class ToolSurveyName : public testing::TestWithParam<NameCase> {};

TEST_P(ToolSurveyName, PrintsTheBaseName) {
  const ToolRun run = tool({"survey-name", "--year", GetParam().year, fixture(GetParam().file)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(after_data_lines(run.out), std::string(GetParam().name) + "\n");
}

// The name joins member, subregion, date, time and zone: member 12 in AB on 2018-07-04 at 9am in
// zone 331 gives 12-AB-20180704-0900-331. The first two cases differ only in --year and expect the
// same name, so the option must not alter a 2018 survey. In the unsafe-name case 30 February is
// expected to come out in the name and not as an error.
INSTANTIATE_TEST_SUITE_P(
    Samples, ToolSurveyName,
    testing::Values(NameCase{"samples/member12.MAROLA-Survey", "2019", "12-AB-20180704-0900-331"},
                    NameCase{"samples/member12.MAROLA-Survey", "2030", "12-AB-20180704-0900-331"},
                    NameCase{"golden/full.MAROLA-Survey", "2018", "123-AB-20180704-0900-331"},
                    NameCase{"samples/unsafe-name.MAROLA-Survey", "2025",
                             "_._.._x-AB-20250230-1400-.hidden_zone"},
                    NameCase{"samples/legacy.MAROLA_survey", "2026", "77-CAL-20090815-1400-4"}));

TEST(ToolSurveyName, UnreadableSurveyFails) {
  const ToolRun run = tool({"survey-name", fixture("samples/subtype-first.MAROLA-Survey")});
  EXPECT_EQ(run.status, 1);
  // Here the reason goes to standard error behind the file's path, which keeps standard output
  // free for the name.
  EXPECT_NE(run.err.find("subtype-first.MAROLA-Survey: Can't load survey"), std::string::npos)
      << run.err;
}

// With --data exactly that data set is loaded: a downloaded copy in the
// configuration folder, newer or broken, is not even looked at.
TEST(ToolSurveyCommands, DataOptionIgnoresTheDownloadedCopy) {
  // The text in what labels a failure; tables chooses between a full copy of the fixture set and a
  // single nonsense table.
  struct Case {
    const char *what;
    const char *info;
    bool tables;
  } cases[] = {{"newer copy", "version=1\ntimestamp=2099-01-01T00:00:00Z\n", true},
               {"broken copy", "version=1\ntimestamp=2099-01-01T00:00:00Z\n", false}};
  for (const Case &c : cases) {
    TempDir config;
    const std::string local = config.dir() + "MAROLA-Survey/data-files/";
    // The folders must exist before the files below are written, since file_set_contents doesn't
    // create them.
    g_mkdir_with_parents(local.c_str(), 0700);
    if (c.tables) {
      // Glib::Dir yields bare file names, so the folder is put in front again for both the source
      // and the target.
      for (const std::string &name : Glib::Dir(fixture("data-set")))
        Glib::file_set_contents(local + name, Glib::file_get_contents(fixture("data-set/" + name)));
    } else {
      Glib::file_set_contents(local + "region-info.csv", "nonsense\n");
    }
    // Written after the copy, so that a file of this name in the fixture set can't put its own
    // timestamp back over the 2099 one.
    Glib::file_set_contents(local + "data-file-info.txt", c.info);
    const ToolRun run = tool({"describe", fixture("golden/full.MAROLA-Survey")}, config.path);
    EXPECT_EQ(run.status, 0) << c.what << run.err;
    // The path of the downloaded copy must not turn up in the output at all, not even in a notice
    // that it was passed over.
    EXPECT_EQ(run.out.find(local), std::string::npos) << c.what << run.out;
    EXPECT_EQ(after_data_lines(run.out),
              "Member 123 - Fish Survey - 2018-07-04 at 9am - North Wall\n")
        << c.what;
  }
}

// Status 2 is kept for a wrong command line, while 1 means that the work itself failed. The --data
// option that tool() adds doesn't count as a file, so "describe" alone is still incomplete.
TEST(ToolSurveyCommands, WrongArgumentsExitTwo) {
  EXPECT_EQ(tool({"check-survey"}).status, 2);
  EXPECT_EQ(tool({"survey-name", "a", "b"}).status, 2);
  EXPECT_EQ(tool({"describe"}).status, 2);
  EXPECT_EQ(tool({"export"}).status, 2);
  EXPECT_EQ(tool({"export", "--bogus", fixture("golden/full.MAROLA-Survey")}).status, 2);
}

// Only the first columns are compared, so columns added further right don't disturb the tests that
// use this.
const char *const EXPORT_HEADING_START = "file_name,state_folder,member_id,last_name,";

// One export run and its expected table. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores. The pointer left_out must not be null, because the test
// reads its first character.
struct ExportCase {
  const char *name;
  std::vector<std::string> paths;
  int status;
  int data_rows;
  const char *first_file;  // file_name of the first data row
  const char *left_out;    // part of standard error; empty for nothing left out
};

class ToolExport : public testing::TestWithParam<ExportCase> {};

// Standard output holds the table alone: the data set's lines go elsewhere.
TEST_P(ToolExport, WritesTheTableToStandardOutput) {
  std::vector<std::string> args = {"export"};
  for (const std::string &path : GetParam().paths) args.push_back(fixture(path));
  const ToolRun run = tool(args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  // rfind with position 0 matches only at the very start, so a data set line ahead of the heading
  // fails here. It is an ASSERT because the parsing below relies on the heading.
  ASSERT_EQ(run.out.rfind(EXPORT_HEADING_START, 0), 0u) << run.out;
  int lines = 0;
  // The search resumes two characters on, past the CRLF just found, so that no line end is counted
  // twice.
  for (std::size_t at = run.out.find("\r\n"); at != std::string::npos;
       at = run.out.find("\r\n", at + 2))
    ++lines;
  // The heading ends in CRLF too and is taken off: five line ends mean four data rows.
  EXPECT_EQ(lines - 1, GetParam().data_rows);
  // The first cell of the first data row lies between the end of the heading and the next comma.
  const auto second = run.out.find("\r\n") + 2;
  EXPECT_EQ(run.out.substr(second, run.out.find(',', second) - second), GetParam().first_file);
  // When nothing should be left out, standard error must not hold a survey path followed by a
  // colon, which is how a refused file is reported.
  if (*GetParam().left_out)
    EXPECT_NE(run.err.find(GetParam().left_out), std::string::npos) << run.err;
  else
    EXPECT_EQ(run.err.find(".MAROLA-Survey:"), std::string::npos) << run.err;
}

// The full survey gives three rows and member12 one, which makes the four of the first case. That
// case also shows that the order of the arguments is kept, since "full" would sort before
// "member12". A file left out turns the status to 1, yet the rows of the others are still written.
INSTANTIATE_TEST_SUITE_P(
    Samples, ToolExport,
    testing::Values(
        ExportCase{"every_file_in",
                   {"samples/member12.MAROLA-Survey", "golden/full.MAROLA-Survey"},
                   0, 4, "member12.MAROLA-Survey", ""},
        ExportCase{"damaged_file_left_out",
                   {"samples/wrong-root.MAROLA-Survey", "golden/full.MAROLA-Survey"},
                   1, 3, "full.MAROLA-Survey",
                   "samples/wrong-root.MAROLA-Survey: Not a valid saved MAROLA Survey\n"},
        // A folder gives its files; the blank survey has no location.
        ExportCase{"folder", {"golden"}, 1, 3, "full.MAROLA-Survey",
                   "golden/blank.MAROLA-Survey: Can't load survey - empty subregion!\n"}),
    [](const testing::TestParamInfo<ExportCase> &info) { return std::string(info.param.name); });

TEST(ToolExport, OutputFileIsReplacedWholeAndTheCountsAreTold) {
  TempDir dir;
  // The file starts out with "old" in it, so text that was appended, or a file left alone, would
  // fail the heading check below.
  const std::string out = dir.write("surveys.csv", "old");
  const ToolRun run = tool({"export", "--output", out, fixture("golden/full.MAROLA-Survey")});
  EXPECT_EQ(run.status, 0) << run.err;
  // With --output the table is not repeated on standard output, and the count of surveys and rows
  // goes to standard error.
  EXPECT_EQ(after_data_lines(run.out), "");
  EXPECT_NE(run.err.find("Exported 1 survey (3 rows) to " + out + "."), std::string::npos)
      << run.err;
  const std::string written = Glib::file_get_contents(out);
  EXPECT_EQ(written.rfind(EXPORT_HEADING_START, 0), 0u);
  // Four newlines are the heading and the three rows of the full survey.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4);
}

TEST(ToolExport, AnOutputThatCannotBeWrittenFails) {
  TempDir dir;
  // The folder "missing" is never created, so the tool has to report the path and must not make
  // the folder itself.
  const ToolRun run = tool({"export", "--output", dir.file("missing/surveys.csv"),
                            fixture("golden/full.MAROLA-Survey")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Could not write " + dir.file("missing/surveys.csv")), std::string::npos)
      << run.err;
}

// A workbook read back by an independent reader (openpyxl): the heading row
// frozen under a filter, numbers as numbers, dates as dates, and texts with
// accents, quotes, commas, line breaks or a leading "=" as texts, never as
// formulas and without the CSV form's apostrophe.
TEST(ToolExport, AnXlsxNameGivesAWorkbookWithTypedCells) {
  TempDir dir;
  for (const char *folder : {"/Ready To Upload", "/Uploaded"}) g_mkdir(dir.file(folder).c_str(), 0700);
  // This text is a printf format with two %s places, so any other percent sign added to it must be
  // doubled. The values go in as they are and have to be escaped for XML by the caller.
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MAROLA-Survey version=\"1.0\"><survey>"
      "<member_id>%s</member_id><last_name>%s</last_name><subregion>AB</subregion>"
      "<survey_subtype>3</survey_subtype><year>2018</year><month>7</month><mday>4</mday>"
      "<dive_start>9</dive_start><zonecode>331</zonecode><surface_temp>23.5</surface_temp>"
      "<ids><species id=\"7\" abun=\"1\" resp=\"0\"/></ids></survey></MAROLA-Survey>\n";
  auto survey = [&](const std::string &name, const char *member, const char *last_name) {
    // The 200 spare bytes are the room for both values; snprintf would cut off longer ones and
    // leave a broken survey.
    std::vector<char> text(body.size() + 200);
    std::snprintf(text.data(), text.size(), body.c_str(), member, last_name);
    dir.write(name, text.data());
  };
  // The XML parser turns &quot; into a plain quote, so the cell should read Muñoz, "Pepe", a line
  // break and José. The member id "=1+2" tries a text in a column where 123 below becomes a
  // number.
  survey("Ready To Upload/a.MAROLA-Survey", "=1+2", "Muñoz, &quot;Pepe&quot;\nJosé");
  survey("Uploaded/b.MAROLA-Survey", "123", "=HYPERLINK(&quot;x&quot;)");
  // The receipt names only b.MAROLA-Survey, so only the second row gets an upload date.
  dir.write("upload-receipts.csv",
            "time,file_name,server,result,http_status,success_header,error_header,message\r\n"
            "2026-12-18T21:04:05+01:00,b.MAROLA-Survey,http://h/,uploaded,201,yes,,\r\n");
  const std::string out = dir.file("surveys.xlsx");
  // The export gets the top folder, so it has to find the surveys in the two subfolders and the
  // receipts beside them.
  const ToolRun run = tool({"export", "--output", out, dir.path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Exported 2 surveys (2 rows) to " + out + "."), std::string::npos)
      << run.err;
  // A failed assert makes Python exit with an error, which the status check below catches. AL is
  // column 26 + 12 = 38, so A1:AL3 covers 38 columns, the heading and two rows. The script then
  // prints name, type and value for nine cells of both rows; dates go through isoformat because
  // JSON has no form for them.
  const std::string script =
      "import datetime, json, sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "rows = list(ws.iter_rows())\n"
      "head = [c.value for c in rows[0]]\n"
      "assert ws.freeze_panes == 'A2', ws.freeze_panes\n"
      "assert ws.auto_filter.ref == 'A1:AL3', ws.auto_filter.ref\n"
      "assert all(c.font.b for c in rows[0])\n"
      "cell = lambda r, name: rows[r][head.index(name)]\n"
      "out = []\n"
      "for r in (1, 2):\n"
      "    for name in ('member_id', 'last_name', 'survey_date', 'zone_code', 'surface_temp',\n"
      "                 'species_id', 'common_name', 'upload_date', 'data_set_version'):\n"
      "        c = cell(r, name)\n"
      "        v = c.value.isoformat() if isinstance(c.value, datetime.datetime) else c.value\n"
      "        out.append([name, c.data_type, v])\n"
      "print(json.dumps(out, ensure_ascii=False))\n";
  std::string printed, err;
  int status = 0;
  // Debian's Python, which the package python3-openpyxl extends, before any other.
  const bool debian = g_file_test("/usr/bin/python3", G_FILE_TEST_IS_EXECUTABLE);
  // SPAWN_SEARCH_PATH looks up the bare name "python3" in PATH. With -c the script is an argument
  // itself, so the workbook's path arrives as sys.argv[1].
  const std::vector<std::string> argv = {debian ? "/usr/bin/python3" : "python3", "-c", script,
                                         out};
  Glib::spawn_sync("", argv, Glib::SPAWN_SEARCH_PATH, Glib::SlotSpawnChildSetup(), &printed, &err,
                   &status);
  // The raw wait status is 0 only after a normal exit with code 0, so it needs no decoding. A
  // Python without openpyxl also ends here, with the import error shown.
  ASSERT_EQ(status, 0) << err;
  // The types are s for text, n for number and d for date. The same column changes type with its
  // value: "=1+2" is s and 123 is n under member_id. An empty cell reads back as n with null, as
  // the first survey's upload_date does.
  EXPECT_EQ(printed,
            "[[\"member_id\", \"s\", \"=1+2\"], "
            "[\"last_name\", \"s\", \"Muñoz, \\\"Pepe\\\"\\nJosé\"], "
            "[\"survey_date\", \"d\", \"2018-07-04T00:00:00\"], [\"zone_code\", \"n\", 331], "
            "[\"surface_temp\", \"n\", 23.5], [\"species_id\", \"n\", 7], "
            "[\"common_name\", \"s\", \"Sergeant Major\"], [\"upload_date\", \"n\", null], "
            "[\"data_set_version\", \"s\", \"2019-01-01 00:00:00\"], "
            "[\"member_id\", \"n\", 123], [\"last_name\", \"s\", \"=HYPERLINK(\\\"x\\\")\"], "
            "[\"survey_date\", \"d\", \"2018-07-04T00:00:00\"], [\"zone_code\", \"n\", 331], "
            "[\"surface_temp\", \"n\", 23.5], [\"species_id\", \"n\", 7], "
            "[\"common_name\", \"s\", \"Sergeant Major\"], "
            "[\"upload_date\", \"d\", \"2026-12-18T00:00:00\"], "
            "[\"data_set_version\", \"s\", \"2019-01-01 00:00:00\"]]\n");
}

// The same surveys as CSV: the upload date is the receipt's day.
TEST(ToolExport, TheUploadDateComesFromTheReceipt) {
  TempDir dir;
  g_mkdir(dir.file("Uploaded").c_str(), 0700);
  const std::string survey = Glib::file_get_contents(fixture("golden/full.MAROLA-Survey"));
  // The copy must bear the file_name used in the receipt below, or the row would find no upload
  // date.
  dir.write("Uploaded/full.MAROLA-Survey", survey);
  dir.write("upload-receipts.csv",
            "time,file_name,server,result,http_status,success_header,error_header,message\r\n"
            "2026-12-18T21:04:05+01:00,full.MAROLA-Survey,http://h/,uploaded,201,yes,,\r\n");
  const ToolRun run = tool({"export", dir.path});
  ASSERT_EQ(run.status, 0) << run.err;
  // The match runs up to the CRLF, so it pins the end of a row: an empty column, the data set
  // version and the day of the receipt without its time.
  EXPECT_NE(run.out.find(",,2019-01-01 00:00:00,2026-12-18\r\n"), std::string::npos) << run.out;
}

TEST(ToolMain, WithoutACommandItPrintsItsUsageAndExitsTwo) {
  // Spawned directly, because tool() would put --data behind a command word that is absent here.
  const std::vector<std::string> argv = {std::getenv("MAROLA_SURVEY_TOOL")};
  std::string out, err;
  int wait_status = 0;
  Glib::spawn_sync("", argv, Glib::SPAWN_DEFAULT, Glib::SlotSpawnChildSetup(), &out, &err,
                   &wait_status);
  EXPECT_EQ(WEXITSTATUS(wait_status), 2);
  EXPECT_NE(err.find("Usage: marola-survey-tool COMMAND"), std::string::npos) << err;
}

// The life list of the sample surveys: the same species of two surveys once,
// the damaged file named and the status telling of it.
TEST(ToolLifeList, WritesTheLifeListAndNamesWhatWasLeftOut) {
  const ToolRun run = tool({"life-list", fixture("samples/member12.MAROLA-Survey"),
                            fixture("golden/full.MAROLA-Survey"),
                            fixture("samples/wrong-root.MAROLA-Survey")});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("samples/wrong-root.MAROLA-Survey: Not a valid saved MAROLA Survey\n"),
            std::string::npos)
      << run.err;
  const std::string expected =
      "species,family,times_seen,first_seen,last_seen,highest_abundance,region,region_code,"
      "species_id,scientific_name\r\n"
      "Blue Chromis,Damselfishes,1,2018-07-04,2018-07-04,Many,Tropical West,TWA,12345,"
      "Chromis cyanea\r\n"
      "Common Octopus,Octopuses,1,2018-07-04,2018-07-04,Some,Tropical West,TWA,20,"
      "Octopus vulgaris\r\n"
      "Sergeant Major,Damselfishes,2,2018-07-04,2018-07-04,Few,Tropical West,TWA,7,"
      "Abudefduf saxatilis\r\n";
  EXPECT_EQ(run.out, expected);
}

// The later calls tell the two kinds of failure apart: no file or an unknown option exits with 2,
// an output that can't be written with 1.
TEST(ToolLifeList, EveryFileInExitsZeroAndAnOutputFileIsReplaced) {
  TempDir dir;
  const std::string out = dir.write("life.csv", "old");
  const ToolRun run =
      tool({"life-list", "--output", out, fixture("golden/full.MAROLA-Survey")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(after_data_lines(run.out), "");
  EXPECT_EQ(Glib::file_get_contents(out).rfind("species,family,times_seen,", 0), 0u);
  EXPECT_EQ(tool({"life-list"}).status, 2);
  EXPECT_EQ(tool({"life-list", "--bogus", fixture("golden/full.MAROLA-Survey")}).status, 2);
  EXPECT_EQ(tool({"life-list", "--output", dir.file("missing/life.csv"),
                  fixture("golden/full.MAROLA-Survey")})
                .status,
            1);
}

// The life list as a workbook, read back by openpyxl: counts and ids as
// numbers, the dates seen as dates, names as text.
TEST(ToolLifeList, AnXlsxOutputGivesAWorkbookWithTypedCells) {
  TempDir dir;
  const std::string out = dir.file("life.xlsx");
  const ToolRun run = tool({"life-list", "--output", out, fixture("golden/full.MAROLA-Survey")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Of the first data row the script takes the columns 0 to 4, species to last_seen, and column 8,
  // which is species_id. Counted from 0 in the CSV heading above, that gives Blue Chromis, its
  // family, 1, the two dates and 12345. Moving a column means changing these slices.
  const std::string script =
      "import datetime, json, sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "rows = list(ws.iter_rows())\n"
      "assert ws.freeze_panes == 'A2', ws.freeze_panes\n"
      "head = [c.value for c in rows[0]]\n"
      "out = [head[:3]]\n"
      "for c in rows[1][:5] + rows[1][8:9]:\n"
      "    v = c.value.isoformat() if isinstance(c.value, datetime.datetime) else c.value\n"
      "    out.append([c.data_type, v])\n"
      "print(json.dumps(out, ensure_ascii=False))\n";
  const bool debian = g_file_test("/usr/bin/python3", G_FILE_TEST_IS_EXECUTABLE);
  std::string printed, err;
  int status = 0;
  const std::vector<std::string> argv = {debian ? "/usr/bin/python3" : "python3", "-c", script,
                                         out};
  Glib::spawn_sync("", argv, Glib::SPAWN_SEARCH_PATH, Glib::SlotSpawnChildSetup(), &printed, &err, &status);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(printed,
            "[[\"species\", \"family\", \"times_seen\"], [\"s\", \"Blue Chromis\"], "
            "[\"s\", \"Damselfishes\"], [\"n\", 1], [\"d\", \"2018-07-04T00:00:00\"], "
            "[\"d\", \"2018-07-04T00:00:00\"], [\"n\", 12345]]\n");
}

// The receipts command needs no data set: it runs without --data.
ToolRun plain_tool(std::vector<std::string> args) {
  // Only the program goes in front; the child inherits the environment of the test as it is.
  args.insert(args.begin(), std::getenv("MAROLA_SURVEY_TOOL"));
  ToolRun run;
  int wait_status = 0;
  Glib::spawn_sync("", args, Glib::SPAWN_DEFAULT, Glib::SlotSpawnChildSetup(), &run.out, &run.err,
                   &wait_status);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

TEST(ToolReceipts, PrintsOneLinePerUpload) {
  TempDir dir;
  // The log holds its heading row and two uploads, one accepted and one refused. The heading must
  // not be printed.
  const std::string log = dir.write(
      "upload-receipts.csv",
      "time,file_name,server,result,http_status,success_header,error_header,message\r\n"
      "2026-12-18T21:04:05+01:00,a.MAROLA-Survey,http://h/up,uploaded,201,1,,\r\n"
      "2026-12-18T21:05:00+01:00,b.MAROLA-Survey,http://h/up,failed,403,,Not a member,"
      "Failed to upload file: Not a member\r\n");
  const ToolRun run = plain_tool({"receipts", log});
  // A failed upload in the log doesn't change the status, which tells only whether the log could
  // be read and shown.
  EXPECT_EQ(run.status, 0) << run.err;
  // The fields come out in a new order: time, result, HTTP status, file and server. The header
  // that the server sent follows in brackets and then the message after a colon; the first row has
  // no message, so it ends at the bracket.
  EXPECT_EQ(run.out,
            "2026-12-18T21:04:05+01:00 uploaded 201 a.MAROLA-Survey to http://h/up "
            "(X-Survey-Upload-Successful: 1)\n"
            "2026-12-18T21:05:00+01:00 failed 403 b.MAROLA-Survey to http://h/up "
            "(X-Survey-Upload-Error: Not a member): Failed to upload file: Not a member\n");
}

// What the log holds reaches the terminal without a control character.
TEST(ToolReceipts, PrintsNoControlCharacters) {
  TempDir dir;
  // This log has no heading row, and its first row must still be printed. The literal is broken
  // after \x9b because a hex escape takes in all hex digits that follow and would swallow the "1"
  // of "1m".
  const std::string log = dir.write(
      "upload-receipts.csv",
      "2026-12-18T21:05:00+01:00,b.MAROLA-Survey,http://h/up,failed,403,,"
      "\x1b]0;owned\x07\x1b[2J\xc2\x9b"
      "1m\xe2\x80\xae,m\x7f\r\n"
      "2026-12-18T21:06:00+01:00,c.MAROLA-Survey,http://h/up,server may have received it,1,,,"
      "Upload cancelled\r\n");
  const ToolRun run = plain_tool({"receipts", log});
  EXPECT_EQ(run.status, 0) << run.err;
  // One U+FFFD stands for one character and not for one byte: the two bytes c2 9b and the three
  // bytes e2 80 ae give one mark apiece. The printable rest, such as "]0;owned", stays. The second
  // row has no header values, so no brackets are printed.
  EXPECT_EQ(run.out,
            "2026-12-18T21:05:00+01:00 failed 403 b.MAROLA-Survey to http://h/up "
            "(X-Survey-Upload-Error: \uFFFD]0;owned\uFFFD\uFFFD[2J\uFFFD1m\uFFFD): m\uFFFD\n"
            "2026-12-18T21:06:00+01:00 server may have received it 1 c.MAROLA-Survey to "
            "http://h/up: Upload cancelled\n");
}

TEST(ToolReceipts, ReadsTheSurveyFoldersLogByDefault) {
  // This counts on the default survey folder of the test environment holding no upload log. A log
  // that isn't there is no failure: the status is 0, and the notice goes to standard error so that
  // standard output stays empty.
  const ToolRun none = plain_tool({"receipts"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("No uploads recorded in "), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("/MAROLA-Survey/upload-receipts.csv"), std::string::npos) << none.err;
  // The command takes one log path at most.
  EXPECT_EQ(plain_tool({"receipts", "a", "b"}).status, 2);
}

}  // namespace
