#pragma once

#include <giomm/application.h>
#include <glibmm/refptr.h>

#include <set>
#include <string>

#include "core/base/survey-folders.h"
#include "core/data/data-tables.h"
#include "core/records/record-cache.h"

// The depth label that marks a snorkel survey.
extern const char *const snorkel_label;
// Suffix shown after a survey type the loaded data set no longer offers.
extern const char *const no_longer_available_label;

// The server and e-mail settings as MyApp takes them, for tools that load no
// data set.
struct AppSettings {
  std::string upload_url;
  std::string version_url;
  std::string data_entry_page_url;
  std::string support_email;
  std::string contact_email;
};
AppSettings configured_settings();

// The data set that comes with the program: "data-files/" when the working
// directory holds a valid one, otherwise the installed one, in
// `share_from_binary` (relative to the running program's folder) +
// "/data-files/", when that is valid; "data-files/" when neither is.
std::string program_data_dir_for(const std::string &share_from_binary);

// The application object: the data set, the server settings and the local
// folders. Exactly one per run, owned by main.
class MyApp : public DataTables, public SurveyFolders {
 public:
  // Loads the data set (the local copy or the program's "data-files/"); a data
  // set that cannot be loaded is a fatal error. `app` may be null in tests.
  explicit MyApp(const Glib::RefPtr<Gio::Application> &app);
  // The same with another program data directory (ending in "/").
  MyApp(const Glib::RefPtr<Gio::Application> &app, const std::string &program_data_dir);
  // Loads no data set: the caller loads exactly the one it names with
  // load_data_set, and no local copy is looked at.
  struct NoDataSet {};
  MyApp(const Glib::RefPtr<Gio::Application> &app, const std::string &data_dir, NoDataSet);
  ~MyApp();
  MyApp(const MyApp &) = delete;
  MyApp &operator=(const MyApp &) = delete;

  // Chooses between the local and the program's data set and loads it:
  // STATUS_OK, or STATUS_ERROR with nothing chosen or a table failing.
  int load_data_files();
  // What the loading constructor does after taking the settings, for an
  // object made with NoDataSet whose program data set is read later: removes
  // a half-unpacked update a run left, then load_data_files().
  int load_program_data();
  // A status other than STATUS_OK from loading is a fatal error.
  static void check_data_loaded(int status);

  // Settings: defaults in code, each overridable by an environment variable
  // (MAROLA_UPLOAD_URL, MAROLA_VERSION_URL, MAROLA_DATA_ENTRY_PAGE_URL,
  // MAROLA_SUPPORT_EMAIL, MAROLA_CONTACT_EMAIL).
  std::string upload_url;
  std::string version_url;
  Glib::RefPtr<Gio::Application> gtk_app;
  std::string data_entry_page_url;
  std::string support_email;
  std::string contact_email;
  std::string program_data_dir;  // the data set that comes with the program
  // Dives the diver chose to send again although already uploaded, so that
  // marking one ready and then uploading it asks once in a run.
  std::set<std::string> dives_sent_again;
  // The saved surveys as "My Dives" last read them, kept for the whole run.
  SurveyRecordCache survey_records;
};
