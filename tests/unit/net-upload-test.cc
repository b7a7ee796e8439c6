/*
 * Sends surveys to a local SurveyServer and checks the request that arrives, the result the caller
 * gets and the report the user is shown. Server options choose the answer, so refusals, missing
 * headers and silence can be brought about at will. send_survey_file returns an UploadResult,
 * while post_survey_file returns a status and leaves a failure for RecordedReports, which is
 * created before the call it watches. upload_each works through a host that uploads, takes refused
 * files back and answers whether to go on. Texts, titles and the time out setting are checked from
 * fixed input, without a server.
 */
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../support/recorded-reports.h"
#include "../support/survey-server.h"
#include "core/base/status.h"
#include "core/net/upload.h"

namespace {

// Bytes a careless client would change: CRLF, non-ASCII, a NUL-free binary-ish
// tail and no final newline.
const std::string SURVEY_BYTES =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<survey>\n  <last_name>M\xc3\xbcller "
    "&amp; S\xc3\xb8n</last_name>\r\n</survey>\n\t \x01\x7f";

// Returns the full path, which is what the upload functions take; the server is expected to see
// only the part after the last slash. The default contents make each caller send the awkward bytes
// above.
std::string write_survey(const std::string &dir, const std::string &name,
                         const std::string &contents = SURVEY_BYTES) {
  std::string path = dir + "/" + name;
  write_test_file(path, contents);
  return path;
}

TEST(UploadRequest, HasExactlyTheFormTheServerExpects) {
  SurveyServer server;
  std::string dir = make_test_dir("ready");
  std::string path = write_survey(dir, "12-Fish-2018-07-04.MAROLA-Survey");
  HttpClient client(false);

  UploadResult result = send_survey_file(client, server.upload_url(), path);

  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(201, result.http_status);
  auto requests = server.requests();
  // An ASSERT, since the next lines read requests[0]: with no request the test has to stop here. A
  // second request, such as a silent retry, fails it too.
  ASSERT_EQ(1u, requests.size());
  const auto &request = requests[0];
  EXPECT_EQ("POST", request["method"]);
  EXPECT_EQ("/dataentry/upload-survey.php", request["path"]);
  // rfind with position 0 is a test for a prefix: it gives 0 when the header starts with this text
  // and npos otherwise. The header cannot be compared whole, because a multipart type goes on with
  // a boundary.
  EXPECT_EQ(0u, std::string(request["headers"]["content-type"]).rfind("multipart/form-data", 0));
  ASSERT_EQ(1u, request["parts"].size());
  const auto &part = request["parts"][0];
  EXPECT_EQ("survey-file", part["name"]);
  EXPECT_EQ("12-Fish-2018-07-04.MAROLA-Survey", part["filename"]);
  EXPECT_EQ("application/xml", part["content_type"]);
  // The recorded part is base64, so control characters and line ends come through the record
  // unharmed. A CRLF turned into LF or an added final newline would fail here; the next check asks
  // the same of the file the server stored.
  EXPECT_EQ(SURVEY_BYTES, base64_decode(part["data_b64"]));
  EXPECT_EQ(SURVEY_BYTES, read_test_file(server.store_dir() + "/12-Fish-2018-07-04.MAROLA-Survey"));
}

// One way for the server to answer and what must come of it. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits and underscores. The text is the report
// as shown, with markup characters already escaped.
struct AnswerCase {
  const char *name;
  std::vector<std::string> server_options;
  int http_status;
  const char *text;
};

class UploadAnswer : public testing::TestWithParam<AnswerCase> {};

// Sends the same survey twice. post_survey_file yields the status and the report but not the HTTP
// status, so a second upload through send_survey_file fetches that. The reports are counted before
// the second upload, so it has no part in the count.
TEST_P(UploadAnswer, IsJudgedAndReported) {
  const AnswerCase &c = GetParam();
  SurveyServer server(c.server_options);
  std::string path = write_survey(make_test_dir("ready"), "a.MAROLA-Survey");
  RecordedReports recorded;

  int status = post_survey_file(server.upload_url(), path);

  EXPECT_EQ(STATUS_ERROR, status);
  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_EQ("Upload Failed!", recorded.reports[0].title);
  EXPECT_EQ(c.text, recorded.reports[0].text);
  HttpClient client(false);
  EXPECT_EQ(c.http_status, send_survey_file(client, server.upload_url(), path).http_status);
}

// An accepted upload needs both status 201 and the success header; the first two cases each take
// one of them away. With another status the text comes from the server's error header, and is
// Unknown when there is none, as for the plain 404.
INSTANTIATE_TEST_SUITE_P(
    Failures, UploadAnswer,
    testing::Values(
        // The success header does not make up for the wrong status.
        AnswerCase{"OkInsteadOfCreated",
                   {"--upload-status", "200"},
                   200,
                   "Failed to upload file: Unknown (error header missing)"},
        AnswerCase{"CreatedWithoutSuccessHeader",
                   {"--no-success-header"},
                   201,
                   "Confusion: response is 201 but success header is missing!?"},
        // The server's reason is shown as written, markup characters included.
        AnswerCase{"ServerReason",
                   {"--upload-status", "500", "--upload-error", "Member <12> & survey unknown"},
                   500,
                   "Failed to upload file: Member &lt;12&gt; &amp; survey unknown"},
        AnswerCase{"NotFound",
                   {"--upload-status", "404"},
                   404,
                   "Failed to upload file: Unknown (error header missing)"}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return info.param.name; });

// A cancel is told apart by whether the survey had gone out.
TEST(UploadFailure, ACancelSaysWhetherTheServerMayHaveTheSurvey) {
  // The response is filled in by hand, so that both moments of a cancel can be judged without a
  // server or any timing. The status 1 lies below the HTTP range, which starts at 100.
  HttpResponse cancelled;
  cancelled.status = 1;
  cancelled.failure = CANCELLED_REASON;
  UploadResult before = judge_upload_response(cancelled);
  EXPECT_TRUE(before.cancelled);
  EXPECT_FALSE(before.maybe_received);
  EXPECT_EQ("Failed to upload file: cancelled", before.failure_text);
  // Only this flag changes. Status and reason stay the same, yet the user must now be told that
  // the survey may have arrived, under a title of its own.
  cancelled.request_sent = true;
  UploadResult after = judge_upload_response(cancelled);
  EXPECT_TRUE(after.cancelled);
  EXPECT_TRUE(after.maybe_received);
  EXPECT_EQ("Upload Cancelled", after.failure_title);
  EXPECT_EQ(MAYBE_RECEIVED_TEXT, after.failure_text);
  // Another failure after the survey went out is no cancel.
  cancelled.failure = "the connection to the server broke off";
  // The status is still 1 and request_sent still true, so the reason text alone decides what
  // counts as a cancel.
  EXPECT_FALSE(judge_upload_response(cancelled).cancelled);
}

TEST(UploadFailure, NoServerIsATransportFailure) {
  int port;
  {
    // Started only to learn a port number. The server goes at the end of this block, and the
    // upload below is then aimed at a port where it no longer listens.
    SurveyServer gone;
    port = gone.port();
  }
  std::string path = write_survey(make_test_dir("ready"), "a.MAROLA-Survey");
  HttpClient client(false);
  UploadResult result = send_survey_file(
      client, "http://127.0.0.1:" + std::to_string(port) + "/dataentry/upload-survey.php", path);
  EXPECT_FALSE(result.accepted);
  // HTTP statuses start at 100, so a smaller number tells the caller that no server answered.
  EXPECT_LT(result.http_status, 100);
  EXPECT_EQ("Failed to upload file: cannot connect to the server", result.failure_text);
}

TEST(UploadFailure, UnreadableFileIsReportedAndNothingSent) {
  SurveyServer server;
  RecordedReports recorded;
  std::string dir = make_test_dir("ready");
  // The file is not created, which is what makes it unreadable. The & in its name shows whether
  // the report escapes the path.
  std::string path = dir + "/gone & lost.MAROLA-Survey";

  EXPECT_EQ(STATUS_ERROR, post_survey_file(server.upload_url(), path));

  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_EQ("Error occurred", recorded.reports[0].title);
  // Only the file name is written here in escaped form. The folder is inserted as it is, so the
  // expected text holds as long as the test folder's path has no markup characters.
  EXPECT_EQ("Failed to read survey file " + dir + "/gone &amp; lost.MAROLA-Survey",
            recorded.reports[0].text);
  EXPECT_TRUE(server.requests().empty());
}

TEST(UploadFailure, SilentServerHitsTheTimeOut) {
  SurveyServer server({"--hang"});
  std::string path = write_survey(make_test_dir("ready"), "a.MAROLA-Survey");
  // The second argument gives this client a time out of its own, so the test does not sit through
  // the default. With no answer coming, that time out is what ends the request.
  HttpClient client(false, 1);
  UploadResult result = send_survey_file(client, server.upload_url(), path);
  EXPECT_FALSE(result.accepted);
  EXPECT_LT(result.http_status, 100);
}

TEST(UploadFailure, TimeOutComesFromTheEnvironment) {
  struct Case {
    const char *value;
    unsigned expected;
  };
  // 5 is taken as given. Zero, a word and an empty value each fall back to the default, so a bad
  // setting cannot leave requests with no time at all.
  for (const Case &c : {Case{"5", 5}, Case{"0", HTTP_TIMEOUT_SECONDS},
                        Case{"soon", HTTP_TIMEOUT_SECONDS}, Case{"", HTTP_TIMEOUT_SECONDS}}) {
    g_setenv("MAROLA_HTTP_TIMEOUT", c.value, TRUE);
    EXPECT_EQ(c.expected, http_timeout_seconds()) << c.value;
  }
  // Covers the case of no variable, and keeps the last value from reaching later tests, since the
  // environment belongs to the whole process.
  g_unsetenv("MAROLA_HTTP_TIMEOUT");
  EXPECT_EQ(HTTP_TIMEOUT_SECONDS, http_timeout_seconds());
}

TEST(UploadReport, TextsAndTitlesFollowTheCounts) {
  const std::string page = "https://marola.example.org/dataentry/?a=1&b=2";
  const std::string step =
      "Step 1 of 2 completed. <b>You are not done yet!</b> To transmit your surveys to MAROLA, "
      "logon to the MAROLA Online Data Entry page (<a "
      "href=\"https://marola.example.org/dataentry/?a=1&amp;b=2\">marola.example.org/dataentry/"
      "?a=1&amp;b=2</a>) to error check and submit your survey(s).";
  struct Case {
    UploadTally tally;
    std::string text;
    const char *title;
  };
  // A tally is written as uploaded, then failed: {2, 1} is two uploaded and one failed. The
  // failures come first in the text, a count of one is spelled out, and the step text follows only
  // if something was uploaded. {0, 0} gives an empty text but still the title of a failure.
  const Case cases[] = {
      {{0, 0}, "", "Upload Failed"},
      {{0, 1}, "Failed to upload one survey.\n", "Upload Failed"},
      {{0, 3}, "Failed to upload 3 surveys.\n", "Upload Failed"},
      {{1, 0}, "Successfully uploaded one survey.\n" + step, "Upload Successful"},
      {{2, 1},
       "Failed to upload one survey.\nSuccessfully uploaded 2 surveys.\n" + step,
       "Upload Partially Successful"},
      {{1, 2},
       "Failed to upload 2 surveys.\nSuccessfully uploaded one survey.\n" + step,
       "Upload Partially Successful"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.text, upload_tally_text(c.tally, page))
        << c.tally.uploaded << "/" << c.tally.failed;
    EXPECT_EQ(c.title, upload_tally_title(c.tally)) << c.tally.uploaded << "/" << c.tally.failed;
  }
  EXPECT_EQ("Survey uploaded successfully.\n" + step, upload_success_text(page));
}

TEST(UploadReport, QuestionsNameTheirChoices) {
  // With true the question offers No for the open survey alone. With false, in the next check,
  // that choice is gone and the "or" moves up to the line before Cancel.
  EXPECT_EQ(
      "The following surveys are ready to be uploaded:\n\nA\nB (current survey)\n\nUpload all of "
      "these now?\nClick Yes to upload all of them now,\nClick No to upload only the currently "
      "open survey, or\nClick Cancel to not upload anything yet.",
      upload_all_question_text("A\nB (current survey)\n", true));
  EXPECT_EQ(
      "The following surveys are ready to be uploaded:\n\nA\n\nUpload all of these now?\nClick "
      "Yes to upload all of them now, or\nClick Cancel to not upload anything yet.",
      upload_all_question_text("A\n", false));
  EXPECT_EQ(
      "Continue uploading remaining surveys?\n\nFish &amp; Chips &lt;1&gt;\n\nClick Yes to contine "
      "uploading, or\nClick No to stop uploading.",
      continue_upload_question_text("Fish & Chips <1>\n"));
}

// A window stand-in that moves real files between two folders.
class FolderHost : public UploadHost {
 public:
  FolderHost(const std::string &upload_url, bool go_on) : upload_url_(upload_url), go_on_(go_on) {
    ready = make_test_dir("ready");
    in_progress = make_test_dir("in-progress");
  }
  // Uses the real upload, so a refusal both counts in the tally and leaves a report.
  int upload(const std::string &path) override { return post_survey_file(upload_url_, path); }
  // Keeps the file's name and changes its folder, after which ready_surveys no longer finds it.
  // For a path without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the
  // name.
  void return_to_in_progress(const std::string &path) override {
    std::string name = path.substr(path.rfind('/') + 1);
    g_rename(path.c_str(), (in_progress + "/" + name).c_str());
  }
  // Reads the folder afresh at each call, so files moved since the last call are left out. GDir
  // promises no order, hence the sort: the tests compare whole lists.
  std::vector<std::string> ready_surveys() override {
    std::vector<std::string> paths;
    GDir *dir = g_dir_open(ready.c_str(), 0, nullptr);
    while (const char *name = g_dir_read_name(dir)) paths.push_back(ready + "/" + name);
    g_dir_close(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  bool continue_with(const std::vector<std::string> &still_ready) override {
    asked.push_back(still_ready);
    return go_on_;
  }

  std::string ready, in_progress;
  // One entry for each time the question was put, holding the surveys it listed.
  std::vector<std::vector<std::string>> asked;

 private:
  std::string upload_url_;
  bool go_on_;
};

class UploadEach : public testing::TestWithParam<bool> {};

// a is accepted and stays in the ready folder; b is refused, goes back to in-progress and brings
// up the question. On yes c is uploaded too, giving 2 uploaded and 1 failed; on no the run ends
// with 1 and 1. The question comes once, as c succeeds.
TEST_P(UploadEach, SecondOfThreeFailing) {
  bool go_on = GetParam();
  SurveyServer server({"--fail-upload", "b.MAROLA-Survey"});
  FolderHost host(server.upload_url(), go_on);
  std::vector<std::string> paths;
  for (const char *name : {"a.MAROLA-Survey", "b.MAROLA-Survey", "c.MAROLA-Survey"})
    paths.push_back(write_survey(host.ready, name));
  RecordedReports recorded;

  UploadTally tally = upload_each(paths, host);

  EXPECT_EQ(go_on ? 2 : 1, tally.uploaded);
  EXPECT_EQ(1, tally.failed);
  ASSERT_EQ(1u, host.asked.size());
  // The question lists what is still ready: the failed one has gone back.
  EXPECT_EQ(
      (std::vector<std::string>{host.ready + "/a.MAROLA-Survey", host.ready + "/c.MAROLA-Survey"}),
      host.asked[0]);
  EXPECT_TRUE(g_file_test((host.in_progress + "/b.MAROLA-Survey").c_str(), G_FILE_TEST_EXISTS));
  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_EQ("Failed to upload file: Refused b.MAROLA-Survey", recorded.reports[0].text);
  std::vector<std::string> sent;
  // Names in the order the server got them. The refused b is among them, because it was sent; c is
  // there only after a yes.
  for (const auto &request : server.requests()) sent.push_back(request["parts"][0]["filename"]);
  std::vector<std::string> expected = {"a.MAROLA-Survey", "b.MAROLA-Survey"};
  if (go_on) expected.push_back("c.MAROLA-Survey");
  EXPECT_EQ(expected, sent);
}

INSTANTIATE_TEST_SUITE_P(Answers, UploadEach, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? "GoOn" : "Stop";
                         });

TEST(UploadEachAlone, FailureWithNothingLeftAsksNothing) {
  SurveyServer server({"--upload-status", "503"});
  // The host would say yes, so the missing question comes from the empty ready folder and not from
  // its answer. The only survey has gone back by then.
  FolderHost host(server.upload_url(), true);
  RecordedReports recorded;
  UploadTally tally = upload_each({write_survey(host.ready, "only.MAROLA-Survey")}, host);
  EXPECT_EQ(0, tally.uploaded);
  EXPECT_EQ(1, tally.failed);
  EXPECT_TRUE(host.asked.empty());
}

}  // namespace

namespace {

TEST(HttpClientBusy, EveryRequestIsMarkedBusyWhileItBlocks) {
  SurveyServer server;
  HttpClient client(false);
  std::vector<bool> calls;
  // Notes each change of the busy flag. The expected pairs show that it is cleared after the first
  // request before the second one sets it again.
  client.set_busy_hook([&calls](bool busy) { calls.push_back(busy); });
  client.get(server.version_url() + "windows");
  client.post_file(server.upload_url(), "survey-file", "a.MAROLA-Survey", "application/xml", "x");
  EXPECT_EQ((std::vector<bool>{true, false, true, false}), calls);
}

}  // namespace
