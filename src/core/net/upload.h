#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/net/http-client.h"

// Follow-ups the user picks in an upload report, carried out after the update
// check. Any other answer counts as CHOICE_NONE.
constexpr int CHOICE_START_NEW = 1;
constexpr int CHOICE_QUIT = 2;
constexpr int CHOICE_OPEN_SAVED = 3;
constexpr int CHOICE_NONE = 4;

struct FollowUpButton {
  const char *label;
  int response;
};
// The report dialogs' follow-up buttons, in the order they are shown.
extern const FollowUpButton FOLLOW_UP_BUTTONS[3];

extern const char *const UPLOAD_FIELD_NAME;    // "survey-file"
extern const char *const UPLOAD_CONTENT_TYPE;  // "application/xml"
extern const char *const UPLOAD_FAILED_TITLE;  // "Upload Failed!"
extern const char *const UPLOAD_CANCELLED_TITLE;  // "Upload Cancelled"
// The message of an upload cancelled after the survey had gone out.
extern const char *const MAYBE_RECEIVED_TEXT;

// How one upload went. `http_status` and `headers` are the server's answer
// (status below 100 and no headers when none came); `transport_reason` says
// in words why no answer came (empty when one did). When not accepted,
// `failure_text` is the finished message as plain text and `failure_title`
// its title (empty: the default one).
struct UploadResult {
  bool accepted = false;
  int http_status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string transport_reason;
  std::string failure_title;
  std::string failure_text;
  // The user cancelled it; `maybe_received`: after the survey had gone out,
  // so the server may have stored it.
  bool cancelled = false;
  bool maybe_received = false;
};

// Judges the server's answer: only 201 with the success header is accepted;
// a redirect is a failure that names its status and the new address.
UploadResult judge_upload_response(const HttpResponse &response);

// Reads the survey file and posts it as the one file part of a form; reports
// nothing. Prints the response code while debug_level is above 0.
UploadResult send_survey_file(HttpClient &client, const std::string &upload_url,
                              const std::string &path);

// Shows a failed upload's message; returns STATUS_ERROR.
int report_upload_failure(const UploadResult &result);

// One upload on a client of its own (logging the exchange while debug_level
// is above 0); a failure is reported. STATUS_OK when the server accepted it.
int post_survey_file(const std::string &upload_url, const std::string &path);

// The link to the online data-entry page: the address as target, shown
// without its scheme.
std::string data_entry_link(const std::string &data_entry_page_url);

// Text of the report after one successful upload.
std::string upload_success_text(const std::string &data_entry_page_url);

// Counts of an upload of several surveys, and its report.
struct UploadTally {
  int uploaded = 0;
  int failed = 0;
};
std::string upload_tally_text(const UploadTally &tally, const std::string &data_entry_page_url);
std::string upload_tally_title(const UploadTally &tally);

// The list texts are plain text (paths and descriptions) and are shown as written.
// The question before uploading every ready survey. `offer_current_only`: the
// upload button's form, whose No uploads only the open survey.
std::string upload_all_question_text(const std::string &survey_list_text, bool offer_current_only);
extern const char *const UPLOAD_ALL_QUESTION_TITLE;  // "Upload all surveys that are ready?"

// The question after a failed upload when surveys are still ready.
std::string continue_upload_question_text(const std::string &survey_list_text);
extern const char *const CONTINUE_UPLOAD_QUESTION_TITLE;  // "Continue uploading surveys?"

extern const char *const NO_SURVEYS_READY_TITLE;
extern const char *const NO_SURVEYS_READY_TEXT;
extern const char *const CANT_UPLOAD_TITLE;     // "Can't upload yet"
extern const char *const CANT_UPLOAD_TEXT;      // "Survey data is missing or invalid."
extern const char *const UPLOAD_SUCCESS_TITLE;  // "Upload Successful"

// What uploading several surveys needs from the window it runs in.
class UploadHost {
 public:
  virtual ~UploadHost() = default;
  // Uploads one survey (reporting a failure); STATUS_OK when accepted,
  // STATUS_CANCELLED when the user cancelled it.
  virtual int upload(const std::string &path) = 0;
  // Puts a survey whose upload failed back among those in progress.
  virtual void return_to_in_progress(const std::string &path) = 0;
  virtual std::vector<std::string> ready_surveys() = 0;
  // Asks whether to go on, listing the surveys still ready; true for yes.
  virtual bool continue_with(const std::vector<std::string> &still_ready) = 0;
};

// Uploads each path in order. After a failure the survey goes back to "In
// Progress" (a cancelled one stays ready: the server may have it) and, while
// others are still ready, the user decides whether to go on.
UploadTally upload_each(const std::vector<std::string> &paths, UploadHost &host);
