#include "core/net/upload.h"

#include <glibmm/fileutils.h>
#include <glibmm/markup.h>

#include <algorithm>

#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/status.h"

const FollowUpButton FOLLOW_UP_BUTTONS[3] = {
    {"Open Saved Survey", CHOICE_OPEN_SAVED},
    {"Start New Survey", CHOICE_START_NEW},
    {"Quit Program", CHOICE_QUIT},
};

const char *const UPLOAD_FIELD_NAME = "survey-file";
const char *const UPLOAD_CONTENT_TYPE = "application/xml";
const char *const UPLOAD_FAILED_TITLE = "Upload Failed!";
const char *const UPLOAD_CANCELLED_TITLE = N_("Upload Cancelled");
const char *const MAYBE_RECEIVED_TEXT =
    N_("Upload cancelled after the survey was sent: the server may have received it. The survey "
       "stays in Ready To Upload.");
const char *const UPLOAD_ALL_QUESTION_TITLE = "Upload all surveys that are ready?";
const char *const CONTINUE_UPLOAD_QUESTION_TITLE = "Continue uploading surveys?";
const char *const NO_SURVEYS_READY_TITLE = "No Surveys Ready!";
const char *const NO_SURVEYS_READY_TEXT =
    "No surveys are marked as ready to upload.\nFor each survey that you wish to upload, please "
    "open it and then click the \"Mark For Upload\" button.";
const char *const CANT_UPLOAD_TITLE = "Can't upload yet";
const char *const CANT_UPLOAD_TEXT = "Survey data is missing or invalid.";
const char *const UPLOAD_SUCCESS_TITLE = "Upload Successful";

namespace {

const char *const STEP_ONE_TEXT =
    "Step 1 of 2 completed. <b>You are not done yet!</b> To transmit your surveys to MAROLA, "
    "logon to the MAROLA Online Data Entry page (";
const char *const STEP_ONE_END = ") to error check and submit your survey(s).";

std::string base_name(const std::string &path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

UploadResult failure(const std::string &title, const std::string &text, int status = 0) {
  UploadResult result;
  result.http_status = status;
  result.failure_title = title;
  result.failure_text = text;
  return result;
}

UploadResult judged(const HttpResponse &response);

}  // namespace

UploadResult judge_upload_response(const HttpResponse &response) {
  UploadResult result = judged(response);
  result.cancelled = response.failure == CANCELLED_REASON;
  result.maybe_received = result.cancelled && response.request_sent;
  if (result.maybe_received) {
    result.failure_title = _(UPLOAD_CANCELLED_TITLE);
    result.failure_text = _(MAYBE_RECEIVED_TEXT);
  }
  result.headers = response.headers;
  result.transport_reason = response.failure;
  return result;
}

namespace {

UploadResult judged(const HttpResponse &response) {
  if (!response.failure.empty())
    return failure(UPLOAD_FAILED_TITLE, "Failed to upload file: " + response.failure,
                   response.status);
  if (response.is_redirect()) {
    // Following it would send the request again without the survey.
    auto address = response.header("Location");
    return failure(UPLOAD_FAILED_TITLE,
                   format_message("Failed to upload file: the server sent the upload elsewhere "
                                  "(%d to %s)",
                                  response.status, address ? address->c_str() : "no address"),
                   response.status);
  }
  if (response.status == 201) {
    if (response.header("X-Survey-Upload-Successful")) {
      UploadResult accepted;
      accepted.accepted = true;
      accepted.http_status = 201;
      return accepted;
    }
    return failure(UPLOAD_FAILED_TITLE,
                   format_message("Confusion: response is %d but success header is missing!?",
                                  response.status),
                   response.status);
  }
  auto reason = response.header("X-Survey-Upload-Error");
  return failure(UPLOAD_FAILED_TITLE,
                 "Failed to upload file: " + reason.value_or("Unknown (error header missing)"),
                 response.status);
}

}  // namespace

UploadResult send_survey_file(HttpClient &client, const std::string &upload_url,
                              const std::string &path) {
  std::string contents;
  try {
    contents = Glib::file_get_contents(path);
  } catch (const Glib::Error &) {
    return failure("", "Failed to read survey file " + path);
  }
  HttpResponse response =
      client.post_file(upload_url, UPLOAD_FIELD_NAME, base_name(path), UPLOAD_CONTENT_TYPE,
                       contents, "Sending the survey " + base_name(path));
  debug_printf(0, "upload response code is %d\n", response.status);
  return judge_upload_response(response);
}

int report_upload_failure(const UploadResult &result) {
  // A path or the server's reason is shown as written, not read as markup.
  std::string text = Glib::Markup::escape_text(result.failure_text);
  if (result.failure_title.empty()) return show_error("%s", text.c_str());
  return show_error_titled(result.failure_title, "%s", text.c_str());
}

int post_survey_file(const std::string &upload_url, const std::string &path) {
  HttpClient client(debug_level > 0);
  UploadResult result = send_survey_file(client, upload_url, path);
  return result.accepted ? STATUS_OK : report_upload_failure(result);
}

std::string data_entry_link(const std::string &data_entry_page_url) {
  std::string shown = data_entry_page_url;
  auto scheme_end = shown.find("://");
  if (scheme_end != std::string::npos) shown.erase(0, scheme_end + 3);
  return "<a href=\"" + Glib::Markup::escape_text(data_entry_page_url).raw() + "\">" +
         Glib::Markup::escape_text(shown).raw() + "</a>";
}

std::string upload_success_text(const std::string &data_entry_page_url) {
  return std::string("Survey uploaded successfully.\n") + STEP_ONE_TEXT +
         data_entry_link(data_entry_page_url) + STEP_ONE_END;
}

std::string upload_tally_text(const UploadTally &tally, const std::string &data_entry_page_url) {
  std::string text;
  if (tally.failed == 1)
    text += "Failed to upload one survey.\n";
  else if (tally.failed > 1)
    text += "Failed to upload " + std::to_string(tally.failed) + " surveys.\n";
  if (tally.uploaded == 1)
    text += "Successfully uploaded one survey.\n";
  else if (tally.uploaded > 1)
    text += "Successfully uploaded " + std::to_string(tally.uploaded) + " surveys.\n";
  if (tally.uploaded >= 1)
    text += STEP_ONE_TEXT + data_entry_link(data_entry_page_url) + STEP_ONE_END;
  return text;
}

std::string upload_tally_title(const UploadTally &tally) {
  if (tally.uploaded == 0) return "Upload Failed";
  return tally.failed > 0 ? "Upload Partially Successful" : "Upload Successful";
}

std::string upload_all_question_text(const std::string &survey_list_text, bool offer_current_only) {
  std::string text = "The following surveys are ready to be uploaded:\n\n" +
                     Glib::Markup::escape_text(survey_list_text).raw() +
                     "\nUpload all of these now?\n";
  if (offer_current_only)
    return text +
           "Click Yes to upload all of them now,\nClick No to upload only the currently open "
           "survey, or\nClick Cancel to not upload anything yet.";
  return text + "Click Yes to upload all of them now, or\nClick Cancel to not upload anything yet.";
}

std::string continue_upload_question_text(const std::string &survey_list_text) {
  return "Continue uploading remaining surveys?\n\n" +
         Glib::Markup::escape_text(survey_list_text).raw() + "\n" +
         "Click Yes to contine uploading, or\nClick No to stop uploading.";
}

UploadTally upload_each(const std::vector<std::string> &paths, UploadHost &host) {
  UploadTally tally;
  std::vector<std::string> cancelled;
  for (const std::string &path : paths) {
    const int status = host.upload(path);
    if (status == STATUS_OK) {
      ++tally.uploaded;
      continue;
    }
    ++tally.failed;
    if (status == STATUS_CANCELLED)
      cancelled.push_back(path);
    else
      host.return_to_in_progress(path);
    // A cancelled survey is still ready, but this run does not send it again.
    std::vector<std::string> still_ready;
    for (const std::string &ready : host.ready_surveys())
      if (std::find(cancelled.begin(), cancelled.end(), ready) == cancelled.end())
        still_ready.push_back(ready);
    if (!still_ready.empty() && !host.continue_with(still_ready)) break;
  }
  return tally;
}
