// No dive uploaded twice by mistake: before an upload and when a survey is
// marked ready, an earlier upload of the same dive is named and the diver
// decides, with "No" as the answer a hasty Enter gives.
#include "core/app/my-app.h"
#include "core/app/survey-catalogue.h"
#include "core/base/i18n.h"
#include "core/net/upload-history.h"
#include "gui/dialogs/question-dialog.h"
#include "gui/window/survey-window.h"

namespace {

std::string dive_text(const DiveKey &dive) {
  return dive.member_id + '\n' + dive.date + '\n' + dive.dive_start + '\n' + dive.zone_code;
}

}  // namespace

bool SurveyWindow::may_send_dive(const DiveKey &dive, const std::string &path,
                                 const std::string &naming) {
  if (app->dives_sent_again.count(dive_text(dive))) return true;
  const UploadHistory history(app->survey_dir(MyApp::TOP_LEVEL));
  const std::optional<EarlierUpload> earlier = history.earlier_upload(dive, path);
  if (!earlier) return true;
  std::string text = Glib::Markup::escape_text(already_uploaded_question(*earlier));
  if (!naming.empty()) text = Glib::Markup::escape_text(naming) + "\n\n" + text;
  const int answer = run_question(*this, _(ALREADY_UPLOADED_TITLE), text, Gtk::MESSAGE_QUESTION,
                                  {{"gtk-no", Gtk::RESPONSE_NO}, {"gtk-yes", Gtk::RESPONSE_YES}},
                                  Gtk::RESPONSE_NO);
  if (answer != Gtk::RESPONSE_YES) return false;
  app->dives_sent_again.insert(dive_text(dive));
  return true;
}

bool SurveyWindow::may_upload_file(const std::string &path, bool name_it) {
  const std::optional<DiveKey> dive = dive_key_of_file(path);
  if (!dive) return true;  // the upload itself says what is wrong with the file
  std::string naming;
  if (name_it) {
    naming = describe_survey_file(*app, path, nullptr);
    if (naming.empty()) naming = path;
  }
  return may_send_dive(*dive, path, naming);
}
