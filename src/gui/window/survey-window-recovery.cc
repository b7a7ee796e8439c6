// Recovery copies of a window's unsaved changes, and the offer of the copies
// a killed or crashed program left behind.
#include <glibmm/main.h>
#include <glibmm/markup.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/app/my-app.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "core/survey/recovery.h"
#include "core/app/survey-catalogue.h"
#include "core/survey/survey-reader.h"
#include "gui/window/window-keeper.h"
#include "gui/window/window-recovery.h"
#include "gui/pages/member-panel.h"
#include "gui/dialogs/question-dialog.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/window/survey-window.h"

// Keeps one window's copy: every change of a page's entries, drop-downs,
// check buttons or species marks only notes the time; the copy is written
// once the user has paused, so typing costs nothing but that note.
class WindowRecovery : public sigc::trackable {
 public:
  explicit WindowRecovery(SurveyWindow &owner)
      : window(owner), slot(program_recovery_store().new_slot()) {}
  ~WindowRecovery() { timer.disconnect(); }
  WindowRecovery(const WindowRecovery &) = delete;
  WindowRecovery &operator=(const WindowRecovery &) = delete;

  void watch(Gtk::Widget &widget);
  void watch(const Glib::RefPtr<Gtk::TreeStore> &store);
  void note_change();
  void write_now();
  void forget();
  void on_hide();
  bool kept() const { return program_recovery_store().has_copy(slot); }

 private:
  void schedule(gint64 now);
  bool on_timer();

  SurveyWindow &window;
  const int slot;
  sigc::connection timer;
  gint64 last_change = 0;
  gint64 first_unkept = 0;
};

namespace {

// One line for a run of failures, not one per attempt: a full disk must not
// flood the terminal, and the survey itself is still in its window. Set by
// the store's writer thread.
std::atomic<bool> autosave_failing{false};

void note_write_result(const std::string &error) {
  if (error.empty()) {
    autosave_failing = false;
    return;
  }
  if (autosave_failing.exchange(true)) return;
  std::printf("Autosave failed, the survey is only in its window until it is saved: %s\n",
              error.c_str());
  std::fflush(stdout);
}

}  // namespace

void WindowRecovery::watch(Gtk::Widget &widget) {
  auto changed = sigc::mem_fun(*this, &WindowRecovery::note_change);
  if (auto *entry = dynamic_cast<Gtk::Entry *>(&widget))
    entry->signal_changed().connect(changed);
  else if (auto *combo = dynamic_cast<Gtk::ComboBox *>(&widget))
    combo->signal_changed().connect(changed);
  else if (auto *toggle = dynamic_cast<Gtk::ToggleButton *>(&widget))
    toggle->signal_toggled().connect(changed);
  if (auto *container = dynamic_cast<Gtk::Container *>(&widget))
    for (Gtk::Widget *child : container->get_children()) watch(*child);
}

void WindowRecovery::watch(const Glib::RefPtr<Gtk::TreeStore> &store) {
  store->signal_row_changed().connect(
      sigc::hide(sigc::hide(sigc::mem_fun(*this, &WindowRecovery::note_change))));
}

void WindowRecovery::note_change() {
  last_change = g_get_monotonic_time();
  if (!timer.connected()) {
    first_unkept = last_change;
    schedule(last_change);
  }
}

void WindowRecovery::schedule(gint64 now) {
  const gint64 quiet_until = last_change + RECOVERY_QUIET_MS * G_GINT64_CONSTANT(1000);
  const gint64 latest = first_unkept + RECOVERY_LONGEST_MS * G_GINT64_CONSTANT(1000);
  const gint64 due = std::min(quiet_until, latest);
  const unsigned wait_ms = due > now ? static_cast<unsigned>((due - now + 999) / 1000) : 0;
  timer = Glib::signal_timeout().connect(sigc::mem_fun(*this, &WindowRecovery::on_timer), wait_ms);
}

bool WindowRecovery::on_timer() {
  const gint64 now = g_get_monotonic_time();
  const gint64 quiet_until = last_change + RECOVERY_QUIET_MS * G_GINT64_CONSTANT(1000);
  const gint64 latest = first_unkept + RECOVERY_LONGEST_MS * G_GINT64_CONSTANT(1000);
  if (now < quiet_until && now < latest) {
    schedule(now);
    return false;
  }
  timer.disconnect();
  write_now();
  return false;
}

void WindowRecovery::write_now() {
  timer.disconnect();
  SurveyState &survey = window.survey;
  if (survey.is_uploaded) return;
  RecoveryStore &store = program_recovery_store();
  // The scratch text may be what a caller is about to use.
  const std::string scratch = survey.document_text;
  const bool changed = window.survey_has_changes();
  std::string error_text;
  // The text a save would write; a survey whose document cannot be made
  // keeps the copy it has.
  const bool made = changed && window.build_survey_xml(error_text, false) == STATUS_OK;
  const std::string text = survey.document_text;
  survey.document_text = scratch;
  if (!changed) {
    store.remove(slot);
    return;
  }
  // Like a save: a survey without a location cannot be opened again.
  if (!made || survey.subregion_code.empty()) return;
  // Written, synced and renamed on the store's own thread: a key pressed
  // meanwhile waits for none of it.
  store.write_later(slot, text, survey.file_path, survey.file_etag, note_write_result);
}

void WindowRecovery::forget() {
  timer.disconnect();
  program_recovery_store().remove(slot);
}

void WindowRecovery::on_hide() {
  timer.disconnect();
  if (!program_recovery_store().has_copy(slot)) return;
  const std::string scratch = window.survey.document_text;
  // Hidden with changes only when nobody could be asked: keep them.
  if (!window.survey_has_changes()) forget();
  window.survey.document_text = scratch;
}

void SurveyWindow::setup_recovery() {
  if (!autosave_enabled()) return;
  recovery = std::make_shared<WindowRecovery>(*this);
  const std::vector<Gtk::Widget *> pages = {member_page, location_page, conditions_page,
                                            listed_page, unlisted_page, confirm_page};
  for (Gtk::Widget *page : pages) recovery->watch(*page);
  recovery->watch(listed_store);
  recovery->watch(unlisted_store);
  notebook->signal_switch_page().connect(
      sigc::hide(sigc::hide(sigc::mem_fun(*recovery, &WindowRecovery::write_now))));
  signal_hide().connect(sigc::mem_fun(*recovery, &WindowRecovery::on_hide));
}

void SurveyWindow::write_recovery_copy() {
  if (!recovery) return;
  recovery->write_now();
  program_recovery_store().wait_written();
}

void SurveyWindow::forget_recovery_copy() {
  if (recovery) recovery->forget();
}

void SurveyWindow::forget_recovery_copies_of(const std::string &path) {
  if (recovery) program_recovery_store().remove_copies_of(path);
}

namespace {

const char *const RECOVER_TITLE = "Recover Unsaved Surveys?";
const char *const DISCARD_TITLE = "Discard Unsaved Surveys?";
const char *const DAMAGED_TITLE = "Damaged Recovery Copies";

Glib::ustring escaped(const std::string &text) { return Glib::Markup::escape_text(text); }

// A path below the home folder as "~/...", as the user knows it.
std::string shown_path(const std::string &path) {
  const std::string home = std::string(g_get_home_dir()) + "/";
  return path.compare(0, home.size(), home) == 0 ? "~/" + path.substr(home.size()) : path;
}

Glib::ustring offer_text(MyApp &app, const std::vector<OrphanCopy> &copies) {
  Glib::ustring text =
      "MAROLA Survey ended before these surveys were saved; their last changes were kept:\n";
  for (const OrphanCopy &copy : copies) {
    std::string description = describe_survey_file(app, copy.path);
    if (description.empty()) description = "Survey";
    text += "\n<b>" + escaped(description) + "</b>\n    last written " +
            recovery_time_text(copy.info.written) + ", ";
    text += copy.info.origin_path.empty()
                ? Glib::ustring("never saved")
                : "changes to the saved file " + escaped(shown_path(copy.info.origin_path));
    text += "\n";
  }
  text +=
      "\nRecover opens each in a window of its own, to be saved as usual.\n"
      "Discard deletes them.\nLater keeps them for the next start.";
  return text;
}

bool confirm_discard(SurveyWindow &parent, size_t count) {
  const Glib::ustring text = "Really delete " + std::to_string(count) +
                             (count == 1 ? " unsaved survey" : " unsaved surveys") +
                             "?\nTheir changes <b>cannot be recovered</b> afterwards.";
  return run_question(parent, DISCARD_TITLE, text, Gtk::MESSAGE_WARNING,
                      {{"Discard", Gtk::RESPONSE_ACCEPT}, {"gtk-cancel", Gtk::RESPONSE_CANCEL}},
                      Gtk::RESPONSE_CANCEL) == Gtk::RESPONSE_ACCEPT;
}

void report_damaged(const std::vector<DamagedCopy> &damaged) {
  std::string list;
  for (const DamagedCopy &copy : damaged)
    list += "\n" + escaped(copy.kept_at) + ": " + escaped(copy.reason);
  show_error_titled(DAMAGED_TITLE,
                    "These recovery copies are not readable surveys. They were not deleted; "
                    "they are kept here:%s",
                    list.c_str());
}

// The recovered survey counts as changed, so closing asks to save it, and
// is tied to the file it came from, so a save replaces that file (when no
// one else changed it meanwhile).
SurveyWindow *recover(MyApp &app, const OrphanCopy &copy) {
  SurveyWindow *fresh = make_kept_survey_window(app);
  if (fresh->load_survey(copy.path) != STATUS_OK) {
    discard_kept_window(fresh);
    return nullptr;
  }
  fresh->survey.file_path = copy.info.origin_path;
  fresh->survey.file_etag = copy.info.origin_etag;
  fresh->survey.saved_text.clear();
  fresh->survey.saved_text_no_member.clear();
  fresh->write_recovery_copy();
  fresh->show();
  return fresh;
}

}  // namespace

std::vector<SurveyWindow *> offer_recovered_surveys(SurveyWindow &first) {
  std::vector<SurveyWindow *> opened;
  if (!autosave_enabled()) return opened;
  MyApp &app = *first.app;
  RecoveryStore &store = program_recovery_store();
  std::vector<DamagedCopy> damaged;
  const std::vector<OrphanCopy> copies = store.take_orphans(
      [&app](const std::string &path) { read_survey_file(path, app.contact_email); }, damaged);
  if (!damaged.empty()) report_damaged(damaged);
  if (copies.empty()) return opened;

  const int answer =
      run_question(first, RECOVER_TITLE, offer_text(app, copies), Gtk::MESSAGE_QUESTION,
                   {{"Recover", Gtk::RESPONSE_ACCEPT},
                    {"Discard", Gtk::RESPONSE_REJECT},
                    {"Later", Gtk::RESPONSE_CANCEL}},
                   Gtk::RESPONSE_ACCEPT);
  if (answer == Gtk::RESPONSE_ACCEPT) {
    for (const OrphanCopy &copy : copies) {
      SurveyWindow *fresh = recover(app, copy);
      if (!fresh) continue;
      opened.push_back(fresh);
      // The old copy goes only once the new window keeps one of its own.
      if (fresh->recovery && fresh->recovery->kept()) store.discard(copy);
    }
    if (!opened.empty() && !first.survey_has_changes()) first.hide();
  } else if (answer == Gtk::RESPONSE_REJECT && confirm_discard(first, copies.size())) {
    for (const OrphanCopy &copy : copies) store.discard(copy);
  }
  store.release_orphans();
  return opened;
}
