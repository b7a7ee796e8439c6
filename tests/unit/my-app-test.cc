/*
 * Tests the application object: its settings, the survey folders it creates and moves files
 * between, and the loading of its data set. Loading compares a downloaded copy in the local data
 * folder with the program's own, picks one and fills the tables in a fixed order; it can run in
 * place or be read ahead on another thread. Most tests share one application object and the same
 * local data folder, so those that put a data set there remove it again. Cases that end the
 * process or change its environment run as death tests in a child process.
 */
#include "core/app/my-app.h"

#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/app/data-set-reading.h"
#include "core/base/debug.h"
#include "core/base/status.h"
#include "core/data/data-file-info.h"
#include "core/data/data-tables.h"
#include "core/data/region-info.h"
#include "support/recording-presenter.h"
#include "support/temp-dir.h"

namespace fs = std::filesystem;

namespace {

// MAROLA_FIXTURES must be set, since a std::string cannot be built from a null pointer. The slash
// at the end is needed because file names are appended to the folder directly.
std::string fixture_set() {
  return std::string(std::getenv("MAROLA_FIXTURES")) + "/data-sets/small/";
}

bool is_dir(const std::string &path) { return Glib::file_test(path, Glib::FILE_TEST_IS_DIR); }

class MyAppTest : public testing::Test {
 protected:
  // The constructor loads the data set and prints which one it uses; the capture keeps that out of
  // the test output.
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    app = new MyApp(Glib::RefPtr<Gio::Application>(), fixture_set());
    testing::internal::GetCapturedStdout();
  }
  static MyApp *app;  // one per process, as in the program
};

MyApp *MyAppTest::app = nullptr;

// Only the endings of the addresses are pinned, so the server in front of them may change without
// touching this test.
TEST_F(MyAppTest, SettingsHaveUsableDefaults) {
  auto ends_with = [](const std::string &s, const std::string &end) {
    // The size is compared first, because the subtraction would wrap around for a text shorter
    // than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(ends_with(app->upload_url, "/dataentry/upload-survey.php")) << app->upload_url;
  EXPECT_TRUE(ends_with(app->version_url, "/offline-data-entry/?get-version="));
  EXPECT_FALSE(app->data_entry_page_url.empty());
  EXPECT_NE(app->support_email.find('@'), std::string::npos);
  EXPECT_NE(app->contact_email.find('@'), std::string::npos);
}

// The variables are set in the child process, so the other tests keep the default settings. An
// empty value does not override: the contact address is set to "" and must still be non-empty.
// Exit status 0 reports success and 9 a setting that differs.
TEST(MyAppDeathTest, EnvironmentOverridesSettings) {
  EXPECT_EXIT(
      {
        setenv("MAROLA_UPLOAD_URL", "http://127.0.0.1:1/up", 1);
        setenv("MAROLA_VERSION_URL", "http://127.0.0.1:1/v?get-version=", 1);
        setenv("MAROLA_DATA_ENTRY_PAGE_URL", "http://127.0.0.1:1/entry", 1);
        setenv("MAROLA_SUPPORT_EMAIL", "help@example.org", 1);
        setenv("MAROLA_CONTACT_EMAIL", "", 1);
        MyApp a(Glib::RefPtr<Gio::Application>(), fixture_set());
        bool ok = a.upload_url == "http://127.0.0.1:1/up" &&
                  a.version_url == "http://127.0.0.1:1/v?get-version=" &&
                  a.data_entry_page_url == "http://127.0.0.1:1/entry" &&
                  a.support_email == "help@example.org" && !a.contact_email.empty();
        std::exit(ok ? 0 : 9);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(MyAppTest, SurveyFoldersAreCreatedOnDemand) {
  std::string top = Glib::get_user_special_dir(Glib::USER_DIRECTORY_DOCUMENTS) + "/MAROLA-Survey";
  // The last two numbers belong to none of the four folders named above them; they lead to a
  // folder called OOPS instead of failing.
  struct {
    int which;
    std::string path;
  } cases[] = {{MyApp::READY_TO_UPLOAD, top + "/Ready To Upload"},
               {MyApp::IN_PROGRESS, top + "/In Progress"},
               {MyApp::UPLOADED, top + "/Uploaded"},
               {MyApp::TOP_LEVEL, top},
               {0, top + "/OOPS"},
               {5, top + "/OOPS"}};
  for (const auto &c : cases) {
    // The cast lets the table pass numbers that are not among the named values.
    std::string path = app->survey_dir(static_cast<MyApp::WhichDir>(c.which));
    EXPECT_EQ(path, c.path) << c.which;
    EXPECT_TRUE(is_dir(path)) << path;
  }
  // Removes the whole tree, so the next call has to create the top folder and the subfolder again.
  fs::remove_all(top);
  EXPECT_TRUE(is_dir(app->survey_dir(MyApp::IN_PROGRESS)));  // recreated
}

TEST_F(MyAppTest, FolderDebugLinesFromLevelOne) {
  // Level 0 prints nothing and level 1 one line for each folder asked for. The two calls are
  // separate statements, which fixes the order of the lines.
  for (int level : {0, 1}) {
    debug_level = level;
    testing::internal::CaptureStdout();
    std::string ready = app->survey_dir(MyApp::READY_TO_UPLOAD);
    std::string local = app->get_local_data_dir();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, level > 0 ? "selected_dir: " + ready + "\nlocal_data_dir: " + local + "\n" : "");
  }
  // debug_level is global, so it is put back for the tests that follow.
  debug_level = 0;
}

// The path is passed by reference: after a successful move it names the new place, after a failed
// one it is unchanged.
TEST_F(MyAppTest, MovingASurveyFile) {
  RecordingPresenter presenter;
  std::string path = app->survey_dir(MyApp::IN_PROGRESS) + "/a.MAROLA-Survey";
  Glib::file_set_contents(path, "<survey/>");
  ASSERT_EQ(app->move_survey_file(MyApp::UPLOADED, path), STATUS_OK);
  EXPECT_EQ(path, app->survey_dir(MyApp::UPLOADED) + "/a.MAROLA-Survey");
  EXPECT_EQ(Glib::file_get_contents(path), "<survey/>");
  EXPECT_TRUE(presenter.reports.empty());

  std::string gone = app->survey_dir(MyApp::IN_PROGRESS) + "/gone.MAROLA-Survey";
  // The copy is taken before the call, since gone itself could be rewritten by it.
  std::string before = gone;
  // Keeps what the failed move writes to stderr out of the test output; the report to the
  // presenter is what gets checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(app->move_survey_file(MyApp::READY_TO_UPLOAD, gone), STATUS_ERROR);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(gone, before);
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_EQ(presenter.reports[0].text, "Failed to move survey file from " + before + " to " +
                                           app->survey_dir(MyApp::READY_TO_UPLOAD) +
                                           "/gone.MAROLA-Survey\n");
}

// When the name is taken, a counter goes in front of the extension and rises from 1 until a name
// is free. With c and c-1 present the file becomes c-2; a name without an extension, like "stray",
// gets the counter at its end.
TEST_F(MyAppTest, MovingNeverReplacesASurveyOfTheSameName) {
  RecordingPresenter presenter;
  const std::string ready = app->survey_dir(MyApp::READY_TO_UPLOAD);
  const std::string in_progress = app->survey_dir(MyApp::IN_PROGRESS);
  struct Case {
    const char *name;
    std::vector<std::string> already_there;
    const char *moved_to;
  };
  for (const Case &c :
       {Case{"b.MAROLA-Survey", {"b.MAROLA-Survey"}, "b-1.MAROLA-Survey"},
        Case{"c.MAROLA-Survey", {"c.MAROLA-Survey", "c-1.MAROLA-Survey"}, "c-2.MAROLA-Survey"},
        Case{"stray", {"stray"}, "stray-1"}}) {
    SCOPED_TRACE(c.name);
    for (const std::string &other : c.already_there)
      Glib::file_set_contents(in_progress + "/" + other, "theirs " + other);
    std::string path = ready + "/" + c.name;
    Glib::file_set_contents(path, "mine");
    ASSERT_EQ(app->move_survey_file(MyApp::IN_PROGRESS, path), STATUS_OK);
    EXPECT_EQ(path, in_progress + "/" + c.moved_to);
    EXPECT_EQ(Glib::file_get_contents(path), "mine");
    // The files that were there first must still have their own contents, which shows that nothing
    // was overwritten.
    for (const std::string &other : c.already_there)
      EXPECT_EQ(Glib::file_get_contents(in_progress + "/" + other), "theirs " + other);
  }
  EXPECT_TRUE(presenter.reports.empty());
}

TEST_F(MyAppTest, LocalDataFolderIsBelowTheConfigurationFolder) {
  std::string local = app->get_local_data_dir();
  EXPECT_EQ(local, Glib::get_user_config_dir() + "/MAROLA-Survey");
  EXPECT_TRUE(is_dir(local));
}

TEST(MyAppDeathTest, NoDocumentsFolderMeansHomeDocuments) {
  // This style starts the test program anew for the child. GLib remembers the user's folders once
  // it has looked them up, so the changed variable would have no effect in a process that had
  // already asked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir empty_config;
  EXPECT_EXIT(
      {
        // No user-dirs file: GLib then knows no documents folder.
        setenv("XDG_CONFIG_HOME", empty_config.path.c_str(), 1);
        MyApp a(Glib::RefPtr<Gio::Application>(), fixture_set());
        std::string top = a.survey_dir(MyApp::TOP_LEVEL);
        std::exit(top == Glib::get_home_dir() + "/Documents/MAROLA-Survey" && is_dir(top) ? 0 : 9);
      },
      testing::ExitedWithCode(0), "");
}

// The expected message is a regular expression, hence the escaped asterisks.
TEST(MyAppDeathTest, UnusableDataSetIsFatal) {
  TempDir nothing;
  EXPECT_EXIT(MyApp(Glib::RefPtr<Gio::Application>(), nothing.dir()), testing::ExitedWithCode(1),
              "\\*\\*\\* FATAL ERROR: Failed to read data files; you may need to reinstall the "
              "app.  Sorry!");
}

// The data-set choice between the downloaded copy and the program's own.
struct ChoiceCase {
  const char *name;
  const char *local_info;    // null: no local data set
  const char *program_info;  // null: no metadata file
  int status;
  const char *chosen;   // "local", "program" or "" (nothing loaded)
  // Compared with the first line of the output only.
  const char *message;  // with {L} and {P} standing for the two folders
};

// Lets a failing case show its name rather than the bytes of the struct.
void PrintTo(const ChoiceCase &c, std::ostream *out) { *out << c.name; }

const char VALID_A[] = "version=1\ntimestamp=2024-01-01\nupdated=January\n";
const char VALID_B[] = "version=1\ntimestamp=2024-06-01\nupdated=June\n";
// Without an updated line the metadata is not valid, however new its timestamp is.
const char NO_UPDATED_B[] = "version=1\ntimestamp=2024-06-01\n";
// The timestamp is the beginning of the one in VALID_A, for comparing dates of different length.
const char PREFIX_A[] = "version=1\ntimestamp=2024-01\nupdated=Jan\n";

// Timestamps compare as text, so 2024-01 is older than 2024-01-01, of which it is a prefix. On a
// tie the local copy wins. A set whose metadata is not valid counts as absent: the local one of
// June loses to January when it lacks its updated line, and a program set with that defect does
// not displace an older local one. With neither valid, nothing is loaded.
const ChoiceCase CHOICES[] = {
    {"only_program", nullptr, VALID_A, STATUS_OK, "program",
     "No data in {L}; using data in {P} (2024-01-01).\n"},
    {"equal_prefers_local", VALID_A, VALID_A, STATUS_OK, "local",
     "Using data in {L} (2024-01-01).\n"},
    {"older_local", VALID_A, VALID_B, STATUS_OK, "program",
     "Hmm, data in {L} is older (2024-01-01) than data in {P} (2024-06-01).\n"},
    {"newer_local", VALID_B, VALID_A, STATUS_OK, "local", "Using data in {L} (2024-06-01).\n"},
    {"proper_prefix_is_older", PREFIX_A, VALID_A, STATUS_OK, "program",
     "Hmm, data in {L} is older (2024-01) than data in {P} (2024-01-01).\n"},
    {"local_without_updated", NO_UPDATED_B, VALID_A, STATUS_OK, "program",
     "No data in {L}; using data in {P} (2024-01-01).\n"},
    {"local_without_program_metadata", VALID_A, nullptr, STATUS_OK, "local",
     "Using data in {L} (2024-01-01).\n"},
    {"broken_program_does_not_win", VALID_A, NO_UPDATED_B, STATUS_OK, "local",
     "Using data in {L} (2024-01-01).\n"},
    {"nothing_valid", NO_UPDATED_B, nullptr, STATUS_ERROR, "", "Oh no!  We have no valid data!!\n"},
};

class DataSetChoiceTest : public MyAppTest, public testing::WithParamInterface<ChoiceCase> {};

// Makes a fresh copy of the fixture set in a folder, with the given metadata in place of the
// fixture's. The folder name must end in a slash, because the metadata's name is appended to it
// directly. Whatever was in the folder before is deleted.
void copy_set(const std::string &to, const char *info) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto &entry : fs::directory_iterator(fixture_set()))
    fs::copy_file(entry.path(), fs::path(to) / entry.path().filename());
  // The fixture's own metadata is taken out first, so a null info really leaves a set without any.
  fs::remove(fs::path(to) / "data-file-info.txt");
  if (info) Glib::file_set_contents(to + "data-file-info.txt", info);
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST_P(DataSetChoiceTest, ChoosesAndLoads) {
  const ChoiceCase &c = GetParam();
  std::string local = app->get_local_data_dir() + "/data-files/";
  // The folder is deleted with this object, so it has to live until the load and its checks are
  // done.
  TempDir program_root;
  std::string program = program_root.dir();
  copy_set(program, c.program_info);
  if (c.local_info)
    copy_set(local, c.local_info);
  else
    fs::remove_all(local);
  app->program_data_dir = program;
  // Kept to tell by identity whether the load put new tables in place; when nothing is valid the
  // old object must stay.
  DataFileInfo *before = app->data_file_info;

  testing::internal::CaptureStdout();
  int status = app->load_data_files();
  std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(status, c.status);
  std::string message = replace_all(replace_all(c.message, "{L}", local), "{P}", program);
  // Later lines may come from reading the tables, so only the text up to and including the first
  // line break is compared. Without a line break, npos + 1 is 0 and the compared text is empty.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), message);
  std::string chosen = c.chosen;
  if (chosen.empty()) {
    EXPECT_EQ(app->data_file_info, before);
  } else {
    ASSERT_NE(app->data_file_info, before);
    // The region table remembers the folder it was read from, which shows that the tables really
    // came from the announced set.
    EXPECT_EQ(app->region_info->data_dir, chosen == "local" ? local : program);
  }
  // The local folder is shared with the other tests, and a set left there could be chosen by their
  // loads.
  fs::remove_all(local);
}

INSTANTIATE_TEST_SUITE_P(Choices, DataSetChoiceTest, testing::ValuesIn(CHOICES),
                         [](const testing::TestParamInfo<ChoiceCase> &info) {
                           return std::string(info.param.name);
                         });

// A newer metadata version is reported but does not stop the load, and an unknown key is only
// mentioned in the output. The same report comes twice because the chosen metadata is read twice.
TEST_F(MyAppTest, MetadataVersionAndUnknownKeys) {
  RecordingPresenter presenter;
  std::string local = app->get_local_data_dir() + "/data-files/";
  copy_set(local, "version=2\ntimestamp=2030\nupdated=later\nsource=survey team\n");
  app->program_data_dir = fixture_set();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = app->load_data_files();
  std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, STATUS_OK);
  // Read as candidate and again once chosen.
  ASSERT_EQ(presenter.reports.size(), 2u);
  EXPECT_EQ(presenter.reports[0].text,
            "Can't handle data file metadata version 2 - please download a newer version of this "
            "program!");
  EXPECT_NE(out.find("Ignoring unknown data-file-info key \"source\" (= \"survey team\")\n"),
            std::string::npos);
  // Shows that the local set with the unknown version was the one loaded.
  EXPECT_EQ(app->data_file_info->updated, "later");
  fs::remove_all(local);
}

// The metadata is valid, so the local set is chosen before its missing table is noticed. The load
// then fails; it does not turn to the program's complete set.
TEST_F(MyAppTest, ABrokenTableFailsTheLoad) {
  std::string local = app->get_local_data_dir() + "/data-files/";
  copy_set(local, VALID_B);
  fs::remove(local + "species-views.csv");
  app->program_data_dir = fixture_set();
  testing::internal::CaptureStdout();
  EXPECT_EQ(app->load_data_files(), STATUS_ERROR);
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find("Failed to open " + local + "species-views.csv!"),
      std::string::npos);
  fs::remove_all(local);
}

// The tables load in a fixed order and the first that fails stops the load;
// each is stored before it is checked.
struct LoadOrderCase {
  const char *missing;  // the file taken out of the set
  // The table that fails is included, because it is stored before its check. Two files can share a
  // number when one table reads both: region-info.csv and TWA-geog.csv both give 4.
  int stored;           // members set, counted in load order
};

// Takes one file at a time out of a complete set and loads the rest into empty tables. Without
// habitat.csv, for example, the metadata, definitions, parameters and regions are stored, then the
// habitat table that fails, which makes 5.
TEST(DataSetLoad, StopsAtTheFirstTableThatFails) {
  const LoadOrderCase cases[] = {
      {"data-file-info.txt", 1}, {"data-definitions.csv", 2},  {"data-parameters.csv", 3},
      {"region-info.csv", 4},    {"TWA-geog.csv", 4},          {"habitatregion.csv", 5},
      {"habitat.csv", 5},        {"abundance-choices.csv", 6}, {"species-view-definitions.csv", 6},
      {"species-views.csv", 7},
  };
  for (const LoadOrderCase &c : cases) {
    SCOPED_TRACE(c.missing);
    TempDir dir;
    copy_set(dir.dir(), VALID_A);
    fs::remove(dir.file(c.missing));
    DataTables tables;
    testing::internal::CaptureStdout();
    EXPECT_EQ(tables.load_data_set(dir.dir()), STATUS_ERROR);
    std::string out = testing::internal::GetCapturedStdout();
    // The order here must be the load order, because the count below stops at the first null
    // pointer.
    const void *members[] = {tables.data_file_info, tables.data_defs,    tables.data_params,
                             tables.region_info,    tables.habitat_info, tables.abundance_choices,
                             tables.species_views};
    int stored = 0;
    while (stored < 7 && members[stored]) ++stored;
    // Nothing may be set behind the first gap; otherwise the count alone would hide a table loaded
    // out of turn.
    for (int i = stored; i < 7; ++i) EXPECT_EQ(members[i], nullptr) << i;
    EXPECT_EQ(stored, c.stored);
    // Metadata that is missing is silent; a missing table is named, and nothing after it is read.
    bool table = std::string(c.missing) != "data-file-info.txt";
    std::vector<std::string> failures;
    // Collects each complete failure line, so a second table that was tried after the first
    // failure would show up as an extra entry.
    for (auto at = out.find("Failed to open "); at != std::string::npos;
         at = out.find("Failed to open ", at + 1))
      failures.push_back(out.substr(at, out.find('\n', at) + 1 - at));
    EXPECT_EQ(failures,
              table ? std::vector<std::string>{"Failed to open " + dir.dir() + c.missing + "!\n"}
                    : std::vector<std::string>{});
  }
}

// The data set read ahead on a thread of its own prints and shows what
// loading it in place prints and shows, and what it shows is shown on the
// thread that waits for it.
class ThreadPresenter : public RecordingPresenter {
 public:
  // Records the calling thread beside each report, so the two lists have the same length and
  // order.
  void present(const Report &report) override {
    RecordingPresenter::present(report);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::thread::id> threads;
};

struct ReadingCase {
  const char *name;
  const char *local_info;  // null: no local data set
  // The number of reports expected, the same for both ways of loading.
  std::size_t shown;
};

void PrintTo(const ReadingCase &c, std::ostream *out) { *out << c.name; }

// The second set is reported twice, once when its metadata is read as a candidate and once when it
// is loaded.
const ReadingCase READINGS[] = {
    {"clean", nullptr, 0},
    {"errors_to_show", "version=2\ntimestamp=2030\nupdated=later\nsource=survey team\n", 2},
};

class DataSetReadingTest : public MyAppTest, public testing::WithParamInterface<ReadingCase> {};

// Everything one load leaves behind that can be compared. chosen stays empty when no region table
// was loaded.
struct Loaded {
  std::string printed;
  std::vector<std::string> shown;
  std::vector<std::thread::id> threads;
  std::string chosen;
};

// Runs the given load on a new application that starts without a data set, and gathers its output,
// reports and choice. The presenter is created before the application and so outlives it. The
// capture starts after construction, so printed holds only what the load itself wrote.
template <class Load>
Loaded load_fresh(Load load) {
  ThreadPresenter presenter;
  MyApp fresh(Glib::RefPtr<Gio::Application>(), fixture_set(), MyApp::NoDataSet());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  load(fresh);
  Loaded loaded;
  loaded.printed = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  for (const Report &report : presenter.reports) loaded.shown.push_back(report.text);
  loaded.threads = presenter.threads;
  if (fresh.region_info) loaded.chosen = fresh.region_info->data_dir;
  return loaded;
}

// Loads the same set twice, in place and read ahead, and demands identical output and reports from
// both.
TEST_P(DataSetReadingTest, PrintsAndShowsAsLoadingInPlace) {
  const ReadingCase &c = GetParam();
  std::string local = app->get_local_data_dir() + "/data-files/";
  if (c.local_info)
    copy_set(local, c.local_info);
  else
    fs::remove_all(local);
  Loaded in_place = load_fresh([](MyApp &fresh) { fresh.load_program_data(); });
  Loaded ahead = load_fresh([](MyApp &fresh) {
    // Construction starts the reading; wait() finishes it and brings out what it has to print and
    // show.
    DataSetReading reading(fresh);
    reading.wait();
  });
  // Checked against the expected folder first, since two loads that agree could both have picked
  // the wrong one.
  EXPECT_EQ(ahead.chosen, c.local_info ? local : fixture_set());
  EXPECT_EQ(ahead.chosen, in_place.chosen);
  EXPECT_EQ(ahead.printed, in_place.printed);
  EXPECT_EQ(ahead.shown, in_place.shown);
  EXPECT_EQ(ahead.shown.size(), c.shown);
  // The reading happens on another thread, but its reports must be presented on the one that
  // called wait(). In the clean case there are no reports and the loop has nothing to check.
  for (std::thread::id thread : ahead.threads) EXPECT_EQ(thread, std::this_thread::get_id());
  fs::remove_all(local);
}

INSTANTIATE_TEST_SUITE_P(Readings, DataSetReadingTest, testing::ValuesIn(READINGS),
                         [](const testing::TestParamInfo<ReadingCase> &info) {
                           return std::string(info.param.name);
                         });

// A fatal error met while reading ahead must end the process with status 1 and the usual message.
// One case has no files at all, the other a metadata line without an equals sign.
TEST(DataSetReadingDeathTest, UnusableDataSetIsFatalOnTheWaitingThread) {
  struct {
    const char *info;  // null: an empty folder
    const char *message;
  } cases[] = {
      {nullptr, "Failed to read data files; you may need to reinstall the app.  Sorry!"},
      {"version=1\ntimestamp 2024\n", "Data file metadata is corrupted!"},
  };
  for (const auto &c : cases) {
    TempDir program;
    if (c.info) program.write("data-file-info.txt", c.info);
    EXPECT_EXIT(
        {
          MyApp fresh(Glib::RefPtr<Gio::Application>(), program.dir(), MyApp::NoDataSet());
          DataSetReading reading(fresh);
          reading.wait();
        },
        testing::ExitedWithCode(1), std::string("\\*\\*\\* FATAL ERROR: ") + c.message);
  }
}

// Here the metadata class is used alone, so the fatal error comes from its constructor without any
// loading around it.
TEST(DataFileInfoDeathTest, LineWithoutEqualsIsFatal) {
  TempDir dir;
  dir.write("data-file-info.txt", "version=1\ntimestamp 2024\n");
  EXPECT_EXIT(DataFileInfo info(dir.dir()), testing::ExitedWithCode(1),
              "\\*\\*\\* FATAL ERROR: Data file metadata is corrupted!");
}

// A line is split at its first equals sign, so "timestamp=c=d" gives "c=d", and being the later
// line it replaces "a=b ". The space in front of x is kept, and the empty first line does no harm.
TEST(DataFileInfo, ValueKeepsItsEqualsSignsAndNothingIsTrimmed) {
  TempDir dir;
  dir.write("data-file-info.txt", "\nversion=1\r\ntimestamp=a=b \nupdated= x\ntimestamp=c=d\n");
  DataFileInfo info(dir.dir());
  EXPECT_EQ(info.timestamp, "c=d");
  EXPECT_EQ(info.updated, " x");
  EXPECT_TRUE(info.valid);
  // A folder without metadata is not fatal; the object is merely not valid, which lets the choice
  // fall on another set.
  EXPECT_FALSE(DataFileInfo(dir.file("none/")).valid);
}

}  // namespace
