#pragma once

#include <map>
#include <string>
#include <vector>

class SurveyFolders;
struct UploadResult;

// The receipt log: one CSV line (csv-table.h) per upload attempt, appended in
// the top survey folder, so a diver can show when a survey went, to where,
// and what the server answered. "Uploaded/" keeps its files as they are.
extern const char *const UPLOAD_RECEIPT_LOG_NAME;  // "upload-receipts.csv"

struct UploadReceipt {
  std::string time;       // ISO 8601 with the zone, "2026-12-18T21:04:05+01:00"
  std::string file_name;  // the survey file's name, without folder
  std::string server;     // the upload address, without any user or password
  bool uploaded = false;
  // Cancelled after the survey had gone out: the server may have it.
  bool maybe_received = false;
  int http_status = 0;         // below 100 when no answer came
  std::string success_header;  // "X-Survey-Upload-Successful"
  std::string error_header;    // "X-Survey-Upload-Error"
  std::string message;         // the program's message for a failure
};

// The "result" column: "uploaded", "failed", or, for an upload cancelled
// after the survey went out, "server may have received it".
extern const char *const RECEIPT_MAYBE_RECEIVED;

// `text` with every character that could steer a terminal or turn the text
// around (C0 and C1 controls but tab, DEL, the bidirectional controls, bytes
// that are not UTF-8) replaced by U+FFFD.
std::string without_control_characters(const std::string &text);

// The log's headings, in column order.
const std::vector<std::string> &upload_receipt_headings();

// The receipt of one upload of `path` to `upload_url`, at local time `time`.
UploadReceipt make_upload_receipt(const std::string &time, const std::string &path,
                                  const std::string &upload_url, const UploadResult &result);

// The current local time in the receipts' form.
std::string receipt_time_now();

// The log's line for a receipt, CRLF included; line breaks inside its
// texts become blanks, so every receipt stays one line, and other control
// characters are replaced.
std::string upload_receipt_line(const UploadReceipt &receipt);

// Appends the receipt to the log at `log_path`, writing the heading line
// first when the log is new or empty and ending a last line left without its
// end. Throws a Glib::ustring saying why.
void append_upload_receipt(const std::string &log_path, const UploadReceipt &receipt);

// The receipts of the log, oldest first; none when there is no log. Each
// line is one receipt; lines that are not receipts (the heading, damaged or
// cut-short lines) are passed over. Control characters are replaced.
// Throws a Glib::ustring when the log exists but cannot be read.
std::vector<UploadReceipt> read_upload_receipts(const std::string &log_path);

// File name -> the local date ("YYYY-MM-DD") of its latest accepted upload.
std::map<std::string, std::string> upload_dates(const std::vector<UploadReceipt> &receipts);

// The path of the program's receipt log.
std::string upload_receipt_log_path(SurveyFolders &folders);

// Appends the receipt of an upload whose result is known to the program's
// log. A log that cannot be written is named on standard error; the upload
// itself is not undone.
void record_upload_receipt(SurveyFolders &folders, const std::string &path,
                           const std::string &upload_url,
                           const UploadResult &result);
