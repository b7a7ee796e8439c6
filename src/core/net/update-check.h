#pragma once

#include <string>

#include "core/net/http-client.h"

// The server's answer to the program version query; usable only with status
// 200 and both headers.
struct ProgramVersionAnswer {
  bool usable = false;
  int status = 0;
  std::string version;
  std::string download_url;
  std::string failure;  // why the exchange failed, in words; empty when the answer was taken
};

// The server's answer to the data version query; usable only with status 200
// and all three headers.
struct DataVersionAnswer {
  bool usable = false;
  int status = 0;
  std::string version;
  std::string download_url;
  std::string last_updated;
  std::string failure;  // why the exchange failed, in words; empty when the answer was taken
};

// The program query's address: version_url + "windows".
std::string program_query_url(const std::string &version_url);
// The data query's address: version_url + "data-files".
std::string data_query_url(const std::string &version_url);

// Both print their debug lines while debug_level is above 0.
ProgramVersionAnswer query_program_version(HttpClient &client, const std::string &version_url);
DataVersionAnswer query_data_version(HttpClient &client, const std::string &version_url);

// Whether the server's data version is newer than ours: only a newer set is
// offered.
bool offers_newer_data(const std::string &server_version, const std::string &our_timestamp);

ProgramVersionAnswer judge_program_answer(const HttpResponse &response);
DataVersionAnswer judge_data_answer(const HttpResponse &response);

std::string new_program_text(const std::string &our_version, const std::string &server_version,
                             const std::string &download_url);
std::string new_data_text(const std::string &our_updated, const std::string &server_updated);

extern const char *const CANT_REACH_TITLE;         // "Can't reach MAROLA server"
extern const char *const CANT_CONTACT_TEXT;        // "Failed to contact MAROLA server"
extern const char *const CANT_CONTACT_AGAIN_TEXT;  // "... consistently ..."
extern const char *const NEW_PROGRAM_TITLE;
extern const char *const NEW_DATA_TITLE;
extern const char *const UP_TO_DATE_TITLE;
extern const char *const UP_TO_DATE_TEXT;

// The dialogs and the data update the check asks of its host.
class UpdateHost {
 public:
  virtual ~UpdateHost() = default;
  // Shows the new-program notice; true when the user accepted it.
  virtual bool announce_program(const std::string &markup) = 0;
  // Offers the new data set; true when the user wants it.
  virtual bool offer_data(const std::string &markup) = 0;
  // Downloads and installs the data set; its status.
  virtual int install_data(HttpClient &client, const std::string &archive_url) = 0;
  virtual void report_up_to_date() = 0;
};

// Our side of the comparison.
struct LocalVersions {
  std::string program;         // the program's own version
  std::string data_timestamp;  // the loaded data set's timestamp
  std::string data_updated;    // and its update date, for display
};

// Asks both queries and offers what differs. Returns STATUS_OK, STATUS_ERROR
// (reported), STATUS_CANCELLED (declined) or the data install's status.
int run_update_check(HttpClient &client, const std::string &version_url, const LocalVersions &ours,
                     UpdateHost &host);
