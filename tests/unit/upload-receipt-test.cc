// The upload receipt log: its lines, appending, reading back, and the
// receipts of real uploads to the stand-in server.
#include "core/net/upload-receipt.h"

#include <glib/gstdio.h>
#include <glibmm/ustring.h>
#include <gtest/gtest.h>

#include "../support/survey-server.h"
#include "core/net/upload.h"
#include "core/survey/csv-table.h"

namespace {

UploadResult accepted_result() {
  UploadResult result;
  result.accepted = true;
  result.http_status = 201;
  result.headers = {{"Server", "stand-in"}, {"x-survey-upload-successful", "1"}};
  return result;
}

UploadResult refused_result() {
  UploadResult result;
  result.http_status = 500;
  result.headers = {{"X-Survey-Upload-Error", "=cmd|' /C calc'!A0"}};
  result.failure_title = UPLOAD_FAILED_TITLE;
  result.failure_text = "Failed to upload file: =cmd|' /C calc'!A0";
  return result;
}

struct LineCase {
  const char *name;
  std::string url;
  UploadResult result;
  const char *line;
};

class ReceiptLine : public testing::TestWithParam<LineCase> {};

TEST_P(ReceiptLine, HoldsTheUploadInOneCsvLine) {
  const UploadReceipt receipt =
      make_upload_receipt("2026-12-18T21:04:05+01:00", "/s/Ready To Upload/12-AB.MAROLA-Survey",
                          GetParam().url, GetParam().result);
  EXPECT_EQ(upload_receipt_line(receipt), GetParam().line);
}

UploadResult hostile_headers() {
  UploadResult result = refused_result();
  // A title change, a cleared screen, an 8-bit CSI, DEL, a right-to-left
  // override and a byte that is not UTF-8; the tab stays.
  result.headers = {{"X-Survey-Upload-Error",
                     "a\x1b]0;owned\x07"
                     "b\x1b[2Jc\xc2\x9b"
                     "1m\x7f"
                     "d\xe2\x80\xae"
                     "e\xff\tf"}};
  result.failure_text = "Failed to upload file: \x1b[31mred\xe2\x81\xa6";
  return result;
}

UploadResult cancelled_after_sending() {
  UploadResult result;
  result.http_status = 1;
  result.cancelled = true;
  result.maybe_received = true;
  result.failure_text = MAYBE_RECEIVED_TEXT;
  return result;
}

UploadResult transport_failure() {
  UploadResult result;
  result.http_status = 7;
  result.failure_title = UPLOAD_FAILED_TITLE;
  result.failure_text = "Failed to upload file: Unknown (error header missing)\nsecond line";
  return result;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReceiptLine,
    testing::Values(
        LineCase{"accepted", "http://127.0.0.1:8080/dataentry/upload-survey.php", accepted_result(),
                 "2026-12-18T21:04:05+01:00,12-AB.MAROLA-Survey,"
                 "http://127.0.0.1:8080/dataentry/upload-survey.php,uploaded,201,1,,\r\n"},
        // The server's own text cannot become a formula in a spreadsheet.
        LineCase{"refused", "https://example.org/up.php", refused_result(),
                 "2026-12-18T21:04:05+01:00,12-AB.MAROLA-Survey,https://example.org/up.php,"
                 "failed,500,,'=cmd|' /C calc'!A0,Failed to upload file: =cmd|' /C calc'!A0\r\n"},
        // A user and password in the address stay out of the log; a line
        // break in a message becomes a blank.
        LineCase{"no_answer", "https://me:secret@example.org:81/up.php?a=b@c", transport_failure(),
                 "2026-12-18T21:04:05+01:00,12-AB.MAROLA-Survey,"
                 "https://example.org:81/up.php?a=b@c,failed,7,,,"
                 "Failed to upload file: Unknown (error header missing) second line\r\n"},
        // Nothing a server sends can steer the terminal that shows the log.
        LineCase{"controls", "http://h/u", hostile_headers(),
                 "2026-12-18T21:04:05+01:00,12-AB.MAROLA-Survey,http://h/u,failed,500,,"
                 "a\uFFFD]0;owned\uFFFDb\uFFFD[2Jc\uFFFD1m\uFFFDd\uFFFDe\uFFFD\tf,"
                 "Failed to upload file: \uFFFD[31mred\uFFFD\r\n"},
        // A cancel after the survey went out is told apart from a failure.
        LineCase{"maybe_received", "http://h/u", cancelled_after_sending(),
                 "2026-12-18T21:04:05+01:00,12-AB.MAROLA-Survey,http://h/u,"
                 "server may have received it,1,,,Upload cancelled after the survey was sent: "
                 "the server may have received it. The survey stays in Ready To Upload.\r\n"}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// "2026-12-18T21:04:05+01:00": digits where the shape has 0, a sign at +.
bool has_receipt_time_shape(const std::string &time) {
  const std::string shape = "0000-00-00T00:00:00+00:00";
  if (time.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = time[i];
    if (shape[i] == '0'   ? !(c >= '0' && c <= '9')
        : shape[i] == '+' ? c != '+' && c != '-'
                          : c != shape[i])
      return false;
  }
  return true;
}

TEST(ReceiptTime, IsIso8601WithTheZone) {
  EXPECT_TRUE(has_receipt_time_shape(receipt_time_now())) << receipt_time_now();
  EXPECT_FALSE(has_receipt_time_shape("2026-12-18 21:04:05"));
}

TEST(ReceiptLog, HasOneHeadingThenTheReceiptsInOrder) {
  const std::string log = make_test_dir("log") + "/" + UPLOAD_RECEIPT_LOG_NAME;
  append_upload_receipt(log, make_upload_receipt("2026-01-02T10:00:00+00:00", "a.MAROLA-Survey",
                                                 "http://h/u", refused_result()));
  append_upload_receipt(log, make_upload_receipt("2026-01-03T11:00:00+00:00", "a.MAROLA-Survey",
                                                 "http://h/u", accepted_result()));
  append_upload_receipt(log, make_upload_receipt("2026-02-04T12:00:00+00:00", "b.MAROLA-Survey",
                                                 "http://h/u", accepted_result()));
  const auto records = parse_csv_text(read_test_file(log));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], upload_receipt_headings());

  const std::vector<UploadReceipt> receipts = read_upload_receipts(log);
  ASSERT_EQ(receipts.size(), 3u);
  EXPECT_FALSE(receipts[0].uploaded);
  EXPECT_EQ(receipts[0].http_status, 500);
  EXPECT_EQ(receipts[0].error_header, "'=cmd|' /C calc'!A0");
  EXPECT_TRUE(receipts[1].uploaded);
  EXPECT_EQ(receipts[2].file_name, "b.MAROLA-Survey");
  EXPECT_EQ(upload_dates(receipts),
            (std::map<std::string, std::string>{{"a.MAROLA-Survey", "2026-01-03"},
                                                {"b.MAROLA-Survey", "2026-02-04"}}));
}

TEST(ReceiptLog, MissingLogHasNoReceiptsAndDamagedLinesArePassedOver) {
  const std::string dir = make_test_dir("damaged");
  EXPECT_TRUE(read_upload_receipts(dir + "/none.csv").empty());
  write_test_file(dir + "/log.csv",
                  "time,file_name\r\ngarbage\r\n"
                  "2026-01-03T11:00:00+00:00,a.MAROLA-Survey,http://h/u,uploaded,201,1,,\r\n"
                  "2026-01-04T11:00:00+00:00,b,http://h/u,maybe,201,1,,\r\n");
  const auto receipts = read_upload_receipts(dir + "/log.csv");
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].file_name, "a.MAROLA-Survey");
}

TEST(ReceiptLog, ALogWithoutItsLastLineEndGetsOneBeforeTheNextReceipt) {
  const std::string log = make_test_dir("edited") + "/log.csv";
  write_test_file(log, "time,file_name\r\nmy own note");
  append_upload_receipt(log, make_upload_receipt("2026-01-03T11:00:00+00:00", "a.MAROLA-Survey",
                                                 "http://h/u", accepted_result()));
  EXPECT_EQ(read_test_file(log),
            "time,file_name\r\nmy own note\r\n"
            "2026-01-03T11:00:00+00:00,a.MAROLA-Survey,http://h/u,uploaded,201,1,,\r\n");
  EXPECT_EQ(read_upload_receipts(log).size(), 1u);
}

// A receipt cut short inside a quoted text (a full disk, a crash during the
// append) is passed over; the receipts after it are all there.
TEST(ReceiptLog, ALineCutShortSwallowsNothingAfterIt) {
  const std::string log = make_test_dir("cut") + "/log.csv";
  write_test_file(log,
                  "time,file_name,server,result,http_status,success_header,error_header,message\r\n"
                  "2026-01-02T10:00:00+00:00,a.MAROLA-Survey,http://h/u,failed,500,,\"Refused, "
                  "because\r\n"
                  "2026-01-03T11:00:00+00:00,b.MAROLA-Survey,http://h/u,uploaded,201,1,,\r\n");
  append_upload_receipt(log, make_upload_receipt("2026-01-04T12:00:00+00:00", "c.MAROLA-Survey",
                                                 "http://h/u", accepted_result()));
  const std::vector<UploadReceipt> receipts = read_upload_receipts(log);
  ASSERT_EQ(receipts.size(), 2u);
  EXPECT_EQ(receipts[0].file_name, "b.MAROLA-Survey");
  EXPECT_EQ(receipts[1].file_name, "c.MAROLA-Survey");
  EXPECT_EQ(upload_dates(receipts).size(), 2u);
}

// A log written by hand or by an older program may hold control characters;
// they are replaced as they are read, and the new outcome reads back.
TEST(ReceiptLog, ReadsBackWithoutControlCharacters) {
  const std::string log = make_test_dir("raw") + "/log.csv";
  write_test_file(log,
                  "2026-01-02T10:00:00+00:00,a\x1b[2J.MAROLA-Survey,http://h/u,failed,500,,"
                  "\"x\x1b]2;t\x07\xc2\x85y\",m\xe2\x80\x8fn\r\n"
                  "2026-01-03T10:00:00+00:00,b.MAROLA-Survey,http://h/u,"
                  "server may have received it,1,,,m\r\n");
  const std::vector<UploadReceipt> receipts = read_upload_receipts(log);
  ASSERT_EQ(receipts.size(), 2u);
  EXPECT_EQ(receipts[0].file_name, "a\uFFFD[2J.MAROLA-Survey");
  EXPECT_EQ(receipts[0].error_header, "x\uFFFD]2;t\uFFFD\uFFFDy");
  EXPECT_EQ(receipts[0].message, "m\uFFFDn");
  EXPECT_FALSE(receipts[1].uploaded);
  EXPECT_TRUE(receipts[1].maybe_received);
  EXPECT_TRUE(upload_dates(receipts).empty());
}

TEST(ReceiptLog, AFolderThatCannotBeWrittenThrows) {
  EXPECT_THROW(append_upload_receipt(make_test_dir("gone") + "/no/log.csv",
                                     make_upload_receipt("t", "a", "u", accepted_result())),
               Glib::ustring);
}

// The headers of real answers reach the receipt: the success header of an
// accepted upload, the error header of a refused one.
TEST(ReceiptOfUpload, CarriesTheServersHeaders) {
  SurveyServer server({"--fail-upload", "bad.MAROLA-Survey", "--fail-status", "403",
                       "--upload-error", "Not a member"});
  const std::string dir = make_test_dir("ready");
  write_test_file(dir + "/good.MAROLA-Survey", "<survey/>");
  write_test_file(dir + "/bad.MAROLA-Survey", "<survey/>");
  HttpClient client(false);
  const UploadReceipt good = make_upload_receipt(
      "t", dir + "/good.MAROLA-Survey", server.upload_url(),
      send_survey_file(client, server.upload_url(), dir + "/good.MAROLA-Survey"));
  const UploadReceipt bad = make_upload_receipt(
      "t", dir + "/bad.MAROLA-Survey", server.upload_url(),
      send_survey_file(client, server.upload_url(), dir + "/bad.MAROLA-Survey"));
  EXPECT_TRUE(good.uploaded);
  EXPECT_EQ(good.http_status, 201);
  EXPECT_EQ(good.success_header, "1");
  EXPECT_EQ(good.error_header, "Not a member");  // sent with the success, as the server did
  EXPECT_FALSE(bad.uploaded);
  EXPECT_EQ(bad.http_status, 403);
  EXPECT_EQ(bad.success_header, "");
  EXPECT_EQ(bad.error_header, "Not a member");
  EXPECT_EQ(bad.message, "Failed to upload file: Not a member");
}

// An upload that got no answer is logged as failed, with the reason.
TEST(ReceiptOfUpload, WithoutAnAnswerNamesWhatWentWrong) {
  const std::string dir = make_test_dir("unreachable");
  write_test_file(dir + "/a.MAROLA-Survey", "<survey/>");
  HttpClient client(false);
  const std::string url = "http://127.0.0.1:1/dataentry/upload-survey.php";
  const UploadReceipt receipt = make_upload_receipt(
      "t", dir + "/a.MAROLA-Survey", url, send_survey_file(client, url, dir + "/a.MAROLA-Survey"));
  EXPECT_FALSE(receipt.uploaded);
  EXPECT_LT(receipt.http_status, 100);
  EXPECT_EQ(receipt.success_header, "");
  EXPECT_EQ(receipt.message.rfind("Failed to upload file: ", 0), 0u) << receipt.message;
  EXPECT_GT(receipt.message.size(), std::string("Failed to upload file: ").size());
}

}  // namespace
