/*
 * Sets up the application object, with settings from the environment or built-in defaults and
 * tables from disk. The loading constructors delegate to the NoDataSet one, which fills in the
 * settings only, then call load_program_data and pass its status to check_data_loaded. Keeping
 * these two apart lets a caller load on one thread and raise the fatal error on another.
 */
#include "core/app/my-app.h"

#include <cstdio>
#include <cstdlib>

#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "core/net/data-install.h"

const char *const snorkel_label = "Snorkel";
// N_ only marks the text for translators; the pointer holds the untranslated string.
const char *const no_longer_available_label = N_("No longer available");

namespace {

const char *const DEFAULT_UPLOAD_URL = "https://www.marola.org/dataentry/upload-survey.php";
const char *const DEFAULT_VERSION_URL = "https://www.marola.org/offline-data-entry/?get-version=";
const char *const DEFAULT_DATA_ENTRY_PAGE_URL = "https://www.marola.org/dataentry/";
const char *const DEFAULT_SUPPORT_EMAIL = "support@marola.org";
const char *const DEFAULT_CONTACT_EMAIL = "surveys@marola.org";

// An environment variable that is set and not empty overrides the default.
std::string setting(const char *variable, const char *fallback) {
  const char *value = std::getenv(variable);
  return (value && *value) ? value : fallback;
}

}  // namespace

AppSettings configured_settings() {
  // Values are matched to the fields of AppSettings by position. All five are strings, so the
  // compiler would not notice a swapped pair.
  return {setting("MAROLA_UPLOAD_URL", DEFAULT_UPLOAD_URL),
          setting("MAROLA_VERSION_URL", DEFAULT_VERSION_URL),
          setting("MAROLA_DATA_ENTRY_PAGE_URL", DEFAULT_DATA_ENTRY_PAGE_URL),
          setting("MAROLA_SUPPORT_EMAIL", DEFAULT_SUPPORT_EMAIL),
          setting("MAROLA_CONTACT_EMAIL", DEFAULT_CONTACT_EMAIL)};
}

MyApp::MyApp(const Glib::RefPtr<Gio::Application> &app) : MyApp(app, "data-files/") {}

MyApp::MyApp(const Glib::RefPtr<Gio::Application> &app, const std::string &program_dir)
    : MyApp(app, program_dir, NoDataSet()) {
  // The delegated constructor has finished by now, so program_data_dir is set before loading reads
  // it.
  check_data_loaded(load_program_data());
}

int MyApp::load_program_data() {
  // A run ended during a data update may have left its half-unpacked set.
  remove_stale_staging(get_local_data_dir());
  // Comes after the cleanup, so leftovers are gone before a folder is chosen.
  return load_data_files();
}

void MyApp::check_data_loaded(int status) {
  if (status != STATUS_OK)
    fatal_error(_("Failed to read data files; you may need to reinstall the app.  Sorry!"));
}

MyApp::MyApp(const Glib::RefPtr<Gio::Application> &app, const std::string &data_dir, NoDataSet)
    : upload_url(setting("MAROLA_UPLOAD_URL", DEFAULT_UPLOAD_URL)),
      version_url(setting("MAROLA_VERSION_URL", DEFAULT_VERSION_URL)),
      gtk_app(app),
      data_entry_page_url(setting("MAROLA_DATA_ENTRY_PAGE_URL", DEFAULT_DATA_ENTRY_PAGE_URL)),
      support_email(setting("MAROLA_SUPPORT_EMAIL", DEFAULT_SUPPORT_EMAIL)),
      contact_email(setting("MAROLA_CONTACT_EMAIL", DEFAULT_CONTACT_EMAIL)),
      program_data_dir(data_dir) {}

// The tables stay: references into them may outlive the application object.
MyApp::~MyApp() = default;
