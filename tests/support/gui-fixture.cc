/*
 * Holds one toolkit application for the whole process and gives each test its own MyApp and window
 * on top of it. The environment object is registered during static initialization, so its SetUp
 * runs before the first test and GuiTest::SetUp can borrow its application. The helpers change or
 * read widgets, and those that change them end in flush_events, so a test sees the settled result.
 * An alarm set per test ends the process if it hangs.
 */
#include "gui-fixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "core/base/debug.h"
#include "core/survey/recovery.h"
#include "gui/base/gtk-presenter.h"
#include "gui/base/icons.h"
#include "gui/base/drop-down-box.h"

namespace {

// Runs as a signal handler, possibly in the middle of a malloc or a stdio call, so it uses only
// write and _exit, which are async-signal-safe.
void on_watchdog(int) {
  static const char message[] = "\n*** watchdog: GUI test still running, giving up\n";
  ssize_t ignored = write(2, message, sizeof message - 1);
  (void)ignored;
  _exit(1);
}

// One toolkit application per process; windows come and go per test.
class GuiEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    application = Gtk::Application::create("org.marola.survey.guitest", Gio::APPLICATION_NON_UNIQUE);
    gtk_init(nullptr, nullptr);
    application->register_application();
    // A critical now aborts the process, while plain warnings still let the run go on.
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    load_app_icons();
    set_presenter(&presenter);
    signal(SIGALRM, on_watchdog);
  }
  void TearDown() override { set_presenter(nullptr); }

  Glib::RefPtr<Gtk::Application> application;
  GtkPresenter presenter;
};

GuiEnvironment *environment() {
  static GuiEnvironment *const instance = [] {
    // GoogleTest takes ownership of the registered environment and deletes it, so nothing here
    // may.
    auto *created = new GuiEnvironment;
    ::testing::AddGlobalTestEnvironment(created);
    return created;
  }();
  return instance;
}

// Registered before main runs the tests.
GuiEnvironment *const registered = environment();

// Searches depth first and returns the first match, so of two rows with equal text the upper one
// wins. An empty iterator, which tests false, means no match.
Gtk::TreeIter find_row(const Gtk::TreeNodeChildren &rows, int column, const std::string &text) {
  for (const auto &row : rows) {
    Glib::ustring value;
    row.get_value(column, value);
    if (value == text)
      return row;
    if (Gtk::TreeIter inner = find_row(row.children(), column, text))
      return inner;
  }
  return Gtk::TreeIter();
}

void add_rows(const Gtk::TreeNodeChildren &rows, int column, int depth,
              std::vector<std::string> &out) {
  for (const auto &row : rows) {
    Glib::ustring value;
    row.get_value(column, value);
    // A row at depth 2 gets four leading spaces, a top-level row none.
    out.push_back(std::string(2 * depth, ' ') + value.raw());
    add_rows(row.children(), column, depth + 1, out);
  }
}

} // namespace

std::string window_data_set_dir() {
  const char *fixtures = getenv("MAROLA_FIXTURES");
  return std::string(fixtures ? fixtures : "tests/fixtures") + "/window-data-set/";
}

void GuiTest::SetUp() {
  alarm(WATCHDOG_SECONDS);
  app = std::make_unique<MyApp>(environment()->application, data_set_dir());
  window = make_window();
}

void GuiTest::TearDown() {
  // The window was built on *app, so it goes first, and pending events run while app still exists.
  // The alarm is cleared last, which keeps teardown under the watchdog too.
  window.reset();
  flush_events();
  app.reset();
  alarm(0);
}

std::unique_ptr<SurveyWindow> GuiTest::make_window() {
  std::unique_ptr<SurveyWindow> made(create_survey_window(*app));
  made->show();
  flush_events();
  return made;
}

void GuiTest::flush_events() {
  // Recovery copies are written on a thread of their own; settling includes
  // what it was asked to write, and what the main loop does after.
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  } while (program_recovery_store().wait_written());
}

void GuiTest::choose(DropDownBox *box, const Glib::ustring &label) {
  for (size_t i = 0; i < box->items.size(); i++) {
    if (box->items[i].label == label) {
      box->set_active(static_cast<int>(i));
      flush_events();
      return;
    }
  }
  ADD_FAILURE() << "no item \"" << label << "\" to choose";
}

std::vector<std::string> GuiTest::tree_rows(Gtk::TreeView *tree, int column) {
  std::vector<std::string> rows;
  add_rows(tree->get_model()->children(), column, 0, rows);
  return rows;
}

bool GuiTest::row_expanded(Gtk::TreeView *tree, int column, const std::string &text) {
  Gtk::TreeIter row = find_row(tree->get_model()->children(), column, text);
  EXPECT_TRUE(row) << "no row " << text;
  return row && tree->row_expanded(tree->get_model()->get_path(row));
}

void GuiTest::put_cursor_on(Gtk::TreeView *tree, int column, const std::string &text) {
  Gtk::TreeIter row = find_row(tree->get_model()->children(), column, text);
  ASSERT_TRUE(row) << "no row " << text;
  // A user can only click a row whose parents are unfolded.
  Gtk::TreeModel::Path path = tree->get_model()->get_path(row);
  // up() changes the path in place, hence the copy. For 2:0:1 the parent is 2:0 and gets unfolded;
  // for a top-level row it becomes empty and there is nothing to unfold.
  Gtk::TreeModel::Path parent = path;
  if (parent.up() && !parent.empty())
    tree->expand_to_path(parent);
  tree->set_cursor(path);
  flush_events();
}

StdoutCapture::StdoutCapture(int level) : saved_level(debug_level) {
  // Pushes out text buffered earlier, which would otherwise land in the capture.
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  debug_level = level;
}

StdoutCapture::~StdoutCapture() { text(); }

std::string StdoutCapture::text() {
  // The capture can be collected only once, so later calls, including the destructor's, return an
  // empty string.
  if (taken)
    return std::string();
  taken = true;
  fflush(stdout);
  debug_level = saved_level;
  return ::testing::internal::GetCapturedStdout();
}

SurveyWindow *GuiTest::other_shown_window(SurveyWindow *not_this) {
  for (Gtk::Window *shown : Gtk::Window::list_toplevels()) {
    auto *w = dynamic_cast<SurveyWindow *>(shown);
    if (w && w != not_this && w->get_visible()) return w;
  }
  return nullptr;
}

void GuiTest::hide_other_windows() {
  for (Gtk::Window *shown : Gtk::Window::list_toplevels())
    if (dynamic_cast<SurveyWindow *>(shown) && shown != window.get()) shown->hide();
  flush_events();
}
