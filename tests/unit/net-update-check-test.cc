/*
 * Runs the update check against a local scripted server and compares its result, dialogs, error
 * reports and HTTP requests with expectations. Each test starts a SurveyServer with command-line
 * style options, passes its version address to run_update_check with a ScriptedHost in place of
 * the user, then reads what the host, RecordedReports and the server collected. A table of cases
 * covers the decisions, and two further tests cover the exact dialog wording and servers that give
 * no usable answer.
 */
#include <gtest/gtest.h>

#include "../support/recorded-reports.h"
#include "../support/survey-server.h"
#include "core/base/status.h"
#include "core/net/update-check.h"

namespace {

// The installed side of each comparison. The first value and the date text appear in the dialog
// wording, while the middle one is also fed back to the server as its default data version, so the
// data counts as current unless a case overrides it.
const LocalVersions OURS = {"1.1203.1006", "20190103", "January 3, 2019"};

// Answers the check's dialogs as scripted and keeps what it was shown.
struct ScriptedHost : UpdateHost {
  bool accept_program = true;
  bool accept_data = false;
  // Comes back as the result of the whole check once an offer is accepted, as NewDataAccepted
  // expects.
  int install_status = STATUS_DATA_RELOADED;

  std::vector<std::string> program_notices, data_offers, installs;
  int up_to_date = 0;

  // The markup is stored before the scripted answer is returned, so a declined dialog is counted
  // just like an accepted one.
  bool announce_program(const std::string &markup) override {
    program_notices.push_back(markup);
    return accept_program;
  }
  bool offer_data(const std::string &markup) override {
    data_offers.push_back(markup);
    return accept_data;
  }
  // Only notes the address and downloads nothing, so the archive address need not lead anywhere.
  int install_data(HttpClient &, const std::string &archive_url) override {
    installs.push_back(archive_url);
    return install_status;
  }
  void report_up_to_date() override { ++up_to_date; }
};

// Extra options go last because a case may repeat a flag that is already in the defaults. With
// "--data-version" given as 20190103 and then 20200301, the cases rely on the later value winning.
std::vector<std::string> server_options(const std::vector<std::string> &extra) {
  std::vector<std::string> options = {"--data-version", OURS.data_timestamp, "--data-updated",
                                      "March 1, 2020", "--data-url",
                                      "http://127.0.0.1:1/data & more.tar.bz2"};
  options.insert(options.end(), extra.begin(), extra.end());
  return options;
}

// Rows fill these fields by position, so a new field or a changed order affects every row. In
// LowerProgramAccepted the tail 1, 0, 0, 0, "", 2 reads as one notice, no offer, no install, no
// up-to-date message, no error report and two requests.
struct CheckCase {
  const char *name;
  std::vector<std::string> server;
  bool accept_program, accept_data;
  int result;
  size_t notices, offers, installs;
  int up_to_date;
  const char *error;  // expected report text, or "" for none
  size_t requests;
};

class UpdateCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(UpdateCheck, AsksBothQueriesAndOffersWhatDiffers) {
  const CheckCase &c = GetParam();
  SurveyServer server(server_options(c.server));
  ScriptedHost host;
  host.accept_program = c.accept_program;
  host.accept_data = c.accept_data;
  RecordedReports recorded;
  HttpClient client(false);

  EXPECT_EQ(c.result, run_update_check(client, server.version_url(), OURS, host));

  EXPECT_EQ(c.notices, host.program_notices.size());
  EXPECT_EQ(c.offers, host.data_offers.size());
  EXPECT_EQ(c.installs, host.installs.size());
  EXPECT_EQ(c.up_to_date, host.up_to_date);
  // An empty string has the terminator as its first character, which selects the branch that
  // expects no report at all.
  if (*c.error) {
    ASSERT_EQ(1u, recorded.reports.size());
    EXPECT_EQ("Can't reach MAROLA server", recorded.reports[0].title);
    EXPECT_EQ(c.error, recorded.reports[0].text);
  } else {
    EXPECT_TRUE(recorded.reports.empty());
  }
  auto requests = server.requests();
  // Has to stop the test on a mismatch: the loop below indexes words, which holds two entries, by
  // request number.
  ASSERT_EQ(c.requests, requests.size());
  // In the order the queries must arrive: program first, then data files. A failed program query
  // ends the check after one request.
  const char *words[] = {"get-version=windows", "get-version=data-files"};
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ("GET", requests[i]["method"]);
    EXPECT_EQ("/offline-data-entry/", requests[i]["path"]);
    EXPECT_EQ(words[i], requests[i]["query"]);
    EXPECT_EQ(0, requests[i]["body_length"]);
  }
}

// The text tells which query failed: the first for the program query, the second for the data
// query after the program query succeeded.
const char *const FAILED = "Failed to contact MAROLA server";
const char *const INCONSISTENT = "Failed to consistently contact MAROLA server";

// A program version is compared for difference, a data version for being newer: 1.0 against
// 1.1203.1006 brings a notice, but 20180101 against 20190103 brings no offer and counts as up to
// date. Closing the notice or declining the offer gives STATUS_CANCELLED, and both queries are
// still made.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheck,
    testing::Values(
        CheckCase{"BothEqual", {}, true, false, STATUS_OK, 0, 0, 0, 1, "", 2},
        // Any difference counts, a lower version too.
        CheckCase{"LowerProgramAccepted", {"--app-version", "1.0"}, true, false, STATUS_OK, 1, 0,
                  0, 0, "", 2},
        CheckCase{"NewerProgramClosed", {"--app-version", "2.0"}, false, false, STATUS_CANCELLED,
                  1, 0, 0, 0, "", 2},
        CheckCase{"NewDataDeclined", {"--data-version", "20200301"}, true, false,
                  STATUS_CANCELLED, 0, 1, 0, 0, "", 2},
        CheckCase{"NewDataAccepted", {"--data-version", "20200301"}, true, true,
                  STATUS_DATA_RELOADED, 0, 1, 1, 0, "", 2},
        // An older set would be installed and then not used: it is not offered.
        CheckCase{"OlderDataNotOffered", {"--data-version", "20180101"}, true, true, STATUS_OK, 0,
                  0, 0, 1, "", 2},
        CheckCase{"ShorterOlderDataNotOffered", {"--data-version", "2019"}, true, true, STATUS_OK,
                  0, 0, 0, 1, "", 2},
        CheckCase{"ProgramQueryRefused", {"--version-status", "500"}, true, false, STATUS_ERROR,
                  0, 0, 0, 0, FAILED, 1},
        CheckCase{"ProgramVersionMissing", {"--omit-header", "X-Current-App-Version-Is"}, true,
                  false, STATUS_ERROR, 0, 0, 0, 0, FAILED, 1},
        CheckCase{"ProgramAddressMissing", {"--omit-header", "X-Download-App-From"}, true, false,
                  STATUS_ERROR, 0, 0, 0, 0, FAILED, 1},
        CheckCase{"DataDateMissing", {"--omit-header", "X-Data-Last-Updated-Is"}, true, false,
                  STATUS_ERROR, 0, 0, 0, 0, INCONSISTENT, 2},
        CheckCase{"DataVersionMissing", {"--omit-header", "X-Current-Data-Version-Is"}, true,
                  false, STATUS_ERROR, 0, 0, 0, 0, INCONSISTENT, 2},
        CheckCase{"DataAddressMissing", {"--omit-header", "X-Download-Data-Files-From"}, true,
                  false, STATUS_ERROR, 0, 0, 0, 0, INCONSISTENT, 2},
        CheckCase{"DataQueryRefused", {"--data-status", "404"}, true, false, STATUS_ERROR, 0, 0, 0,
                  0, INCONSISTENT, 2},
        // The program notice is no reason to skip the data error.
        CheckCase{"NewProgramThenDataFailure",
                  {"--app-version", "2.0", "--data-status", "503"}, true, false, STATUS_ERROR, 1,
                  0, 0, 0, INCONSISTENT, 2}),
    [](const testing::TestParamInfo<CheckCase> &info) { return info.param.name; });

// One run yields both dialogs, since the host accepts the program notice by default and 20200301
// is later than 20190103. Server text must be escaped in the markup, so <beta> becomes
// &lt;beta&gt; and & becomes &amp; in both the link target and its visible text.
TEST(UpdateCheckTexts, ShowTheServersWordsAsWritten) {
  SurveyServer server(server_options(
      {"--app-version", "1.2 <beta>", "--app-url", "https://example.org/get?os=win&v=2",
       "--data-version", "20200301"}));
  ScriptedHost host;
  host.accept_data = true;
  RecordedReports recorded;
  HttpClient client(false);

  run_update_check(client, server.version_url(), OURS, host);

  ASSERT_EQ(1u, host.program_notices.size());
  EXPECT_EQ(
      "You are running version 1.1203.1006 of this program, but version 1.2 &lt;beta&gt;\nis now "
      "available at <a href=\"https://example.org/get?os=win&amp;v=2\">"
      "https://example.org/get?os=win&amp;v=2</a>",
      host.program_notices[0]);
  ASSERT_EQ(1u, host.data_offers.size());
  EXPECT_EQ(
      "You are using data files from January 3, 2019, but data files updated March 1, 2020 are "
      "now available for download.\nDownload them now and restart the program?\nClick Yes to "
      "download the new data files,\nor click Cancel to do nothing at this time.",
      host.data_offers[0]);
  // The archive address is used unchanged.
  ASSERT_EQ(1u, host.installs.size());
  EXPECT_EQ("http://127.0.0.1:1/data & more.tar.bz2", host.installs[0]);
}

TEST(UpdateCheckFailure, NoServerAndSilentServer) {
  int port;
  {
    // The inner scope destroys this server before the check runs, leaving a port number that was
    // just in use but no longer has this server behind it.
    SurveyServer gone;
    port = gone.port();
  }
  SurveyServer silent({"--hang"});
  // All three entries must be std::string, because a braced list in a range-for needs a single
  // element type; hence the explicit conversion of the last one.
  for (const std::string &url :
       {"http://127.0.0.1:" + std::to_string(port) + "/offline-data-entry/?get-version=",
        silent.version_url(), std::string("not an address")}) {
    ScriptedHost host;
    RecordedReports recorded;
    HttpClient client(false, 1);
    EXPECT_EQ(STATUS_ERROR, run_update_check(client, url, OURS, host)) << url;
    // A failure here ends the test and leaves later addresses untried, so the address is added to
    // the message.
    ASSERT_EQ(1u, recorded.reports.size()) << url;
    EXPECT_EQ(FAILED, recorded.reports[0].text);
    EXPECT_EQ(0, host.up_to_date);
  }
}

}  // namespace
