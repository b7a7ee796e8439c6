/*
 * Runs a data update through a real `MyApp`: a local test server offers a copy of the fixture data
 * set, `install` fetches it over HTTP, and the tests then look at the tables in memory, the files
 * on disk and the recorded reports. What one test installs is still there for the next, so the
 * timestamps served rise through the file. Otherwise a set could be refused for not being newer
 * instead of for the fault a test puts in it.
 */
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/recorded-reports.h"
#include "../support/survey-server.h"
#include "core/app/my-app.h"
#include "core/base/status.h"
#include "core/data/data-file-info.h"
#include "core/data/region-info.h"
#include "core/app/app-data-loader.h"

namespace {

// Built before main runs, from an environment variable that must be set: a std::string cannot be
// made from a null pointer. The closing slash lets file names be appended directly.
const std::string FIXTURE = std::string(std::getenv("MAROLA_FIXTURES")) + "/window-data-set/";

// A copy of the fixture data set with another timestamp; `without` is left out.
std::string served_copy(const std::string &timestamp, const std::string &without = "") {
  std::string dir = make_test_dir("served") + "/data-files";
  g_mkdir(dir.c_str(), 0755);
  GDir *fixture = g_dir_open(FIXTURE.c_str(), 0, nullptr);
  while (const char *name = g_dir_read_name(fixture))
    if (name != without) write_test_file(dir + "/" + name, read_test_file(FIXTURE + name));
  g_dir_close(fixture);
  // Has to follow the copy loop, which brings the fixture's own data-file-info.txt along and would
  // overwrite this one.
  write_test_file(dir + "/data-file-info.txt",
                  "version=1\ntimestamp=" + timestamp + "\nupdated=the day " + timestamp + "\n");
  return dir;
}

int install(MyApp &app, SurveyServer &server) {
  HttpClient client(false, 10);
  return install_data_update(app, client,
                             server.url("/offline-data-entry/current-offline-data.tar.bz2"));
}

TEST(AppDataUpdate, NewSetIsUsedNowAndAtTheNextStart) {
  MyApp app(Glib::RefPtr<Gio::Application>(), FIXTURE);
  // The old pointers are kept to show that an update puts new tables beside the old ones instead
  // of changing or freeing them.
  DataFileInfo *old_info = app.data_file_info;
  RegionInfo *old_regions = app.region_info;
  SurveyServer server({"--data-dir", served_copy("2031-06-01 00:00:00")});
  RecordedReports recorded;

  EXPECT_EQ(STATUS_DATA_RELOADED, install(app, server));

  EXPECT_TRUE(recorded.reports.empty());
  EXPECT_EQ("2031-06-01 00:00:00", app.data_file_info->timestamp);
  EXPECT_EQ("the day 2031-06-01 00:00:00", app.data_file_info->updated);
  // Windows built before still read the previous tables.
  EXPECT_NE(old_regions, app.region_info);
  EXPECT_EQ("2030-01-01 00:00:00", old_info->timestamp);
  // A second `MyApp` on the same fixture stands for the next start; it has to prefer the installed
  // set to the older fixture.
  MyApp next_run(Glib::RefPtr<Gio::Application>(), FIXTURE);
  EXPECT_EQ("2031-06-01 00:00:00", next_run.data_file_info->timestamp);
}

TEST(AppDataUpdate, SetThatDoesNotLoadLeavesEverythingAsItWas) {
  MyApp app(Glib::RefPtr<Gio::Application>(), FIXTURE);
  // Newer than the set the first test installed: only a newer set goes in.
  SurveyServer good({"--data-dir", served_copy("2031-07-01 00:00:00")});
  ASSERT_EQ(STATUS_DATA_RELOADED, install(app, good));
  // A copy of the table pointers; comparing them after the failed update shows whether any of
  // these tables was swapped.
  DataTables before = app;
  std::string local = app.get_local_data_dir() + "/data-files/";
  SurveyServer bad({"--data-dir", served_copy("2032-01-01 00:00:00", "region-info.csv")});
  RecordedReports recorded;

  EXPECT_EQ(STATUS_ERROR, install(app, bad));

  // The loader's own first message is in the details, for a support e-mail;
  // it is not shown as a report of its own.
  ASSERT_EQ(1u, recorded.reports.size());
  const std::string &text = recorded.reports.back().text;
  EXPECT_EQ(0u, text.rfind("Failed to install data update! (", 0));
  EXPECT_NE(std::string::npos, text.find("could not be read; they were not installed.\n")) << text;
  EXPECT_NE(std::string::npos, text.find("region-info.csv")) << text;
  EXPECT_EQ(before.data_file_info, app.data_file_info);
  EXPECT_EQ(before.region_info, app.region_info);
  EXPECT_EQ(before.species_views, app.species_views);
  EXPECT_EQ("2031-07-01 00:00:00", DataFileInfo(local).timestamp);
  EXPECT_TRUE(g_file_test((local + "region-info.csv").c_str(), G_FILE_TEST_EXISTS));
}

TEST(AppDataUpdate, RefusalQuotesTheLoadersMessage) {
  MyApp app(Glib::RefPtr<Gio::Application>(), FIXTURE);
  std::string served = served_copy("2033-01-01 00:00:00");
  // The added row has too few columns while the rest of the table stays good, so the loader's
  // message names the file and a line in it.
  write_test_file(served + "/region-info.csv",
                  read_test_file(served + "/region-info.csv") + "one column only\n");
  SurveyServer bad({"--data-dir", served});
  RecordedReports recorded;

  EXPECT_EQ(STATUS_ERROR, install(app, bad));

  ASSERT_EQ(1u, recorded.reports.size());
  const std::string &text = recorded.reports[0].text;
  EXPECT_NE(std::string::npos,
            text.find("could not be read; they were not installed.\nData file error: "))
      << text;
  EXPECT_NE(std::string::npos, text.find("region-info.csv line ")) << text;
}

}  // namespace
