// The diver's records: counts, dates and the life list over small folders of
// surveys, and the cache that reads only what changed.
#include "core/records/dive-records.h"

#include <giomm/init.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/app/my-app.h"
#include "core/records/life-list-export.h"
#include "core/records/record-cache.h"
#include "core/survey/csv-table.h"
#include "support/temp-dir.h"

namespace {

std::string fixture(const std::string &name) {
  return std::string(getenv("MAROLA_FIXTURES")) + "/surveys/" + name;
}

// One survey file of a case: its name and what its `survey` element holds.
struct FileSpec {
  // Also the name on disk, so writing a second spec with the same name into the same folder
  // replaces the first file.
  std::string name;
  std::string body;  // raw text instead of a survey when it starts with '!'
};

// A survey in subregion `sub` of type `type` on that day, with the species'
// codes.
FileSpec survey(const std::string &name, const std::string &sub, int type, const char *date,
                int dive_start, const std::map<int, int> &species) {
  // A date of "0000-00-00" parses to three zeros, which is how a case makes an undated survey.
  int y = 0, m = 0, d = 0;
  std::sscanf(date, "%d-%d-%d", &y, &m, &d);
  char head[256];
  std::snprintf(head, sizeof head,
                "<subregion>%s</subregion><survey_subtype>%d</survey_subtype><year>%04d</year>"
                "<month>%02d</month><mday>%02d</mday><dive_start>%d</dive_start><ids>",
                sub.c_str(), type, y, m, d, dive_start);
  std::string body = head;
  // A code of 0 is written out like any other, so a case can hold a species that is listed in the
  // file yet not counted as seen.
  for (const auto &[id, code] : species)
    body += "<species id=\"" + std::to_string(id) + "\" abun=\"" + std::to_string(code) + "\"/>";
  return {name, body + "</ids>"};
}

// A folder of surveys and the records expected from it, written as plain text so that a failing
// comparison shows whole lines.
struct RecordsCase {
  const char *name;
  std::vector<FileSpec> files;
  const char *totals;  // "surveys dives damaged undated"
  // One line per life-list entry, in the list's order:
  // name|times seen|first seen|last seen|highest abundance|region
  std::vector<std::string> life_list;
  std::vector<std::string> months;   // "YYYY-MM surveys dives"
  std::vector<std::string> regions;  // "code name surveys species"
};

class DiveRecordsTest : public testing::TestWithParam<RecordsCase> {
 protected:
  // GoogleTest calls this once before the suite's first test, so the tests of a suite share one
  // application and its data set. Gio has to be initialized before the application object uses it.
  static void SetUpTestSuite() {
    Gio::init();
    app = new MyApp(Glib::RefPtr<Gio::Application>(), fixture("data-set/"));
  }

  // Puts the files into the test's own folder and returns their paths in the given order. A body
  // starting with '!' is written without that mark and without the survey wrapper, which yields a
  // file that does not parse.
  std::vector<std::string> write(const std::vector<FileSpec> &files) {
    std::vector<std::string> paths;
    for (const FileSpec &file : files)
      paths.push_back(dir.write(file.name, file.body[0] == '!' ? file.body.substr(1)
                                                               : document(file.body)));
    return paths;
  }

  static std::string document(const std::string &body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MAROLA-Survey version=\"1.0\"><survey>" +
           body + "</survey></MAROLA-Survey>\n";
  }

  static MyApp *app;
  // A new fixture object is made for each test, so each starts with an empty folder and a cache
  // that has read nothing.
  TempDir dir;
  SurveyRecordCache cache;
};

MyApp *DiveRecordsTest::app = nullptr;

TEST_P(DiveRecordsTest, CountsAndDatesAreThoseOfTheSurveys) {
  const RecordsCase &c = GetParam();
  // The files take the real route: written to disk, read through the cache, then summed up. The
  // records are handed over as pointers, so the sums work on what the cache delivers rather than
  // on values made by the test.
  const DiveRecords records = compute_dive_records(
      *app, cache.records(write(c.files), "help@example.org"), NameLanguage::ENGLISH);
  // Joins four counts in the order surveys, dives, damaged, undated. "3 2 0 1" thus means three
  // surveys from two dives, no damaged file and one survey without a date.
  EXPECT_EQ(std::to_string(records.surveys.size()) + " " + std::to_string(records.dives) + " " +
                std::to_string(records.damaged.size()) + " " +
                std::to_string(records.undated_surveys),
            c.totals);
  std::vector<std::string> life_list;
  // An entry without dates gives empty text for both, which shows up as three bars in a row, as in
  // "Bicolor Damselfish|1|||Single|Tropical West".
  for (const LifeListEntry &e : records.life_list)
    life_list.push_back(e.name + "|" + std::to_string(e.times_seen) + "|" + e.first_seen.text() +
                        "|" + e.last_seen.text() + "|" + e.highest_label + "|" +
                        life_list_region(e));
  EXPECT_EQ(life_list, c.life_list);
  std::vector<std::string> months;
  // Day 0 leaves the day out of the text, giving "2026-03" rather than a full date.
  for (const auto &[month, count] : records.months)
    months.push_back(record_date_text(month.first, month.second, 0) + " " +
                     std::to_string(count.surveys) + " " + std::to_string(count.dives));
  EXPECT_EQ(months, c.months);
  std::vector<std::string> regions;
  for (const PlaceRecord &r : records.regions)
    regions.push_back(r.code + " " + r.name + " " + std::to_string(r.surveys) + " " +
                      std::to_string(r.species));
  EXPECT_EQ(regions, c.regions);
}

// Species ids are read within their region: id 7 is a Sergeant Major in AB but just "7" in the
// unknown ZZ, whose empty name also leaves two spaces in "ZZ  1 1". Surveys share a dive when
// place, day and dive start agree, so starts of 9 and 11 on 2026-01-01 make two dives, while types
// 3 and 4 at the same start make one.
INSTANTIATE_TEST_SUITE_P(
    Folders, DiveRecordsTest,
    testing::Values(
        RecordsCase{"one_survey",
                    {survey("a.MAROLA-Survey", "AB", 3, "2026-03-05", 9, {{7, 2}, {12, 1}})},
                    "1 1 0 0",
                    {"Bicolor Damselfish|1|2026-03-05|2026-03-05|Single|Tropical West",
                     "Sergeant Major|1|2026-03-05|2026-03-05|Few|Tropical West"},
                    {"2026-03 1 1"},
                    {"TWA Tropical West 1 2"}},
        RecordsCase{"several_regions",
                    {survey("a.MAROLA-Survey", "AB", 3, "2026-03-05", 9, {{7, 1}}),
                     survey("b.MAROLA-Survey", "CAL", 6, "2026-04-01", 10, {{1, 4}}),
                     survey("c.MAROLA-Survey", "CAL", 6, "2026-04-02", 10, {{1, 2}})},
                    "3 3 0 0",
                    {"Black Perch|2|2026-04-01|2026-04-02|Abundant|Pacific",
                     "Sergeant Major|1|2026-03-05|2026-03-05|Single|Tropical West"},
                    {"2026-03 1 1", "2026-04 2 2"},
                    {"PAC Pacific 2 1", "TWA Tropical West 1 1"}},
        // The highest category is the highest recorded, not the latest.
        RecordsCase{"same_species_different_abundances",
                    {survey("a.MAROLA-Survey", "AB", 3, "2026-01-10", 9, {{7, 1}}),
                     survey("b.MAROLA-Survey", "AB", 3, "2025-06-01", 9, {{7, 3}}),
                     survey("c.MAROLA-Survey", "AB", 3, "2026-02-01", 9, {{7, 2}, {12, 0}})},
                    "3 3 0 0",
                    {"Sergeant Major|3|2025-06-01|2026-02-01|Many|Tropical West"},
                    {"2025-06 1 1", "2026-01 1 1", "2026-02 1 1"},
                    {"TWA Tropical West 3 1"}},
        RecordsCase{"damaged_file_left_out",
                    {survey("a.MAROLA-Survey", "AB", 3, "2026-03-05", 9, {{7, 2}}),
                     {"b.MAROLA-Survey", "!this is no survey"},
                     {"c.MAROLA-Survey", "<subregion>AB</subregion><bogus/>"}},
                    "1 1 2 0",
                    {"Sergeant Major|1|2026-03-05|2026-03-05|Few|Tropical West"},
                    {"2026-03 1 1"},
                    {"TWA Tropical West 1 1"}},
        // An id the region does not list keeps its id; a subregion the data
        // set no longer has counts under its own code.
        RecordsCase{"unknown_species_and_region",
                    {survey("a.MAROLA-Survey", "AB", 3, "2026-03-05", 9, {{999, 2}}),
                     survey("b.MAROLA-Survey", "ZZ", 3, "2026-03-06", 9, {{7, 1}})},
                    "2 2 0 0",
                    {"7|1|2026-03-06|2026-03-06|Single|ZZ",
                     "999|1|2026-03-05|2026-03-05|Few|Tropical West"},
                    {"2026-03 2 2"},
                    {"TWA Tropical West 1 1", "ZZ  1 1"}},
        RecordsCase{"dates_across_a_year_boundary",
                    {survey("a.MAROLA-Survey", "AB", 3, "2026-01-01", 9, {{7, 1}}),
                     survey("b.MAROLA-Survey", "AB", 3, "2025-12-31", 9, {{7, 1}}),
                     survey("c.MAROLA-Survey", "AB", 3, "2026-01-01", 11, {{12, 1}})},
                    "3 3 0 0",
                    {"Bicolor Damselfish|1|2026-01-01|2026-01-01|Single|Tropical West",
                     "Sergeant Major|2|2025-12-31|2026-01-01|Single|Tropical West"},
                    {"2025-12 1 1", "2026-01 2 2"},
                    {"TWA Tropical West 3 2"}},
        // A fish and a species-only survey of the same dive are one dive; an
        // undated survey is a dive but no month's.
        RecordsCase{"two_surveys_of_one_dive",
                    {survey("a.MAROLA-Survey", "AB", 3, "2026-05-02", 9, {{7, 3}}),
                     survey("b.MAROLA-Survey", "AB", 4, "2026-05-02", 9, {{7, 1}, {20, 2}}),
                     survey("c.MAROLA-Survey", "AB", 3, "0000-00-00", 9, {{12, 1}})},
                    "3 2 0 1",
                    {"Bicolor Damselfish|1|||Single|Tropical West",
                     "Common Octopus|1|2026-05-02|2026-05-02|Some|Tropical West",
                     "Sergeant Major|2|2026-05-02|2026-05-02|Many|Tropical West"},
                    {"2026-05 2 1"},
                    {"TWA Tropical West 3 3"}}),
    [](const testing::TestParamInfo<RecordsCase> &info) { return std::string(info.param.name); });

// Spanish names where the interface asks for them and the region's list has
// them; English in a region without.
TEST(LifeListNames, SpanishWhereTheRegionHasThem) {
  // This test stands outside the fixture, so it initializes Gio itself and loads another data set,
  // one whose Florida list has Spanish names.
  Gio::init();
  MyApp app(Glib::RefPtr<Gio::Application>(),
            std::string(getenv("MAROLA_FIXTURES")) + "/data-sets/small/");
  // The records are filled in by hand and passed by address, without files or a cache; they must
  // outlive the calls below.
  SurveyRecord florida, california;
  florida.subregion = "FLA";
  // Species 1 appears in both regions on purpose. It is a different fish in each, so the life list
  // must hold three entries and not merge them by id.
  florida.species = {{1, 1}, {2, 1}};
  california.subregion = "CAL";
  california.species = {{1, 1}};
  const std::vector<const SurveyRecord *> records = {&florida, &california};
  std::vector<std::string> names;
  // Three names in Spanish are followed by the same three entries in English. The Californian one
  // is "Black rockfish" both times, as that region has no Spanish name for it.
  for (NameLanguage language : {NameLanguage::SPANISH, NameLanguage::ENGLISH})
    for (const LifeListEntry &entry : compute_dive_records(app, records, language).life_list)
      names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Black rockfish", "Cachama negra", "Ronco amarillo",
                                             "Black rockfish", "French angelfish",
                                             "French grunt"}));
}

TEST(RecentMonths, RunBackAcrossYears) {
  DiveRecords records;
  // The pair is surveys, then dives.
  records.months[{2025, 12}] = {3, 2};
  records.months[{2026, 2}] = {1, 1};
  // Four months ending in February 2026 start at November 2025, oldest first. November and January
  // have no entry in the map, yet they must appear, with counts of zero.
  const auto months = recent_months(records, 2026, 2, 4);
  ASSERT_EQ(months.size(), 4u);
  EXPECT_EQ(months[0].first, std::make_pair(2025, 11));
  EXPECT_EQ(months[1].first, std::make_pair(2025, 12));
  EXPECT_EQ(months[1].second.surveys, 3);
  EXPECT_EQ(months[2].second.surveys, 0);
  EXPECT_EQ(months[3].first, std::make_pair(2026, 2));
  // Going back exactly two years must keep January and not slip to month 0 or to December.
  EXPECT_EQ(month_before(2026, 1, 24), std::make_pair(2024, 1));
}

// Reuses the folder, cache and application of the parameterized fixture for plain tests. No
// parameter is set in them, so they must not call GetParam().
class RecordCacheTest : public DiveRecordsTest {};

TEST_F(RecordCacheTest, OneMoreSaveReadsOneFile) {
  std::vector<FileSpec> files;
  // The loop counter serves as the dive start, so the five surveys of one day are five separate
  // dives.
  for (int i = 0; i < 5; ++i)
    files.push_back(survey("s" + std::to_string(i) + ".MAROLA-Survey", "AB", 3, "2026-03-05", i,
                           {{7, 1}}));
  std::vector<std::string> paths = write(files);
  cache.records(paths, "");
  EXPECT_EQ(cache.files_read(), 5);
  cache.records(paths, "");
  // files_read() tells how many files the latest records() call read, not a running total: 5 for
  // the first call, 0 for the repeat.
  EXPECT_EQ(cache.files_read(), 0);

  // The same survey saved again with one more species, and a new one.
  write({survey("s2.MAROLA-Survey", "AB", 3, "2026-03-05", 2, {{7, 1}, {12, 3}})});
  // The path of s2 is already in the list, so just the path of s5 is added.
  paths.push_back(write({survey("s5.MAROLA-Survey", "AB", 3, "2026-03-06", 1, {{7, 1}})})[0]);
  DiveRecords records = compute_dive_records(*app, cache.records(paths, ""), NameLanguage::ENGLISH);
  // The rewritten s2 and the new s5 are read; the other four surveys come from the cache, making
  // six in all.
  EXPECT_EQ(cache.files_read(), 2);
  EXPECT_EQ(records.surveys.size(), 6u);
  // The second species came in with the rewritten s2, so finding it proves that the new content
  // replaced the cached one.
  ASSERT_EQ(records.life_list.size(), 2u);
  EXPECT_EQ(records.life_list[0].name, "Bicolor Damselfish");

  // A deleted survey drops out without being read.
  g_remove(paths[0].c_str());
  records = compute_dive_records(*app, cache.records(paths, ""), NameLanguage::ENGLISH);
  EXPECT_EQ(cache.files_read(), 0);
  EXPECT_EQ(records.surveys.size(), 5u);
}

TEST_F(RecordCacheTest, SavedSurveysComeFromTheThreeStateFolders) {
  // Write errors are not looked at here; a file that could not be written shows up as a wrong path
  // count below. The length of -1 tells GLib to measure the text itself.
  for (auto state : {MyApp::IN_PROGRESS, MyApp::READY_TO_UPLOAD, MyApp::UPLOADED}) {
    const std::string folder = app->survey_dir(state);
    g_file_set_contents((folder + "/x" + std::to_string(state) + ".MAROLA-Survey").c_str(),
                        document("<subregion>AB</subregion>").c_str(), -1, nullptr);
  }
  // Two files that must not be picked up: this one lies in a state folder but is no survey by its
  // name, and the next has a survey's name but lies outside the three folders.
  g_file_set_contents((app->survey_dir(MyApp::UPLOADED) + "/upload-receipts.csv").c_str(), "x",
                      -1, nullptr);
  g_file_set_contents((app->survey_dir(MyApp::TOP_LEVEL) + "/loose.MAROLA-Survey").c_str(), "x",
                      -1, nullptr);
  const std::vector<std::string> paths = saved_survey_paths(*app);
  // Three paths are needed for the indexing below, which also fixes their order: in progress,
  // ready to upload, uploaded.
  ASSERT_EQ(paths.size(), 3u);
  const auto records = cache.records(paths, "");
  EXPECT_EQ(records[0]->state_folder, "In Progress");
  EXPECT_EQ(records[1]->state_folder, "Ready To Upload");
  EXPECT_EQ(records[2]->state_folder, "Uploaded");
}

TEST_F(RecordCacheTest, TheLifeListTableHasTheListsColumnsThenTheCodes) {
  const auto paths = write({survey("a.MAROLA-Survey", "AB", 3, "2026-03-05", 9, {{12, 2}}),
                            survey("b.MAROLA-Survey", "QQ", 3, "2026-03-05", 9, {{4, 1}})});
  const DiveRecords records =
      compute_dive_records(*app, cache.records(paths, ""), NameLanguage::ENGLISH);
  // Parsing the exported text back compares cell values, so the test does not depend on how the
  // export quotes them.
  const auto table = parse_csv_text(life_list_csv(records));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], life_list_headings());
  // Neither the species nor the subregion is known here. The id stands in for the name, the family
  // and scientific name stay empty, and QQ fills both the region name and the region code.
  EXPECT_EQ(table[1], (std::vector<std::string>{"4", "", "1", "2026-03-05", "2026-03-05", "Single",
                                                "QQ", "QQ", "4", ""}));
  EXPECT_EQ(table[2],
            (std::vector<std::string>{"Bicolor Damselfish", "Damselfishes", "1", "2026-03-05",
                                      "2026-03-05", "Few", "Tropical West", "TWA", "12",
                                      "Stegastes partitus"}));
}

}  // namespace
