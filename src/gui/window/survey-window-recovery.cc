// Recovery copies of a window's unsaved changes, and the offer of the copies
// a killed or crashed program left behind.
#include <glibmm/main.h>
#include <glibmm/markup.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/app/my-app.h"
#include "core/base/i18n.h"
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
#include "gui/base/icons.h"
#include "gui/dialogs/question-dialog.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/window/survey-window.h"
#include "gui/base/widget-changes.h"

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
  void watch(const Glib::RefPtr<Gtk::TreeModel> &store);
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
  connect_to_changes(widget, sigc::mem_fun(*this, &WindowRecovery::note_change));
}

void WindowRecovery::watch(const Glib::RefPtr<Gtk::TreeModel> &store) {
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

const char *const RECOVER_TITLE = N_("Recover Unsaved Surveys?");
const char *const DISCARD_TITLE = N_("Discard Unsaved Surveys?");
const char *const DAMAGED_TITLE = N_("Damaged Recovery Copies");

// Answers of the question about a survey whose file moved since.
enum MovedAnswer { SAVE_AS_NEW = 1, DISCARD_COPY = 2 };

Glib::ustring escaped(const std::string &text) { return Glib::Markup::escape_text(text); }

// A path below the home folder as "~/...", as the user knows it; a very long
// one with its middle left out, so that the offer stays readable.
std::string shown_path(const std::string &path) {
  constexpr Glib::ustring::size_type LONGEST = 120, HEAD = 50;
  const std::string home = std::string(g_get_home_dir()) + "/";
  const std::string near =
      path.compare(0, home.size(), home) == 0 ? "~/" + path.substr(home.size()) : path;
  gchar *display = g_filename_display_name(near.c_str());
  Glib::ustring shown = display;
  g_free(display);
  if (shown.size() > LONGEST)
    shown = shown.substr(0, HEAD) + "…" + shown.substr(shown.size() - (LONGEST - HEAD - 1));
  return shown.raw();
}

Glib::ustring copy_list(MyApp &app, const std::vector<OrphanCopy> &copies) {
  Glib::ustring text;
  for (const OrphanCopy &copy : copies) {
    std::string description = describe_survey_file(app, copy.path);
    if (description.empty()) description = _("Survey");
    text += (text.empty() ? "" : "\n") + Glib::ustring("<b>") + escaped(description) +
            "</b>\n    " +
            Glib::ustring::compose(_("last written %1"), recovery_time_text(copy.info.written)) +
            ", ";
    text += copy.info.origin_path.empty()
                ? Glib::ustring(_("never saved"))
                : Glib::ustring::compose(_("changes to the saved file %1"),
                                         escaped(shown_path(copy.info.origin_path)));
    text += "\n";
  }
  return text;
}

Gtk::Label &offer_label(const Glib::ustring &markup) {
  auto *label = Gtk::make_managed<Gtk::Label>();
  label->set_markup(markup);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // A wrapped label asks for the width of its longest line; bounded, the
  // list's scroller asks for the height the text really takes at that width.
  label->set_max_width_chars(72);
  label->set_selectable(false);
  return *label;
}

// The list scrolls within half the screen, so that however many copies
// there are, the buttons below it stay on screen.
int list_height_limit(Gtk::Window &parent) {
  Gdk::Rectangle area(0, 0, 1024, 768);
  Glib::RefPtr<Gdk::Display> display = Gdk::Display::get_default();
  Glib::RefPtr<Gdk::Monitor> monitor =
      parent.get_window() ? display->get_monitor_at_window(parent.get_window())
                          : display->get_primary_monitor();
  if (!monitor) monitor = display->get_monitor(0);
  if (monitor) monitor->get_workarea(area);
  return std::max(120, area.get_height() / 2);
}

int run_offer(Gtk::Window &parent, MyApp &app, const std::vector<OrphanCopy> &copies) {
  Gtk::Dialog dialog(_(RECOVER_TITLE), parent, true);
  give_app_icons(dialog);
  Gtk::Box &content = *dialog.get_content_area();
  content.set_spacing(12);
  content.set_border_width(12);
  content.pack_start(offer_label(_("MAROLA Survey ended before these surveys were saved; their "
                                   "last changes were kept:")),
                     Gtk::PACK_SHRINK);
  auto *scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  scroller->set_max_content_height(list_height_limit(parent));
  scroller->add(offer_label(copy_list(app, copies)));
  content.pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  content.pack_start(
      offer_label(_("Recover opens each in a window of its own, to be saved as usual.\n"
                    "Discard deletes them.\nLater keeps them for the next start.")),
      Gtk::PACK_SHRINK);
  dialog.add_button(_("Recover"), Gtk::RESPONSE_ACCEPT);
  dialog.add_button(_("Discard"), Gtk::RESPONSE_REJECT);
  dialog.add_button(_("Later"), Gtk::RESPONSE_CANCEL);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  dialog.show_all();
  return dialog.run();
}

bool confirm_discard(SurveyWindow &parent, size_t count) {
  const Glib::ustring text = Glib::ustring::compose(
      P_("Really delete %1 unsaved survey?\nTheir changes <b>cannot be recovered</b> afterwards.",
         "Really delete %1 unsaved surveys?\nTheir changes <b>cannot be recovered</b> afterwards.",
         count),
      count);
  return run_question(parent, _(DISCARD_TITLE), text, Gtk::MESSAGE_WARNING,
                      {{_("Discard"), Gtk::RESPONSE_ACCEPT}, {"gtk-cancel", Gtk::RESPONSE_CANCEL}},
                      Gtk::RESPONSE_CANCEL) == Gtk::RESPONSE_ACCEPT;
}

void report_damaged(const std::vector<DamagedCopy> &damaged) {
  std::string moved, stayed;
  for (const DamagedCopy &copy : damaged) {
    const std::string line = "\n" + escaped(copy.kept_at) + ": " + escaped(copy.reason);
    if (copy.not_moved_because.empty())
      moved += line;
    else
      stayed += line + " " +
                Glib::ustring::compose(_("(could not be moved into damaged/: %1)"),
                                       escaped(copy.not_moved_because))
                    .raw();
  }
  std::string text;
  if (!moved.empty())
    text = _("These recovery copies are not readable surveys. They were not deleted; "
             "they are kept here:") +
           moved;
  if (!stayed.empty())
    text += (text.empty() ? "" : "\n\n") +
            std::string(_("These recovery copies are not readable surveys. They were not "
                          "deleted; they were left where they are:")) +
            stayed;
  show_error_titled(_(DAMAGED_TITLE), "%s", text.c_str());
}

// The recovered survey counts as changed, so closing asks to save it, and
// is tied to the file it came from, so a save replaces that file (when no
// one else changed it meanwhile).
SurveyWindow *recover(MyApp &app, const OrphanCopy &copy, bool tied = true) {
  SurveyWindow *fresh = make_kept_survey_window(app);
  if (fresh->load_survey(copy.path) != STATUS_OK) {
    discard_kept_window(fresh);
    return nullptr;
  }
  fresh->survey.file_path = tied ? copy.info.origin_path : std::string();
  fresh->survey.file_etag = tied ? copy.info.origin_etag : std::string();
  fresh->survey.saved_text.clear();
  fresh->survey.saved_text_no_member.clear();
  fresh->write_recovery_copy();
  fresh->show();
  return fresh;
}

const char *state_name(MyApp::WhichDir state) {
  // The folder's name as the start page shows it; on disk it stays English.
  return state == MyApp::UPLOADED ? _("Uploaded") : _("Ready To Upload");
}

// The saved file of a recovered survey moved on (marked or uploaded by
// another window or program): saving over where it was would make a second
// live copy of it, and from "Uploaded" send the same dive twice.
int ask_about_moved(SurveyWindow &parent, MyApp &app, const OrphanCopy &copy,
                    const std::string &moved, MyApp::WhichDir where) {
  std::string description = describe_survey_file(app, copy.path);
  if (description.empty()) description = _("Survey");
  const Glib::ustring already =
      where == MyApp::UPLOADED
          ? _("That survey was already uploaded: the recovered changes are not part of it, and "
              "it cannot take them any more.")
          : _("That survey is ready to upload without the recovered changes.");
  const Glib::ustring text =
      "<b>" + escaped(description) + "</b>\n" +
      Glib::ustring::compose(_("Its saved file was moved to “%1” since the changes were kept:"),
                             state_name(where)) +
      "\n    " + escaped(shown_path(moved)) + "\n\n" + already + "\n\n" +
      _("Save as New Survey keeps the recovered work as a survey of its own in “In Progress”.\n"
        "Discard deletes the recovered changes.");
  return run_question(parent, _("Recovered Survey Has Moved"), text, Gtk::MESSAGE_WARNING,
                      {{_("Save as New Survey"), SAVE_AS_NEW}, {_("Discard"), DISCARD_COPY}},
                      SAVE_AS_NEW);
}

// Recovers one copy; the old copy goes once the new window keeps the work
// (in a copy of its own, or in a saved file).
SurveyWindow *recover_one(SurveyWindow &first, MyApp &app, RecoveryStore &store,
                          const OrphanCopy &copy) {
  MyApp::WhichDir where = MyApp::IN_PROGRESS;
  const std::string moved = find_moved_survey(app, copy.info.origin_path, where);
  if (moved.empty()) {
    SurveyWindow *fresh = recover(app, copy);
    if (fresh && fresh->recovery && fresh->recovery->kept()) store.discard(copy);
    return fresh;
  }
  const int answer = ask_about_moved(first, app, copy, moved, where);
  if (answer == DISCARD_COPY) store.discard(copy);
  if (answer != SAVE_AS_NEW) return nullptr;
  SurveyWindow *fresh = recover(app, copy, false);
  if (!fresh) return nullptr;
  if (fresh->save_as_new_survey(MyApp::IN_PROGRESS, SAVE_SILENT) == STATUS_OK ||
      (fresh->recovery && fresh->recovery->kept()))
    store.discard(copy);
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

  const int answer = run_offer(first, app, copies);
  if (answer == Gtk::RESPONSE_ACCEPT) {
    for (const OrphanCopy &copy : copies)
      if (SurveyWindow *fresh = recover_one(first, app, store, copy)) opened.push_back(fresh);
    if (!opened.empty() && !first.survey_has_changes()) first.hide();
  } else if (answer == Gtk::RESPONSE_REJECT && confirm_discard(first, copies.size())) {
    for (const OrphanCopy &copy : copies) store.discard(copy);
  }
  store.release_orphans();
  return opened;
}
