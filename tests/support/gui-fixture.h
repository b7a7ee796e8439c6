#pragma once

// The base of every GUI test: a real MyApp over the small data set in
// tests/fixtures/window-data-set, and a real SurveyWindow built by
// create_survey_window from resources/survey-ui.glade, shown on the test
// display (the test command provides Xvfb).
//
//   class MyPageTest : public GuiTest {};
//   TEST_F(MyPageTest, Something) {
//     choose(location().subregion_box, "California");
//     EXPECT_TRUE(window->save_button->get_sensitive());
//   }
//
// Every test has a watchdog: a test still running after WATCHDOG_SECONDS
// ends the process with a message, so a stuck dialog or loop cannot hang the
// suite.  Toolkit criticals are fatal.  Dialogs are answered with a
// DialogAnswerer (dialog-answerer.h) armed before the action that opens them.
// Reports of the reporting routines are shown as real dialogs.  Tests run
// in the source root, so the program finds resources/ as it does at home; a
// fixture with a data set of its own overrides data_set_dir().  Debug lines
// are checked with StdoutCapture below.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "core/app/my-app.h"
#include "gui/window/survey-window.h"

class DropDownBox;
class SurveyPanel1;
class SurveyPanel2;
class MemberPanel;

constexpr unsigned WATCHDOG_SECONDS = 60;

// Folder of the small data set, ending in "/".
std::string window_data_set_dir();

class GuiTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The data set MyApp loads, as a folder ending in "/".
  virtual std::string data_set_dir() const { return window_data_set_dir(); }
  // A second window over the same data set (the first stays as it is).
  std::unique_ptr<SurveyWindow> make_window();

  // Runs the main loop until nothing is pending.
  static void flush_events();
  // The survey window on screen other than `not_this`; null when none is.
  static SurveyWindow *other_shown_window(SurveyWindow *not_this);
  // Hides every survey window but the test's own, as a test that opened new
  // ones ends.
  void hide_other_windows();
  // Selects the item with this label as a user would; fails when absent.
  static void choose(DropDownBox *box, const Glib::ustring &label);
  // The rows of a tree view's model, depth first, each indented two spaces
  // per level and showing the given text column.
  static std::vector<std::string> tree_rows(Gtk::TreeView *tree, int column);
  // Whether the row with this column text is expanded in the tree view.
  static bool row_expanded(Gtk::TreeView *tree, int column, const std::string &text);
  // Puts the tree view's cursor on the row with this column text, unfolding
  // its parents first as a user would have to.
  static void put_cursor_on(Gtk::TreeView *tree, int column, const std::string &text);

  MemberPanel &member() { return *window->member_page; }
  SurveyPanel1 &location() { return *window->location_page; }
  SurveyPanel2 &conditions() { return *window->conditions_page; }

  std::unique_ptr<MyApp> app;
  std::unique_ptr<SurveyWindow> window;
};

// Captures what the program prints on standard output while it lives, at
// the given debug level.
class StdoutCapture {
public:
  explicit StdoutCapture(int level);
  ~StdoutCapture();
  std::string text();

private:
  int saved_level;
  bool taken = false;
};
