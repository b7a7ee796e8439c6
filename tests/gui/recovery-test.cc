// Recovery of unsaved surveys: a program killed with SIGKILL while a survey
// was being entered gives it back at the next start, value for value; the
// copy follows the save flow (gone after a save, an abandon, a delete) and
// a full state folder costs one console line, never a dialog.
//
// The killed program is a second process running this test binary in the
// child role (RecoveryChild below): a real MyApp, a real window, the real
// debounce timer in a real main loop, killed without any chance to clean up.
#include "core/survey/recovery.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "core/base/status.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "gui/pages/confirm-panel.h"
#include "core/app/survey-catalogue.h"
#include "gui/window/window-recovery.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"

extern char **environ;

namespace {

void flush() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> names_in(const std::string &folder, const std::string &suffix = "") {
  std::vector<std::string> names;
  if (GDir *dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char *name = g_dir_read_name(dir)) {
      const std::string found = name;
      if (found.size() >= suffix.size() &&
          found.compare(found.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(found);
    }
    g_dir_close(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> copies() { return names_in(recovery_folder(), ".recovery"); }

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// The species marked on both species pages, as (id, abundance code).
const std::map<int, int> MARKS = {{1, 2}, {2, 1}, {4, 3}};

// A survey on every page: member, location, type, date, dive start, zone,
// conditions and several species.
void fill_every_page(SurveyWindow &w) {
  w.member_page->member_id_entry->set_text("123");
  w.member_page->last_name_entry->set_text("Diver");
  flush();
  SurveyPanel1 &place = *w.location_page;
  for (size_t i = 0; i < place.subregion_box->items.size(); i++)
    if (place.subregion_box->items[i].label == "California")
      place.subregion_box->set_active(static_cast<int>(i));
  place.survey_subtype_box->select_id(3);
  place.year_box->set_active(1);
  place.month_box->select_id(7);
  place.mday_box->select_id(4);
  place.dive_start_box->select_id(9);
  place.zonecode_entry->set_text("42010001");
  SurveyPanel2 &conditions = *w.conditions_page;
  conditions.surface_temp_entry->set_text("60");
  conditions.bottom_temp_entry->set_text("58");
  conditions.bottom_time_entry->set_text("45");
  conditions.visibility_box->set_active(1);
  conditions.avg_depth_box->set_active(1);
  conditions.max_depth_box->set_active(2);
  conditions.current_box->set_active(1);
  conditions.habitat_box->set_active(0);
  for (const auto &[id, code] : MARKS) {
    w.abundance_target_species = id;
    w.abun_menu(code);
  }
  w.confirm_page->confirm_bottom_time->set_active(true);
  flush();
}

// What a user sees on the pages, one line per value.
std::vector<std::string> shown_values(SurveyWindow &w) {
  const SurveyPanel1 &place = *w.location_page;
  const SurveyPanel2 &conditions = *w.conditions_page;
  std::vector<std::string> shown = {
      "member " + w.member_page->member_id_entry->get_text(),
      "name " + w.member_page->last_name_entry->get_text(),
      "place " + place.subregion_box->active_label(),
      "type " + place.survey_subtype_box->active_label(),
      "year " + place.year_box->active_label(),
      "month " + std::to_string(place.month_box->active_id()),
      "day " + std::to_string(place.mday_box->active_id()),
      "start " + place.dive_start_box->active_label(),
      "zone " + place.zonecode_entry->get_text(),
      "surface " + conditions.surface_temp_entry->get_text(),
      "bottom " + conditions.bottom_temp_entry->get_text(),
      "units " + conditions.temp_units_box->active_label(),
      "time " + conditions.bottom_time_entry->get_text(),
      "confirmed " + std::to_string(w.confirm_page->confirm_bottom_time->get_active()),
      "visibility " + conditions.visibility_box->active_label(),
      "average " + conditions.avg_depth_box->active_label(),
      "max " + conditions.max_depth_box->active_label(),
      "current " + conditions.current_box->active_label(),
      "habitat " + conditions.habitat_box->active_label(),
  };
  for (const auto &[id, code] : w.survey.species_abundance)
    if (code != 0) shown.push_back("species " + std::to_string(id) + " = " + std::to_string(code));
  return shown;
}

std::string document_of(SurveyWindow &w) {
  std::string error_text;
  w.build_survey_xml(error_text, false);
  return w.survey.document_text;
}

// Runs the main loop for a while, as the program would sit waiting.
void wait_ms(unsigned ms) {
  const gint64 until = g_get_monotonic_time() + ms * G_GINT64_CONSTANT(1000);
  while (g_get_monotonic_time() < until) {
    flush();
    g_usleep(10000);
  }
}

// Standard output through a pipe: a file-size limit would cut a file short.
class PipedStdout {
 public:
  PipedStdout() {
    std::fflush(stdout);
    if (pipe(ends) != 0) return;
    saved = dup(1);
    dup2(ends[1], 1);
  }
  std::string text() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(ends[1]);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    close(ends[0]);
    return got;
  }

 private:
  int ends[2] = {-1, -1};
  int saved = -1;
};

// The child's run: "new" fills a survey; "edit" fills one, saves it, then
// changes a condition and a mark. It writes what it shows and the document
// it would save, waits for its recovery copy, and says so.
class RecoveryChild : public GuiTest {};

TEST_F(RecoveryChild, FillsASurveyAndWaitsToBeKilled) {
  const char *role = std::getenv("MAROLA_RECOVERY_CHILD");
  const char *out = std::getenv("MAROLA_RECOVERY_OUT");
  if (!role || !out) GTEST_SKIP() << "run by RecoveryTest as the program it kills";
  // Long enough to be killed, short enough not to outlive a failed parent.
  alarm(3 * WATCHDOG_SECONDS);
  fill_every_page(*window);
  if (std::string(role) == "edit") {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    window->save_button->clicked();
    flush_events();
    write_file(std::string(out) + ".saved", window->survey.file_path);
    window->conditions_page->surface_temp_entry->set_text("61");
    window->abundance_target_species = 1;
    window->abun_menu(3);
    flush_events();
  }
  const std::string document = document_of(*window);
  // Only the debounce writes it: no page switch, no question.
  while (copies().empty() || read_file(recovery_folder() + "/" + copies()[0]) != document)
    wait_ms(50);
  std::string shown;
  for (const std::string &line : shown_values(*window)) shown += line + "\n";
  write_file(std::string(out) + ".shown", shown);
  write_file(std::string(out) + ".document", document);
  write_file(std::string(out) + ".ready", "ready");
  for (;;) g_main_context_iteration(nullptr, TRUE);
}

class RecoveryTest : public GuiTest {
 protected:
  void TearDown() override {
    for (SurveyWindow *w : opened) w->hide();
    flush_events();
    GuiTest::TearDown();
    // Every case starts with an empty state folder and empty survey folders.
    for (const std::string &folder :
         {recovery_folder(), recovery_folder() + "/damaged", in_progress()})
      for (const std::string &name : names_in(folder)) unlink((folder + "/" + name).c_str());
  }

  std::string in_progress() {
    return std::string(g_get_home_dir()) + "/Documents/MAROLA-Survey/In Progress";
  }

  // Starts this binary as the program to kill, and waits until its copy is
  // on disk; `out` receives what it showed.
  pid_t start_child(const std::string &role) {
    out = std::string(std::getenv("MAROLA_TEST_ROOT")) + "/child-" + role;
    setenv("MAROLA_RECOVERY_CHILD", role.c_str(), 1);
    setenv("MAROLA_RECOVERY_OUT", out.c_str(), 1);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=RecoveryChild.*";
    char *argv[] = {self, filter, nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, environ), 0);
    unsetenv("MAROLA_RECOVERY_CHILD");
    unsetenv("MAROLA_RECOVERY_OUT");
    for (int tries = 0; tries < 400 && !g_file_test((out + ".ready").c_str(), G_FILE_TEST_EXISTS);
         ++tries) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "the program ended by itself";
        return -1;
      }
      g_usleep(100000);
    }
    EXPECT_TRUE(g_file_test((out + ".ready").c_str(), G_FILE_TEST_EXISTS)) << "no copy written";
    return pid;
  }

  static void kill_child(pid_t pid) {
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }

  std::vector<std::string> child_shown() {
    std::vector<std::string> lines;
    std::istringstream in(read_file(out + ".shown"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The start of the program after the crash, answering its offer.
  void restart_and_recover(DialogAnswerer &dialogs) {
    dialogs.answer("Recover");
    opened = offer_recovered_surveys(*window);
    flush_events();
  }

  std::string out;
  std::vector<SurveyWindow *> opened;
};

TEST_F(RecoveryTest, ASurveyEnteredOnEveryPageSurvivesAKill) {
  const pid_t pid = start_child("new");
  {
    // Alive, the other program's copy is not this one's to offer.
    DialogAnswerer none;
    EXPECT_TRUE(offer_recovered_surveys(*window).empty());
    EXPECT_TRUE(none.seen().empty());
  }
  kill_child(pid);
  // Never a survey file: nothing in the survey folders, nothing listed, and
  // no name the open dialog's filter would show.
  EXPECT_TRUE(names_in(in_progress()).empty());
  for (const std::string &name : names_in(recovery_folder()))
    EXPECT_FALSE(contains(name, ".MAROLA-Survey") || contains(name, ".MAROLA_survey")) << name;
  EXPECT_TRUE(list_ready_to_upload(*app).empty());
  window->start_page->refresh_survey_list();
  for (const std::string &row : tree_rows(window->start_page->survey_tree_view,
                                          window->start_page->survey_columns.label.index()))
    EXPECT_FALSE(contains(row, "Diver") || contains(row, "California")) << row;

  DialogAnswerer dialogs;
  restart_and_recover(dialogs);

  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.seen()[0].title, "Recover Unsaved Surveys?");
  EXPECT_EQ(dialogs.seen()[0].buttons, (std::vector<std::string>{"Recover", "Discard", "Later"}));
  EXPECT_TRUE(contains(dialogs.seen()[0].text, "Member 123 - Fish - ")) << dialogs.seen()[0].text;
  EXPECT_TRUE(contains(dialogs.seen()[0].text, "never saved")) << dialogs.seen()[0].text;
  ASSERT_EQ(opened.size(), 1u);
  SurveyWindow &recovered = *opened[0];
  EXPECT_TRUE(recovered.get_visible());
  EXPECT_FALSE(window->get_visible()) << "the untouched start window gave way";
  EXPECT_EQ(shown_values(recovered), child_shown());
  EXPECT_EQ(recovered.survey.species_abundance, MARKS);
  EXPECT_EQ(document_of(recovered), read_file(out + ".document"));
  EXPECT_TRUE(recovered.survey_has_changes()) << "closing must ask to save it";
  EXPECT_EQ(recovered.survey.file_path, "");
  EXPECT_EQ(copies().size(), 1u) << "the new window keeps its own copy, the old one is gone";

  dialogs.answer("OK");
  recovered.save_button->clicked();
  flush_events();
  const std::vector<std::string> saved = names_in(in_progress());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(read_file(in_progress() + "/" + saved[0]), read_file(out + ".document"));
  EXPECT_TRUE(copies().empty()) << "a saved survey needs no recovery copy";
}

TEST_F(RecoveryTest, AnEditedSavedSurveyIsRecoveredOverItsOwnFile) {
  const pid_t pid = start_child("edit");
  kill_child(pid);
  const std::string original = read_file(out + ".saved");
  ASSERT_FALSE(original.empty());

  DialogAnswerer dialogs;
  restart_and_recover(dialogs);
  ASSERT_EQ(opened.size(), 1u);
  const std::string home = std::string(g_get_home_dir()) + "/";
  ASSERT_EQ(original.compare(0, home.size(), home), 0);
  EXPECT_TRUE(
      contains(dialogs.last().text, "changes to the saved file ~/" + original.substr(home.size())))
      << dialogs.last().text;
  SurveyWindow &recovered = *opened[0];
  EXPECT_EQ(shown_values(recovered), child_shown());
  EXPECT_EQ(recovered.survey.file_path, original);
  EXPECT_NE(read_file(original), read_file(out + ".document")) << "the file has the old state";

  dialogs.answer("OK");
  recovered.save_button->clicked();
  flush_events();
  EXPECT_EQ(names_in(in_progress()).size(), 1u) << "replaced, not saved a second time";
  EXPECT_EQ(read_file(original), read_file(out + ".document"));
  EXPECT_TRUE(copies().empty());
}

// Every way a survey stops having unsaved changes takes its copy along.
TEST_F(RecoveryTest, TheCopyGoesWhenNothingIsUnsaved) {
  struct Case {
    const char *name;
    std::vector<const char *> answers;
    std::function<void(SurveyWindow &)> act;
  };
  const std::vector<Case> cases = {
      {"saved for later", {"OK"}, [](SurveyWindow &w) { w.save_button->clicked(); }},
      {"No in the unsaved-changes question", {"gtk-no"}, [](SurveyWindow &w) { w.quit_program(); }},
      {"closed once the change was undone",
       {},
       [](SurveyWindow &w) {
         w.save_survey(MyApp::IN_PROGRESS, SAVE_SILENT);
         w.conditions_page->surface_temp_entry->set_text("70");
         w.write_recovery_copy();
         ASSERT_EQ(copies().size(), 1u);
         w.conditions_page->surface_temp_entry->set_text("60");
         w.close_survey();
       }},
      {"its file deleted",
       {"gtk-yes"},
       [](SurveyWindow &w) {
         w.save_survey(MyApp::IN_PROGRESS, SAVE_SILENT);
         w.conditions_page->surface_temp_entry->set_text("70");
         w.write_recovery_copy();
         ASSERT_EQ(copies().size(), 1u);
         w.confirm_and_delete(w.survey.file_path);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SurveyWindow> w = make_window();
    fill_every_page(*w);
    EXPECT_TRUE(copies().empty()) << "a change alone writes nothing at once";
    w->go_to_page(w->confirm_page->page_number);
    flush_events();
    ASSERT_EQ(copies().size(), 1u) << "a page switch writes the copy";
    DialogAnswerer dialogs;
    for (const char *answer : c.answers) dialogs.answer(answer);
    c.act(*w);
    flush_events();
    EXPECT_TRUE(copies().empty());
    w->hide();
    flush_events();
    for (const std::string &name : names_in(in_progress()))
      unlink((in_progress() + "/" + name).c_str());
  }
}

TEST_F(RecoveryTest, TheUnsavedChangesQuestionIsPrecededByACopy) {
  fill_every_page(*window);
  ASSERT_TRUE(copies().empty());
  std::vector<std::string> seen_then;
  DialogAnswerer dialogs;
  dialogs.answer("gtk-cancel", [&](GtkDialog *) {
    seen_then = copies();
    return true;
  });
  EXPECT_FALSE(window->check_file_save_okay("closing this survey"));
  EXPECT_EQ(seen_then.size(), 1u) << "a crash during the question loses nothing";
  EXPECT_EQ(copies().size(), 1u) << "Cancel keeps it";
}

// A full state folder: one line on standard output however often the copy
// is tried, no dialog, and the survey still in its window; once there is
// room again the copy is written.
TEST_F(RecoveryTest, AFullStateFolderFailsQuietly) {
  fill_every_page(*window);
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = 100;
  std::string printed;
  {
    DialogAnswerer no_dialogs;
    PipedStdout capture;
    setrlimit(RLIMIT_FSIZE, &tight);
    for (int page : {2, 3, 4, 5, 6, 1}) {
      window->conditions_page->surface_temp_entry->set_text(std::to_string(60 + page));
      window->go_to_page(page);
      flush_events();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    printed = capture.text();
    EXPECT_TRUE(no_dialogs.seen().empty());
  }
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_TRUE(contains(printed, "Autosave failed")) << printed;
  EXPECT_TRUE(contains(printed, "File too large")) << printed;
  EXPECT_TRUE(copies().empty());
  EXPECT_TRUE(window->survey_has_changes());
  EXPECT_EQ(window->conditions_page->surface_temp_entry->get_text(), "61");

  window->go_to_page(2);
  flush_events();
  EXPECT_EQ(copies().size(), 1u);
}

// The copy is written once the user pauses, not on the keystroke itself.
TEST_F(RecoveryTest, TypingWritesTheCopyAfterAPause) {
  fill_every_page(*window);
  window->go_to_page(3);
  flush_events();
  ASSERT_EQ(copies().size(), 1u);
  const std::string copy = recovery_folder() + "/" + copies()[0];
  const std::string before = read_file(copy);
  for (const char *typed : {"6", "62", "62.", "62.5"}) {
    window->conditions_page->bottom_temp_entry->set_text(typed);
    flush_events();
  }
  EXPECT_EQ(read_file(copy), before) << "not on every keystroke";
  wait_ms(RECOVERY_QUIET_MS + 1000);
  EXPECT_TRUE(contains(read_file(copy), "<bottom_temp>62.5</bottom_temp>"));
}

TEST_F(RecoveryTest, LaterKeepsThemAndDiscardAsksFirst) {
  // A copy left by a program that is gone: this window's document under a
  // dead owner's name.
  fill_every_page(*window);
  const std::string document = document_of(*window);
  g_mkdir_with_parents(recovery_folder().c_str(), 0700);
  const std::string orphan = recovery_folder() + "/p1-1.recovery";
  write_file(orphan, document);
  struct Step {
    std::vector<const char *> answers;
    bool kept;
  };
  for (const Step &step : {Step{{"Later"}, true}, Step{{"Discard", "gtk-cancel"}, true},
                           Step{{"Discard", "Discard"}, false}}) {
    SCOPED_TRACE(step.answers.back());
    DialogAnswerer dialogs;
    for (const char *answer : step.answers) dialogs.answer(answer);
    EXPECT_TRUE(offer_recovered_surveys(*window).empty());
    ASSERT_EQ(dialogs.seen().size(), step.answers.size());
    if (step.answers.size() > 1) {
      EXPECT_EQ(dialogs.seen()[1].title, "Discard Unsaved Surveys?");
    }
    EXPECT_EQ(g_file_test(orphan.c_str(), G_FILE_TEST_EXISTS), step.kept);
  }
}

TEST_F(RecoveryTest, ADamagedCopyIsReportedAndKeptAside) {
  g_mkdir_with_parents(recovery_folder().c_str(), 0700);
  write_file(recovery_folder() + "/p1-1.recovery", "<?xml version=\"1.0\"?>\n<Something/>\n");
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  EXPECT_TRUE(offer_recovered_surveys(*window).empty());
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.last().title, "Damaged Recovery Copies");
  EXPECT_TRUE(contains(dialogs.last().text, "Not a valid saved MAROLA Survey"))
      << dialogs.last().text;
  EXPECT_EQ(read_file(recovery_folder() + "/damaged/p1-1.recovery"),
            "<?xml version=\"1.0\"?>\n<Something/>\n");
  DialogAnswerer again;
  EXPECT_TRUE(offer_recovered_surveys(*window).empty()) << "reported once, kept aside";
}

}  // namespace

namespace {

// The recovered survey is saved through the normal save path, so a file
// another program changed since the crash is not overwritten.
TEST_F(RecoveryTest, ARecoveredSaveKeepsAFileChangedSince) {
  fill_every_page(*window);
  ASSERT_EQ(window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  const std::string original = window->survey.file_path;
  window->conditions_page->surface_temp_entry->set_text("75");
  const std::string edited = document_of(*window);
  g_mkdir_with_parents(recovery_folder().c_str(), 0700);
  write_file(recovery_folder() + "/p1-1.recovery", edited);
  write_file(recovery_folder() + "/p1-1.info",
             "origin=" + original + "\norigin-etag=" + window->survey.file_etag + "\n");
  window->survey.saved_text = edited;
  // Another program rewrites the saved file after the crash.
  g_usleep(20000);
  write_file(original, read_file(original) + "<!-- theirs -->\n");
  const std::string theirs = read_file(original);

  DialogAnswerer dialogs;
  restart_and_recover(dialogs);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->survey.file_path, original);
  dialogs.answer("OK");
  EXPECT_NE(opened[0]->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  EXPECT_EQ(dialogs.last().title, "ERROR: Survey NOT Saved!!!");
  EXPECT_EQ(read_file(original), theirs);
  EXPECT_TRUE(opened[0]->survey_has_changes());
  EXPECT_EQ(copies().size(), 1u) << "a failed save keeps the copy";
}

}  // namespace

namespace {

// The saved file of a recovered survey was marked or uploaded by another
// program after the crash: the diver is told where it went, and the work is
// saved as a new survey of its own (never over where the file was, never
// making an uploaded survey uploadable twice) or discarded.
TEST_F(RecoveryTest, ASurveyWhoseFileMovedOnIsSavedAsNewOrDiscarded) {
  struct Case {
    const char *name;
    MyApp::WhichDir moved_to;
    const char *folder_name;
    const char *answer;
  };
  for (const Case &c :
       {Case{"uploaded, saved as new", MyApp::UPLOADED, "Uploaded", "Save as New Survey"},
        Case{"ready, discarded", MyApp::READY_TO_UPLOAD, "Ready To Upload", "Discard"}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SurveyWindow> w = make_window();
    fill_every_page(*w);
    ASSERT_EQ(w->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
    const std::string original = w->survey.file_path;
    w->conditions_page->surface_temp_entry->set_text("75");
    const std::string edited = document_of(*w);
    w->survey.saved_text = edited;
    g_mkdir_with_parents(recovery_folder().c_str(), 0700);
    write_file(recovery_folder() + "/p1-1.recovery", edited);
    write_file(recovery_folder() + "/p1-1.info",
               "origin=" + original + "\norigin-etag=" + w->survey.file_etag + "\n");
    const std::string name = original.substr(original.rfind('/') + 1);
    const std::string moved = app->survey_dir(c.moved_to) + "/" + name;
    ASSERT_EQ(rename(original.c_str(), moved.c_str()), 0);
    const std::string moved_text = read_file(moved);

    DialogAnswerer dialogs;
    dialogs.answer("Recover").answer(c.answer);
    opened = offer_recovered_surveys(*window);
    flush_events();
    ASSERT_EQ(dialogs.seen().size(), 2u);
    const DialogAnswerer::Seen &question = dialogs.seen()[1];
    EXPECT_EQ(question.title, "Recovered Survey Has Moved");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Save as New Survey", "Discard"}));
    EXPECT_TRUE(contains(question.text, std::string("moved to “") + c.folder_name + "”"))
        << question.text;
    EXPECT_TRUE(contains(question.text, "/" + name)) << question.text;
    EXPECT_EQ(read_file(moved), moved_text) << "the moved file is left as it is";
    EXPECT_TRUE(copies().empty());
    if (std::string(c.answer) == "Discard") {
      EXPECT_TRUE(opened.empty());
      EXPECT_TRUE(names_in(in_progress()).empty()) << "no second live copy";
    } else {
      ASSERT_EQ(opened.size(), 1u);
      const std::string fresh =
          in_progress() + "/" + name.substr(0, name.size() - 14) + "-1.MAROLA-Survey";
      EXPECT_EQ(names_in(in_progress()).size(), 1u);
      EXPECT_EQ(opened[0]->survey.file_path, fresh) << "a name of its own";
      EXPECT_TRUE(contains(read_file(fresh), "<surface_temp>75</surface_temp>"));
      EXPECT_FALSE(opened[0]->survey_has_changes());
    }
    for (SurveyWindow *shown : opened) shown->hide();
    opened.clear();
    w->hide();
    flush_events();
    unlink(moved.c_str());
    for (const std::string &left : names_in(in_progress()))
      unlink((in_progress() + "/" + left).c_str());
  }
}

// Twenty copies left behind: the offer lists them all in a scrolled area
// and its buttons stay on a 1024 × 768 screen; a very long path is shown
// with its middle left out.
TEST_F(RecoveryTest, TheOfferOfManyCopiesFitsOnTheScreen) {
  fill_every_page(*window);
  const std::string document = document_of(*window);
  g_mkdir_with_parents(recovery_folder().c_str(), 0700);
  for (int owner = 1; owner <= 20; ++owner)
    write_file(recovery_folder() + "/p" + std::to_string(owner) + "-1.recovery", document);
  const std::string long_origin = "/surveys/" + std::string(3000, 'x') + "/end.MAROLA-Survey";
  write_file(recovery_folder() + "/p7-1.info", "origin=" + long_origin + "\n");
  int dialog_height = 0;
  std::vector<std::pair<int, int>> button_spans;  // top and bottom within the dialog
  DialogAnswerer dialogs;
  dialogs.answer("Later", [&](GtkDialog *dialog) {
    if (!gtk_widget_get_mapped(GTK_WIDGET(dialog))) return false;
    dialog_height = gtk_widget_get_allocated_height(GTK_WIDGET(dialog));
    for (int response : {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT, GTK_RESPONSE_CANCEL}) {
      GtkWidget *button = gtk_dialog_get_widget_for_response(dialog, response);
      int x = 0, y = 0;
      gtk_widget_translate_coordinates(button, GTK_WIDGET(dialog), 0, 0, &x, &y);
      button_spans.emplace_back(y, y + gtk_widget_get_allocated_height(button));
    }
    return true;
  });
  EXPECT_TRUE(offer_recovered_surveys(*window).empty());
  ASSERT_EQ(dialogs.seen().size(), 1u);
  const std::string &text = dialogs.last().text;
  size_t listed = 0;
  for (size_t at = text.find("last written"); at != std::string::npos;
       at = text.find("last written", at + 1))
    ++listed;
  EXPECT_EQ(listed, 20u);
  EXPECT_TRUE(contains(text, "/surveys/xxx")) << text.substr(0, 400);
  EXPECT_TRUE(contains(text, "…")) << "the long path shortened";
  EXPECT_FALSE(contains(text, std::string(200, 'x')));
  EXPECT_GT(dialog_height, 0);
  EXPECT_LE(dialog_height, 768) << "taller than a 1024 × 768 screen";
  ASSERT_EQ(button_spans.size(), 3u);
  for (const auto &[top, bottom] : button_spans) {
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, dialog_height) << "a button outside the dialog";
    EXPECT_LE(bottom, 768);
  }
  for (int owner = 1; owner <= 20; ++owner)
    unlink((recovery_folder() + "/p" + std::to_string(owner) + ".lock").c_str());
}

}  // namespace

namespace {

// A plain file named "damaged" keeps an unreadable copy where it was: the
// report says so, and names no file under damaged/ that is not there.
TEST_F(RecoveryTest, ADamagedCopyThatCouldNotBeMovedIsReportedWhereItStayed) {
  g_mkdir_with_parents(recovery_folder().c_str(), 0700);
  rmdir((recovery_folder() + "/damaged").c_str());  // left empty by an earlier case
  write_file(recovery_folder() + "/damaged", "a plain file");
  const std::string copy = recovery_folder() + "/p1-1.recovery";
  write_file(copy, "<?xml version=\"1.0\"?>\n<Something/>\n");
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  EXPECT_TRUE(offer_recovered_surveys(*window).empty());
  ASSERT_EQ(dialogs.seen().size(), 1u);
  const std::string &text = dialogs.last().text;
  EXPECT_EQ(dialogs.last().title, "Damaged Recovery Copies");
  EXPECT_TRUE(contains(text, "they were left where they are:\n" + copy + ": ")) << text;
  EXPECT_TRUE(contains(text, "could not be moved into damaged/")) << text;
  EXPECT_FALSE(contains(text, "kept here")) << text;
  EXPECT_FALSE(contains(text, "damaged/p1-1.recovery")) << text;
  EXPECT_EQ(read_file(copy), "<?xml version=\"1.0\"?>\n<Something/>\n");
}

}  // namespace
