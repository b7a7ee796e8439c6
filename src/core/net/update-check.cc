/*
 * Asks the server for the newest program and data versions and lets the host offer them to the
 * user. run_update_check drives it: the program query comes first, and the data query follows only
 * if that one gave a usable answer. Each query fetches its address, logs the response and has a
 * judge function turn status and headers into an answer. Texts from the server are escaped before
 * they go into dialog markup, and the UpdateHost makes the user's choices known through its return
 * values.
 */
#include "core/net/update-check.h"

#include <glibmm/markup.h>

#include "core/base/debug.h"
#include "core/base/report.h"
#include "core/base/status.h"

const char *const CANT_REACH_TITLE = "Can't reach MAROLA server";
const char *const CANT_CONTACT_TEXT = "Failed to contact MAROLA server";
const char *const CANT_CONTACT_AGAIN_TEXT = "Failed to consistently contact MAROLA server";
const char *const NEW_PROGRAM_TITLE = "New program version is available";
const char *const NEW_DATA_TITLE = "New data files are available";
const char *const UP_TO_DATE_TITLE = "Program and Data are Up To Date";
const char *const UP_TO_DATE_TEXT =
    "You are running the best available version of the program,\nand your data files are up to "
    "date.\nThanks for checking!";

namespace {

// The result points into the optional, so it must be used while that lives. A temporary passed
// inside a debug_printf call lasts until that statement ends.
const char *shown(const std::optional<std::string> &value, const char *absent) {
  return value ? value->c_str() : absent;
}

// The dialog texts are markup, in which a bare & or < would break the parse; a&b becomes a&amp;b.
std::string escaped(const std::string &text) { return Glib::Markup::escape_text(text).raw(); }

// The failed query's report, with the reason when an answer came but was
// refused (a redirect to an unencrypted address).
int report_query_failure(const char *text, int status, const std::string &failure) {
  // A status below 100 is not an HTTP status, so no answer came and the general text is all that
  // is shown. With 302 and a failure text, the reason follows on a second line.
  if (failure.empty() || status < 100) return show_error_titled(CANT_REACH_TITLE, "%s", text);
  return show_error_titled(CANT_REACH_TITLE, "%s\n%s", text, escaped(failure).c_str());
}

}  // namespace

bool offers_newer_data(const std::string &server_version, const std::string &our_timestamp) {
  // Timestamps sort as text, as when the program chooses its data set; an
  // older set would be installed and then not used.
  if (server_version != our_timestamp && !(our_timestamp < server_version))
    debug_printf(0, "server data version %s is older than ours (%s); not offered\n",
                 server_version.c_str(), our_timestamp.c_str());
  // Equal timestamps give false. Text order matches time order only while both have the same
  // fixed-width form, since as text "10" sorts before "9".
  return our_timestamp < server_version;
}

// Nothing is put between the two parts, so version_url must bring its own separator: v/ gives
// v/windows.
std::string program_query_url(const std::string &version_url) { return version_url + "windows"; }

std::string data_query_url(const std::string &version_url) { return version_url + "data-files"; }

ProgramVersionAnswer judge_program_answer(const HttpResponse &response) {
  ProgramVersionAnswer answer;
  // Status and failure are copied even from a refused answer, because run_update_check needs them
  // for its error report.
  answer.status = response.status;
  answer.failure = response.failure;
  auto version = response.header("X-Current-App-Version-Is");
  auto url = response.header("X-Download-App-From");
  // Headers are tested only for being there; their text is not checked. Version and address stay
  // empty unless all four conditions hold.
  answer.usable = response.failure.empty() && response.status == 200 && version && url;
  if (answer.usable) {
    answer.version = *version;
    answer.download_url = *url;
  }
  return answer;
}

DataVersionAnswer judge_data_answer(const HttpResponse &response) {
  DataVersionAnswer answer;
  answer.status = response.status;
  answer.failure = response.failure;
  auto version = response.header("X-Current-Data-Version-Is");
  auto url = response.header("X-Download-Data-Files-From");
  auto updated = response.header("X-Data-Last-Updated-Is");
  // The update date is required as well, since the offer made from this answer shows it to the
  // user.
  answer.usable = response.failure.empty() && response.status == 200 && version && url && updated;
  if (answer.usable) {
    answer.version = *version;
    answer.download_url = *url;
    answer.last_updated = *updated;
  }
  return answer;
}

ProgramVersionAnswer query_program_version(HttpClient &client, const std::string &version_url) {
  std::string url = program_query_url(version_url);
  HttpResponse response =
      client.get(url, "Asking the MAROLA server for the newest program version");
  // Logged before the answer is judged, so that a refused response leaves its status and headers
  // in the debug output too.
  debug_printf(0, "version query response code is %d\n", response.status);
  debug_printf(0, "GET %s returned %d, version %s, url %s\n", url.c_str(), response.status,
               shown(response.header("X-Current-App-Version-Is"), "(none)"),
               shown(response.header("X-Download-App-From"), "(none)"));
  return judge_program_answer(response);
}

DataVersionAnswer query_data_version(HttpClient &client, const std::string &version_url) {
  std::string url = data_query_url(version_url);
  HttpResponse response = client.get(url, "Asking the MAROLA server for the newest data files");
  debug_printf(0, "data version query response code is %d\n", response.status);
  debug_printf(0, "GET %s returned %d, version %s, last updated %s, url %s\n", url.c_str(),
               response.status, shown(response.header("X-Current-Data-Version-Is"), "(none)"),
               shown(response.header("X-Data-Last-Updated-Is"), "(unknown)"),
               shown(response.header("X-Download-Data-Files-From"), "(none)"));
  return judge_data_answer(response);
}

std::string new_program_text(const std::string &our_version, const std::string &server_version,
                             const std::string &download_url) {
  // The address goes in twice, as the link's target and as its text. Escaping also covers quotes,
  // so an address containing one cannot end the href early.
  std::string link = escaped(download_url);
  return "You are running version " + our_version + " of this program, but version " +
         escaped(server_version) + "\nis now available at <a href=\"" + link + "\">" + link +
         "</a>";
}

std::string new_data_text(const std::string &our_updated, const std::string &server_updated) {
  return "You are using data files from " + escaped(our_updated) + ", but data files updated " +
         escaped(server_updated) +
         " are now available for download.\nDownload them now and restart the program?\nClick "
         "Yes to download the new data files" +
         ",\nor click Cancel to do nothing at this time.";
}

// The returned status is that of the last step that set it. A declined program notice gives
// STATUS_CANCELLED, which stays if no newer data is found, but an accepted data offer replaces it
// with the install's status.
int run_update_check(HttpClient &client, const std::string &version_url, const LocalVersions &ours,
                     UpdateHost &host) {
  ProgramVersionAnswer program = query_program_version(client, version_url);
  if (!program.usable)
    return report_query_failure(CANT_CONTACT_TEXT, program.status, program.failure);
  int result = STATUS_OK;
  bool offered = false;
  // Any difference counts here, with no ordering as for the data: if ours is 2.1 and the server
  // names 2.0, the notice is still shown.
  if (program.version != ours.program) {
    offered = true;
    result =
        host.announce_program(new_program_text(ours.program, program.version, program.download_url))
            ? STATUS_OK
            : STATUS_CANCELLED;
  }
  // Asked whatever the user said to the program notice, so one check can lead to two dialogs.
  DataVersionAnswer data = query_data_version(client, version_url);
  if (!data.usable) {
    result = report_query_failure(CANT_CONTACT_AGAIN_TEXT, data.status, data.failure);
  } else if (offers_newer_data(data.version, ours.data_timestamp)) {
    offered = true;
    // install_data runs only after a yes, with the same client and the address from this very
    // answer.
    result = host.offer_data(new_data_text(ours.data_updated, data.last_updated))
                 ? host.install_data(client, data.download_url)
                 : STATUS_CANCELLED;
  }
  // The good news is held back when something was offered, even if declined, and when the data
  // query failed and an error was already shown.
  if (!offered && result != STATUS_ERROR) host.report_up_to_date();
  return result;
}
