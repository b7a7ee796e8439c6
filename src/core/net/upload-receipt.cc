#include "core/net/upload-receipt.h"

#include <fcntl.h>
#include <glib.h>
#include <glibmm/fileutils.h>
#include <glibmm/ustring.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/base/survey-folders.h"
#include "core/data/from-csv.h"
#include "core/net/upload.h"
#include "core/survey/csv-table.h"

const char *const UPLOAD_RECEIPT_LOG_NAME = "upload-receipts.csv";
const char *const RECEIPT_MAYBE_RECEIVED = "server may have received it";

namespace {

const char *const UPLOADED = "uploaded";
const char *const FAILED = "failed";

std::string name_of(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An address may carry a user and password ("http://me:secret@host/"); the
// log keeps neither.
std::string without_user(const std::string &url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto host = scheme + 3;
  const auto end = url.find_first_of("/?#", host);
  const auto at = url.rfind('@', end == std::string::npos ? url.size() : end);
  if (at == std::string::npos || at < host) return url;
  return url.substr(0, host) + url.substr(at + 1);
}

bool is_control(gunichar c) {
  return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E ||
         c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string one_line(std::string text) {
  for (char &c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return without_control_characters(text);
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A line cut short inside a quoted text has an odd number of quotes.
bool quotes_balanced(const std::string &line) {
  std::size_t quotes = 0;
  for (char c : line) quotes += c == '"';
  return quotes % 2 == 0;
}

void write_all(int fd, const std::string &text, const std::string &path) {
  const char *data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Glib::ustring("Could not write " + path + ": " + std::strerror(errno));
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// The value of one of the server's headers as the answer carried it.
std::string header_value(const UploadResult &result, const char *name) {
  HttpResponse answer;
  answer.headers = result.headers;
  return answer.header(name).value_or("");
}

bool ends_in_line_feed(int fd, off_t size) {
  char last = 0;
  return pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

}  // namespace

std::string without_control_characters(const std::string &text) {
  static const std::string REPLACEMENT = "\xEF\xBF\xBD";
  std::string clean;
  clean.reserve(text.size());
  const char *at = text.data();
  const char *end = at + text.size();
  while (at < end) {
    const gunichar c = g_utf8_get_char_validated(at, end - at);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      clean += REPLACEMENT;
      ++at;
      continue;
    }
    const char *next = g_utf8_next_char(at);
    if (c == 0 || is_control(c))
      clean += REPLACEMENT;
    else
      clean.append(at, next);
    at = next;
  }
  return clean;
}

const std::vector<std::string> &upload_receipt_headings() {
  static const std::vector<std::string> headings = {"time",         "file_name",   "server",
                                                    "result",       "http_status", "success_header",
                                                    "error_header", "message"};
  return headings;
}

UploadReceipt make_upload_receipt(const std::string &time, const std::string &path,
                                  const std::string &upload_url, const UploadResult &result) {
  UploadReceipt receipt;
  receipt.time = time;
  receipt.file_name = name_of(path);
  receipt.server = without_user(upload_url);
  receipt.uploaded = result.accepted;
  receipt.maybe_received = result.maybe_received;
  receipt.http_status = result.http_status;
  receipt.success_header = header_value(result, "X-Survey-Upload-Successful");
  receipt.error_header = header_value(result, "X-Survey-Upload-Error");
  if (!result.accepted) receipt.message = result.failure_text;
  return receipt;
}

std::string receipt_time_now() {
  GDateTime *now = g_date_time_new_now_local();
  gchar *text = g_date_time_format(now, "%Y-%m-%dT%H:%M:%S%:z");
  std::string time = text ? text : "";
  g_free(text);
  g_date_time_unref(now);
  return time;
}

namespace {

const char *result_text(const UploadReceipt &receipt) {
  if (receipt.uploaded) return UPLOADED;
  return receipt.maybe_received ? RECEIPT_MAYBE_RECEIVED : FAILED;
}

}  // namespace

std::string upload_receipt_line(const UploadReceipt &receipt) {
  return csv_record({one_line(receipt.time), one_line(receipt.file_name), one_line(receipt.server),
                     result_text(receipt), std::to_string(receipt.http_status),
                     one_line(receipt.success_header), one_line(receipt.error_header),
                     one_line(receipt.message)});
}

void append_upload_receipt(const std::string &log_path, const UploadReceipt &receipt) {
  const int fd = open(log_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw Glib::ustring("Could not open " + log_path + ": " + std::strerror(errno));
  try {
    // One write per receipt, so two programs appending at once do not mix lines.
    std::string text = upload_receipt_line(receipt);
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size == 0)
      text = csv_record(upload_receipt_headings()) + text;
    else if (!ends_in_line_feed(fd, size))
      text = "\r\n" + text;  // a log edited by hand may lack its last line end
    write_all(fd, text, log_path);
    if (fsync(fd) != 0)
      throw Glib::ustring("Could not write " + log_path + ": " + std::strerror(errno));
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0)
    throw Glib::ustring("Could not write " + log_path + ": " + std::strerror(errno));
}

std::vector<UploadReceipt> read_upload_receipts(const std::string &log_path) {
  std::vector<UploadReceipt> receipts;
  if (!g_file_test(log_path.c_str(), G_FILE_TEST_EXISTS)) return receipts;
  std::string text;
  try {
    text = Glib::file_get_contents(log_path);
  } catch (const Glib::Error &error) {
    throw Glib::ustring(error.what());
  }
  for (const std::string &line : lines_of(text)) {
    if (!quotes_balanced(line)) continue;
    const std::vector<std::vector<std::string>> records = parse_csv_text(line);
    if (records.size() != 1) continue;
    std::vector<std::string> fields = records[0];
    if (fields.size() < 8 ||
        (fields[3] != UPLOADED && fields[3] != FAILED && fields[3] != RECEIPT_MAYBE_RECEIVED))
      continue;
    for (std::string &field : fields) field = without_control_characters(field);
    UploadReceipt receipt;
    receipt.time = fields[0];
    receipt.file_name = fields[1];
    receipt.server = fields[2];
    receipt.uploaded = fields[3] == UPLOADED;
    receipt.maybe_received = fields[3] == RECEIPT_MAYBE_RECEIVED;
    receipt.http_status = leading_int(fields[4]);
    receipt.success_header = fields[5];
    receipt.error_header = fields[6];
    receipt.message = fields[7];
    receipts.push_back(std::move(receipt));
  }
  return receipts;
}

std::map<std::string, std::string> upload_dates(const std::vector<UploadReceipt> &receipts) {
  std::map<std::string, std::string> dates;
  for (const UploadReceipt &receipt : receipts)
    if (receipt.uploaded) dates[receipt.file_name] = receipt.time.substr(0, 10);
  return dates;
}

std::string upload_receipt_log_path(SurveyFolders &folders) {
  return folders.survey_dir(SurveyFolders::TOP_LEVEL) + "/" + UPLOAD_RECEIPT_LOG_NAME;
}

void record_upload_receipt(SurveyFolders &folders, const std::string &path,
                           const std::string &upload_url, const UploadResult &result) {
  const std::string log = upload_receipt_log_path(folders);
  try {
    append_upload_receipt(log, make_upload_receipt(receipt_time_now(), path, upload_url, result));
  } catch (const Glib::ustring &why) {
    std::fprintf(stderr, "Could not record the upload of %s in %s: %s\n", path.c_str(), log.c_str(),
                 why.c_str());
  }
}
