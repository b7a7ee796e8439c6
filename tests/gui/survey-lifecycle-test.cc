// A survey's life in the real window: saved, listed on the start page,
// reopened, changed, marked ready and back, deleted; bad files refused;
// windows replaced by new ones.  Every dialog is answered by its buttons.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/report.h"
#include "core/base/status.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "core/survey/survey-file-name.h"
#include "gui/dialogs/survey-preview.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"
#include "core/survey/survey-info-rules.h"
#include "gui/pages/survey-panel2.h"

namespace {

// A file that cannot be opened reads as an empty string without an error. A test that compares two
// reads should therefore also check that one of them holds something known.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the new text is on disk before the next step of the test looks at it.
void write_file(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Files whose names begin with a dot are listed too, which the test for interrupted saves relies
// on. The folder has to exist, since enumerating a missing one throws a Gio error.
std::vector<std::string> names_in(const std::string &folder) {
  std::vector<std::string> names;
  auto children = Gio::File::create_for_path(folder)->enumerate_children("standard::name");
  while (auto info = children->next_file()) names.push_back(info->get_name());
  // Enumeration has no fixed order, so the names are sorted to be comparable with a list. By
  // character value '-' comes before '.', so "x-1.MAROLA-Survey" stands before "x.MAROLA-Survey"
  // in the expected lists.
  std::sort(names.begin(), names.end());
  return names;
}

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Takes four strings in this order: version, member id, survey type and extra XML. Two helpers
// later find the day and the year by their exact text, "<mday>04</mday>" and "<year>2018</year>",
// so a change of these lines here has to be made there too.
const char *const SURVEY_TEMPLATE = R"(<?xml version="1.0" encoding="UTF-8"?>
<MAROLA-Survey version="%s" software_version="1.1203.1006">
  <survey>
    <member_id>%s</member_id>
    <last_name>Diver</last_name>
    <subregion>CAL</subregion>
    <survey_subtype>%s</survey_subtype>
    <year>2018</year>
    <month>07</month>
    <mday>04</mday>
    <dive_start>9</dive_start>
    <zonecode>42010001</zonecode>
    %s
  </survey>
</MAROLA-Survey>
)";

// The defaults give a survey that loads, so a test for a bad file changes just the argument it is
// about. `extra` goes in unescaped as further children of the survey element, after the zone code.
std::string survey_text(const std::string &member, const std::string &extra = "",
                        const std::string &version = "1.0", const std::string &type = "3") {
  return format_message(SURVEY_TEMPLATE, version.c_str(), member.c_str(), type.c_str(),
                        extra.c_str());
}

class SurveyLifecycle : public GuiTest {
protected:
  // The tests of this process share one home; each starts with no surveys.
  void SetUp() override {
    // The base set-up comes first because `app` and `window` are used right after it. The window
    // was listed before the folders were emptied, so its list is refreshed as well.
    GuiTest::SetUp();
    std::filesystem::remove_all(folder(MyApp::TOP_LEVEL));
    window->start_page->refresh_survey_list();
  }
  void TearDown() override {
    // Windows the program made replace ours; they go with the test.
    for (Gtk::Window *shown : Gtk::Window::list_toplevels())
      if (dynamic_cast<SurveyWindow *>(shown) && shown != window.get())
        shown->hide();
    // Lets the program handle the hiding of those windows before the base class takes its own
    // things down.
    flush_events();
    GuiTest::TearDown();
  }

  std::string folder(MyApp::WhichDir which) { return app->survey_dir(which); }

  // The survey window on screen now, other than `not_this`.
  SurveyWindow *shown_window(SurveyWindow *not_this = nullptr) {
    // Hidden windows are still among the top levels, hence the test for visibility, and the cast
    // passes over dialogs. Null means none is on screen. Two at once are recorded as a failure,
    // and the later one found is returned.
    SurveyWindow *found = nullptr;
    for (Gtk::Window *shown : Gtk::Window::list_toplevels()) {
      auto *survey_window = dynamic_cast<SurveyWindow *>(shown);
      if (survey_window && survey_window != not_this && survey_window->get_visible()) {
        EXPECT_EQ(found, nullptr) << "two survey windows on screen";
        found = survey_window;
      }
    }
    return found;
  }

  // A complete survey as a volunteer fills it in: member 123, California,
  // Fish, 4 July of last year, dive start 9, zone 42010001, the conditions,
  // one species.
  static void fill_in(SurveyWindow &w, int dive_start = 9) {
    // Fields are set directly, without going through the pages. Whether the window then counts as
    // changed is left to the program, and several tests rely on it doing so: a filled-in window
    // asks before it closes.
    w.member_page->member_id_entry->set_text("123");
    w.member_page->last_name_entry->set_text("Diver");
    choose(w.location_page->subregion_box, "California");
    w.location_page->survey_subtype_box->select_id(3);
    // The second entry of the list, so the survey's year moves with the calendar. fill_in_name
    // reads the label of the same entry; the two have to be changed together.
    w.location_page->year_box->set_active(1);
    w.location_page->month_box->select_id(7);
    w.location_page->mday_box->select_id(4);
    w.location_page->dive_start_box->select_id(dive_start);
    w.location_page->zonecode_entry->set_text("42010001");
    SurveyPanel2 &conditions = *w.conditions_page;
    choose(conditions.temp_units_box, "Celsius");
    conditions.surface_temp_entry->set_text("15");
    conditions.bottom_time_entry->set_text("45");
    conditions.visibility_box->set_active(1);
    conditions.avg_depth_box->set_active(1);
    conditions.max_depth_box->set_active(2);
    conditions.current_box->set_active(1);
    conditions.habitat_box->set_active(0);
    // abun_menu marks the species set here, so the target has to be set first. Species 1 with
    // abundance 2 is later found in the saved file as id="0001" abun="2".
    w.abundance_target_species = 1;
    w.abun_menu(2);
    flush_events();
  }

  // The name a save is expected to give the survey of fill_in. If the second year in the list is
  // 2018 it is "123-CAL-20180704-0900-42010001.MAROLA-Survey". A test that fills in another dive
  // start has to pass its four digits too.
  static std::string fill_in_name(SurveyWindow &w, const char *dive_start = "0900") {
    return "123-CAL-" + w.location_page->year_box->items[1].label.raw() + "0704-" + dive_start +
           "-42010001.MAROLA-Survey";
  }

  // Emits the button's signal instead of a pointer press, then handles what it set off. Whether
  // the button can be pressed by a user is not tested here; tests check get_sensitive for that.
  static void click(Gtk::Button *button) {
    button->clicked();
    flush_events();
  }

  // Chooses the start page row with this label by pressing Return on it.
  static void choose_row(SurveyWindow &w, const std::string &label) {
    // The page has to be in view and its events handled before the key press, because press_key
    // sends the event to the tree's window, which exists only once the list is realized. The
    // ASSERT ends this helper and not the calling test.
    StartPanel &start = *w.start_page;
    w.go_to_page(start.page_number);
    flush_events();
    ASSERT_TRUE(start.survey_tree_view->get_window()) << "the list is not on screen";
    // The label is given without indentation. start_rows puts two spaces before a row for each
    // level, so callers cut them off with substr(2) for a row just below a heading.
    put_cursor_on(start.survey_tree_view, start.survey_columns.label.index(), label);
    press_key(w, GDK_KEY_Return);
  }

  static void press_key(SurveyWindow &w, guint keyval) {
    Gtk::TreeView &tree = *w.start_page->survey_tree_view;
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    // The event takes over a reference to its window and gdk_event_free drops it. Without
    // g_object_ref here the tree view would lose a reference it still needs.
    event->key.window = GDK_WINDOW(g_object_ref(tree.get_window()->gobj()));
    event->key.keyval = keyval;
    // A real event carries the device it came from, so this one is given the keyboard of the
    // default seat.
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(
                                    gdk_display_get_default())));
    // Goes straight to the tree view, so it does not matter which widget has the focus.
    gtk_widget_event(GTK_WIDGET(tree.gobj()), event);
    gdk_event_free(event);
    flush_events();
  }

  // Presses a mouse button on the start page row with this label, in the
  // list's drawing window or, for `elsewhere`, in the tree view's own one.
  static void click_row(SurveyWindow &w, const std::string &label, guint button,
                        bool elsewhere = false) {
    StartPanel &start = *w.start_page;
    Gtk::TreeView &tree = *start.survey_tree_view;
    w.go_to_page(start.page_number);
    flush_events();
    // Found in the model and not on screen, so a row under a folded heading is found as well.
    Gtk::TreeIter row = find_label(tree.get_model()->children(), start.survey_columns.label, label);
    ASSERT_TRUE(row) << "no row " << label;
    Gtk::TreeModel::Path path = tree.get_model()->get_path(row);
    Gtk::TreeModel::Path parent = path;
    // The heading above is opened first, because a row inside a folded one has no cell area to
    // click in. The path of a heading goes up to an empty path, hence the second condition.
    if (parent.up() && !parent.empty()) tree.expand_to_path(parent);
    flush_events();
    Gdk::Rectangle cell;
    tree.get_cell_area(path, *tree.get_column(0), cell);
    // Cell areas are measured in the bin window, so that is where a normal click belongs. With
    // `elsewhere` the same coordinates are sent with the outer window, which the program has to
    // tell apart.
    GdkWindow *target = elsewhere ? tree.get_window()->gobj() : tree.get_bin_window()->gobj();
    GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.button = button;
    // The middle of the cell: a cell at x 20 that is 100 wide is clicked at 70.
    event->button.x = cell.get_x() + cell.get_width() / 2;
    event->button.y = cell.get_y() + cell.get_height() / 2;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(GTK_WIDGET(tree.gobj()), event);
    gdk_event_free(event);
    flush_events();
  }

  // Searches depth first, a row before its children, and returns the first one whose label is
  // equal. Labels that occur twice therefore need different days. An empty iterator, which tests
  // as false, means not found.
  static Gtk::TreeIter find_label(const Gtk::TreeNodeChildren &rows,
                                  const Gtk::TreeModelColumn<Glib::ustring> &column,
                                  const std::string &label) {
    for (const Gtk::TreeRow &row : rows) {
      if (row[column] == label) return row;
      if (Gtk::TreeIter found = find_label(row.children(), column, label)) return found;
    }
    return Gtk::TreeIter();
  }

  // A saved survey whose list label tells it apart by its day of July.
  void write_survey(MyApp::WhichDir which, const std::string &name, int mday) {
    // Starts from the survey of member 123 and exchanges the day, so day 1 is written as 01. The
    // file is not listed until the start page is refreshed or a new window is made.
    std::string text = survey_text("123");
    const std::string day = "<mday>04</mday>";
    text.replace(text.find(day), day.size(), format_message("<mday>%02d</mday>", mday));
    write_file(folder(which) + "/" + name, text);
  }

  // Has to agree with what the start page makes of the file from write_survey: for day 2 it is
  // "Fish - 2018-07-02 at d9 - Lovers Point".
  static std::string day_label(int mday) {
    return format_message("Fish - 2018-07-%02d at d9 - Lovers Point", mday);
  }

  // Gives headings and surveys in the order of the tree, including the rows below a folded
  // heading. The three state headings are there even when empty, then with "(none)" after the
  // name.
  static std::vector<std::string> start_rows(SurveyWindow &w) {
    return tree_rows(w.start_page->survey_tree_view, w.start_page->survey_columns.label.index());
  }
};

TEST_F(SurveyLifecycle, FreshStartPageShowsTheThreeEmptyStates) {
  EXPECT_EQ(start_rows(*window), (std::vector<std::string>{"In Progress (none)",
                                                           "Ready To Upload (none)",
                                                           "Uploaded (none)"}));
  EXPECT_FALSE(window->start_page->mark_button->get_visible());
  EXPECT_FALSE(window->start_page->edit_view_button->get_sensitive());
}

TEST_F(SurveyLifecycle, SaveListReopenChangeMarkUnmarkDelete) {
  fill_in(*window);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->save_button);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Survey Saved");
    EXPECT_EQ(dialogs.last().buttons,
              (std::vector<std::string>{"_OK", "Open Saved Survey", "Start New Survey",
                                        "Quit Program"}));
  }
  const std::string name = fill_in_name(*window);
  const std::string saved = folder(MyApp::IN_PROGRESS) + "/" + name;
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), std::vector<std::string>{name});
  EXPECT_EQ(window->survey.file_path, saved);
  EXPECT_TRUE(contains(read_file(saved), "<species id=\"0001\" abun=\"2\""));
  const std::vector<std::string> rows = start_rows(*window);
  // Four rows are the "In Progress" heading, the survey below it and the two headings without
  // surveys.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "In Progress");
  EXPECT_TRUE(contains(rows[1], "Fish - ")) << rows[1];
  EXPECT_TRUE(contains(rows[1], "at d9 - Lovers Point")) << rows[1];
  EXPECT_EQ(rows[2], "Ready To Upload (none)");

  // Reopened from the start page: nothing unsaved, so no question.
  SurveyWindow *reopened = nullptr;
  {
    // No answer is prepared, so this records whether a dialog came at all. Opening the saved
    // survey must not ask anything.
    DialogAnswerer dialogs;
    choose_row(*window, rows[1].substr(2));
    EXPECT_TRUE(window->start_page->edit_view_button->get_sensitive());
    EXPECT_EQ(window->start_page->edit_view_button->get_label(), "Edit");
    click(window->start_page->edit_view_button);
    EXPECT_TRUE(dialogs.seen().empty());
    // Opening replaces the window: a new one is on screen and the old one is hidden but not
    // destroyed, so the test can still look at both.
    reopened = shown_window(window.get());
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(window->get_visible());
  }
  EXPECT_EQ(reopened->current_page(), reopened->confirm_page->page_number);
  EXPECT_EQ(reopened->location_page->zonecode_entry->get_text(), "42010001");
  EXPECT_EQ(reopened->survey.species_abundance.at(1), 2);
  // Loading fills the same fields a user would, and that must not count as a change. Otherwise
  // closing a survey just opened would ask about saving.
  EXPECT_FALSE(reopened->survey_has_changes());

  // A change, then closing asks; Cancel keeps the window.
  reopened->conditions_page->surface_temp_entry->set_text("16");
  {
    DialogAnswerer dialogs;
    dialogs.answer("gtk-cancel");
    reopened->actions.at("FileClose")->activate();
    flush_events();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Survey Not Saved Yet!");
    EXPECT_EQ(dialogs.last().buttons,
              (std::vector<std::string>{"gtk-save", "gtk-no", "gtk-cancel"}));
    EXPECT_TRUE(contains(dialogs.last().text, "Save it before closing this survey?"));
    EXPECT_TRUE(reopened->get_visible());
  }

  // Marked ready: the same name, now only in "Ready To Upload".
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    // The change of the temperature to 16 was never saved by itself. Marking ready saves it with
    // the move, which the check of the file's text below shows.
    click(reopened->ready_button);
  }
  EXPECT_TRUE(names_in(folder(MyApp::IN_PROGRESS)).empty());
  EXPECT_EQ(names_in(folder(MyApp::READY_TO_UPLOAD)), std::vector<std::string>{name});
  EXPECT_TRUE(contains(read_file(folder(MyApp::READY_TO_UPLOAD) + "/" + name),
                       "<surface_temp>16</surface_temp>"));

  // Un-marked from the start page: back in "In Progress", and the window
  // follows its file.
  const std::vector<std::string> ready_rows = start_rows(*reopened);
  // The list now reads "In Progress (none)", "Ready To Upload", the survey, "Uploaded (none)", so
  // the survey is at index 2.
  ASSERT_EQ(ready_rows.size(), 4u);
  choose_row(*reopened, ready_rows[2].substr(2));
  StartPanel &start = *reopened->start_page;
  EXPECT_TRUE(start.mark_button->get_visible());
  EXPECT_EQ(start.mark_button->get_label(), "Un-Mark For Upload");
  EXPECT_TRUE(start.upload_button->get_sensitive());
  click(start.mark_button);
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), std::vector<std::string>{name});
  // If the window kept the old path after the move, its next save would start from a file that is
  // no longer there.
  EXPECT_EQ(reopened->survey.file_path, saved);
  EXPECT_FALSE(start.mark_button->get_visible());

  // Deleting the open survey starts a new one.
  choose_row(*reopened, start_rows(*reopened)[1].substr(2));
  {
    DialogAnswerer dialogs;
    dialogs.answer("gtk-yes");
    // The file being deleted is the one this window has open, so the window is replaced too. The
    // new one starts with the member id carried over.
    click(start.delete_button);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Really delete saved survey?");
    EXPECT_TRUE(contains(dialogs.last().text, "Really delete this survey?\n\nMember 123 - Fish"));
  }
  EXPECT_TRUE(names_in(folder(MyApp::IN_PROGRESS)).empty());
  SurveyWindow *fresh = shown_window(reopened);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->member_page->member_id_entry->get_text(), "123");
  EXPECT_EQ(start_rows(*fresh)[0], "In Progress (none)");
}

TEST_F(SurveyLifecycle, TheUnsavedQuestionsAnswers) {
  // `closes` and `saved` are separate because the answer No closes the window without writing a
  // file.
  struct Case {
    const char *answer;
    bool closes;
    bool saved;
  };
  for (const Case &c : {Case{"gtk-save", true, true}, Case{"gtk-no", true, false},
                        Case{"gtk-cancel", false, false}}) {
    SCOPED_TRACE(c.answer);
    // Each case gets its own window, as two of the answers close it.
    std::unique_ptr<SurveyWindow> w = make_window();
    fill_in(*w);
    DialogAnswerer dialogs;
    dialogs.answer(c.answer);
    // Only the answer that saves leads to a second dialog, the report of the save.
    if (c.saved) dialogs.answer("OK");
    w->actions.at("FileQuit")->activate();
    flush_events();
    EXPECT_EQ(w->get_visible(), !c.closes);
    EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)).size(), c.saved ? 1u : 0u);
    if (c.saved) {
      EXPECT_EQ(dialogs.last().title, "Survey Saved");
      // On the way out the report offers nothing but OK, while after a plain save it also has
      // buttons to open, start or quit.
      EXPECT_EQ(dialogs.last().buttons, std::vector<std::string>{"_OK"});
    }
    // Removes what the case saved, so the next one counts files from none.
    for (const std::string &name : names_in(folder(MyApp::IN_PROGRESS)))
      unlink((folder(MyApp::IN_PROGRESS) + "/" + name).c_str());
  }
}

TEST_F(SurveyLifecycle, SavingFromReadyWithTheQuestionMovesBackToInProgress) {
  fill_in(*window);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->ready_button);
  }
  // The change after marking is what makes closing ask. Saving from that question puts the survey
  // back into "In Progress" and removes the ready copy, so a survey edited again is not uploaded
  // by accident of its old place.
  window->conditions_page->bottom_temp_entry->set_text("12");
  DialogAnswerer dialogs;
  dialogs.answer("gtk-save").answer("OK");
  window->close_survey();
  flush_events();
  EXPECT_TRUE(names_in(folder(MyApp::READY_TO_UPLOAD)).empty());
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), std::vector<std::string>{fill_in_name(*window)});
}

TEST_F(SurveyLifecycle, NamesThatAreTakenGetACounter) {
  fill_in(*window);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->save_button);
  }
  // Saving the same survey again keeps its name and passes over nothing.
  {
    // Captures what the program prints at debug level 0. Its own file must not count as a name
    // already taken, or each save would add another copy.
    StdoutCapture out(0);
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->save_button);
    EXPECT_FALSE(contains(out.text(), "Tried filename"));
  }
  std::unique_ptr<SurveyWindow> other = make_window();
  // Filled in the same way, so it asks for the same name as the first window although it is a
  // different survey.
  fill_in(*other);
  other->conditions_page->surface_temp_entry->set_text("20");
  StdoutCapture out(0);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(other->save_button);
  }
  const std::string text = out.text();
  const std::string name = fill_in_name(*window);
  // ".MAROLA-Survey" has 14 characters. They are cut off, and the counter goes between the stem
  // and the ending.
  const std::string counted = name.substr(0, name.size() - 14) + "-1.MAROLA-Survey";
  EXPECT_TRUE(contains(text, "Tried filename " + folder(MyApp::IN_PROGRESS) + "/" + name +
                                 " but it exists"))
      << text;
  EXPECT_EQ(other->survey.file_path, folder(MyApp::IN_PROGRESS) + "/" + counted);
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), (std::vector<std::string>{counted, name}));

  // A changed dive start is a new name; the old file stays.
  window->location_page->dive_start_box->select_id(3);
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  click(window->save_button);
  // Three files: the first name, the one with the counter, and the new name made from the changed
  // dive start.
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)).size(), 3u);
}

TEST_F(SurveyLifecycle, AFileChangedByAnotherProgramIsNotOverwritten) {
  fill_in(*window);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->save_button);
  }
  const std::string path = window->survey.file_path;
  const std::string theirs = survey_text("999");
  // Stands for another program writing the file between this window's save and its next one.
  write_file(path, theirs);
  window->conditions_page->surface_temp_entry->set_text("17");
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  EXPECT_EQ(window->save_survey(MyApp::IN_PROGRESS, SAVE_INTERACTIVE), STATUS_ERROR);
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.last().title, "ERROR: Survey NOT Saved!!!");
  EXPECT_TRUE(contains(dialogs.last().text, "FAILED to save survey to " + path + "!\n"));
  EXPECT_TRUE(contains(dialogs.last().text, "changed by another program"));
  // The refused save has to leave both sides whole: the other program's text on disk, and the
  // user's change in the window still marked as unsaved.
  EXPECT_EQ(read_file(path), theirs);
  EXPECT_TRUE(window->survey_has_changes());
}

// After a refused save every further save of that file would be refused
// too: Save as New Survey keeps both versions, from Save for Later and from
// the question at Close alike.
TEST_F(SurveyLifecycle, ARefusedSaveOffersSaveAsNewSurvey) {
  // `answers` lists the buttons in the order the dialogs come. The last two are the refusal and
  // the report of the save; the question at Close adds one before them.
  struct Case {
    const char *name;
    std::vector<const char *> answers;
    std::function<void(SurveyWindow &)> act;
    bool window_stays;
  };
  const std::vector<Case> cases = {
      {"Save for Later",
       {"Save as New Survey", "OK"},
       [](SurveyWindow &w) { click(w.save_button); },
       true},
      {"the question at Close",
       {"gtk-save", "Save as New Survey", "OK"},
       [](SurveyWindow &w) { w.close_survey(); },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder(MyApp::TOP_LEVEL));
    std::unique_ptr<SurveyWindow> w = make_window();
    w->show();
    fill_in(*w);
    // A silent save shows no report when it succeeds, so no answer has to be prepared for it.
    ASSERT_EQ(w->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
    const std::string path = w->survey.file_path;
    const std::string theirs = survey_text("999");
    write_file(path, theirs);
    w->conditions_page->surface_temp_entry->set_text("17");
    DialogAnswerer dialogs;
    for (const char *answer : c.answers) dialogs.answer(answer);
    c.act(*w);
    flush_events();
    ASSERT_EQ(dialogs.seen().size(), c.answers.size());
    // The refusal is the last but one dialog: with two answers it is at index 0, with three at
    // index 1.
    const auto &refusal = dialogs.seen()[c.answers.size() - 2];
    EXPECT_EQ(refusal.title, "ERROR: Survey NOT Saved!!!");
    EXPECT_TRUE(contains(refusal.text, "changed by another program")) << refusal.text;
    EXPECT_EQ(refusal.buttons, (std::vector<std::string>{"Save as New Survey", "OK"}));
    EXPECT_EQ(read_file(path), theirs) << "their version stays";
    const std::string mine = path.substr(0, path.size() - 14) + "-1.MAROLA-Survey";
    EXPECT_TRUE(contains(read_file(mine), "<surface_temp>17</surface_temp>"));
    EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)).size(), 2u);
    EXPECT_EQ(w->get_visible(), c.window_stays);
    if (c.window_stays) {
      // The window moves on to the new file. If it stayed on the old path, the next save would be
      // refused again.
      EXPECT_EQ(w->survey.file_path, mine);
      EXPECT_FALSE(w->survey_has_changes());
    }
    // The window may still be on screen in the first case; it is hidden before the next one makes
    // its own.
    w->hide();
    flush_events();
  }
}

// Two copies of the program opened the same survey; the second save must
// not silently replace the first.
TEST_F(SurveyLifecycle, TwoWindowsOnOneFileNeverOverwriteEachOther) {
  fill_in(*window);
  ASSERT_EQ(window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  const std::string path = window->survey.file_path;
  std::unique_ptr<SurveyWindow> first = make_window(), second = make_window();
  // Both load the same state before either saves. The first save then makes the file differ from
  // what the second window read.
  ASSERT_EQ(first->load_survey(path), STATUS_OK);
  ASSERT_EQ(second->load_survey(path), STATUS_OK);
  first->conditions_page->surface_temp_entry->set_text("1");
  second->conditions_page->surface_temp_entry->set_text("2");
  EXPECT_EQ(first->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  // Silent leaves out the report of a success but not an error, so this save needs an answer
  // prepared.
  EXPECT_EQ(second->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_ERROR);
  EXPECT_TRUE(contains(dialogs.last().text, "changed by another program"));
  EXPECT_TRUE(contains(read_file(path), "<surface_temp>1</surface_temp>"));
  // The refused window must not fall back to another name by itself: one file, with the first
  // window's temperature.
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)).size(), 1u);
}

TEST_F(SurveyLifecycle, SavesThatAreRefused) {
  struct Case {
    const char *name;
    bool with_location;
    const char *message;
  };
  for (const Case &c :
       {Case{"no location", false, "Sorry, you must select a location before you can save a survey!"},
        Case{"uploaded", true, "This survey was already uploaded and cannot be changed offline."}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SurveyWindow> w = make_window();
    // The case without a location keeps its window empty. The other needs a complete survey, so
    // that being read-only is the one thing left to refuse.
    if (c.with_location) {
      fill_in(*w);
      w->set_read_only();
    }
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    EXPECT_EQ(w->save_survey(MyApp::IN_PROGRESS, SAVE_INTERACTIVE), STATUS_ERROR);
    EXPECT_EQ(dialogs.last().title, "ERROR: Survey NOT Saved!!!");
    EXPECT_EQ(dialogs.last().text, c.message);
    EXPECT_TRUE(names_in(folder(MyApp::IN_PROGRESS)).empty());
  }
}

// `name` becomes part of the test's name, so it may hold only letters, digits and underscores.
// `message` is looked for inside the dialog's text and need not be all of it.
struct BadFile {
  const char *name;
  std::string text;
  const char *message;
};

class BadFiles : public SurveyLifecycle, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, AreRefusedAndTheWindowStays) {
  const std::string path = folder(MyApp::IN_PROGRESS) + "/bad.MAROLA-Survey";
  write_file(path, GetParam().text);
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  // The file is read before the window is given up. On an error the old window stays and no new
  // one appears, which the last two checks confirm.
  EXPECT_EQ(window->open_survey_in_new_window(path), STATUS_ERROR);
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.last().title, "ERROR: Survey NOT loaded!");
  // The reason is shown as markup, escaped.
  EXPECT_EQ(dialogs.last().text.rfind(path + ": ", 0), 0u);
  EXPECT_TRUE(contains(dialogs.last().text, Glib::Markup::escape_text(GetParam().message)))
      << dialogs.last().text;
  EXPECT_TRUE(window->get_visible());
  EXPECT_EQ(shown_window(), window.get());
}

// Each text has a single thing wrong, so the message can come from nothing else. The version is
// refused in three ways: "0.1" as too old, "2.0" as too new and "1" as badly formed.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    ::testing::Values(
        BadFile{"unknown_tag", survey_text("1", "<colour>blue</colour>"),
                "MAROLA Survey has unknown tag 'colour'"},
        BadFile{"invalid_species", survey_text("1", "<ids><species id=\"0\" abun=\"1\"/></ids>"),
                "MAROLA Survey has invalid id (0) or abundance (1) for species"},
        BadFile{"too_old", survey_text("1", "", "0.1"),
                "Valid saved MAROLA Survey, but too old - contact "},
        BadFile{"too_new", survey_text("1", "", "2.0"),
                "Valid saved MAROLA Survey, but you need a newer version of this program to open "
                "it"},
        BadFile{"bad_version", survey_text("1", "", "1"),
                "Not a valid saved MAROLA Survey (bad version)"},
        BadFile{"too_many_children",
                "<MAROLA-Survey version=\"1.0\"><survey/><!-- x --></MAROLA-Survey>",
                "MAROLA Survey has too many top level children (survey, comment)"}),
    [](const auto &info) { return std::string(info.param.name); });

// The type stays as the file has it and is shown with a label of its own. Opening must not replace
// it by an offered type, which would show as an unsaved change.
TEST_F(SurveyLifecycle, ATypeNoLongerOfferedIsKeptAndNamed) {
  const std::string path = folder(MyApp::IN_PROGRESS) + "/old.MAROLA-Survey";
  write_file(path, survey_text("1", "", "1.0", "6"));
  ASSERT_EQ(window->open_survey_in_new_window(path), STATUS_OK);
  SurveyWindow *opened = shown_window(window.get());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->location_page->survey_subtype_box->active_label(),
            "Old Fish Survey - No longer available");
  EXPECT_FALSE(opened->survey_has_changes());
}

TEST_F(SurveyLifecycle, AnUploadedFileOpensFrozenAndACopyElsewhereDoesNot) {
  // The text is the same in both rounds and just the folder differs, so the freezing has to come
  // from where the file lies.
  for (MyApp::WhichDir which : {MyApp::UPLOADED, MyApp::IN_PROGRESS}) {
    const std::string path = folder(which) + "/done.MAROLA-Survey";
    write_file(path, survey_text("123"));
    std::unique_ptr<SurveyWindow> w = make_window();
    ASSERT_EQ(w->load_survey(path), STATUS_OK);
    const bool frozen = which == MyApp::UPLOADED;
    EXPECT_EQ(w->survey.is_uploaded, frozen);
    EXPECT_EQ(w->save_button->get_sensitive(), !frozen);
    EXPECT_EQ(w->member_page->member_id_entry->get_sensitive(), !frozen);
    EXPECT_EQ(w->current_page(), w->confirm_page->page_number);
  }
  std::unique_ptr<SurveyWindow> listing = make_window();
  std::vector<std::string> rows = start_rows(*listing);
  // Five rows: "In Progress" with its survey, "Ready To Upload (none)", then "Uploaded" at index 3
  // with its survey.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3], "Uploaded");
  EXPECT_TRUE(row_expanded(listing->start_page->survey_tree_view,
                           listing->start_page->survey_columns.label.index(), "In Progress"));
  EXPECT_FALSE(row_expanded(listing->start_page->survey_tree_view,
                            listing->start_page->survey_columns.label.index(), "Uploaded"));
}

TEST_F(SurveyLifecycle, StartPageGroupsByMemberWithACorruptFileFirst) {
  const std::string in_progress = folder(MyApp::IN_PROGRESS);
  write_file(in_progress + "/b.MAROLA-Survey", survey_text("345"));
  write_file(in_progress + "/a.MAROLA-Survey", survey_text("12"));
  write_file(in_progress + "/c.MAROLA-Survey", survey_text("12", "<current>2</current>"));
  write_file(in_progress + "/junk.txt", "not xml at all");
  window->start_page->refresh_survey_list();
  const std::vector<std::string> rows = start_rows(*window);
  // Ten rows: three state headings, three member headings, the corrupt file, two surveys of member
  // 12 and one of member 345. Members are ordered as numbers, with -1 for the file that gave none.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[1], "  Member ID -1");
  EXPECT_EQ(rows[2], "    (corrupted survey file)");
  EXPECT_EQ(rows[3], "  Member ID 12");
  EXPECT_EQ(rows[6], "  Member ID 345");
  EXPECT_EQ(rows[7], "    Fish - 2018-07-04 at d9 - Lovers Point");

  // Headings: a left click folds, only the row buttons follow any choice.
  StartPanel &start = *window->start_page;
  choose_row(*window, "Member ID 345");
  // A member heading stands for no file, so there is nothing to delete and the selected path is
  // empty.
  EXPECT_FALSE(start.delete_button->get_sensitive());
  EXPECT_EQ(start.selected_survey_path(), "");

  // The corrupt file can be chosen and deleted, but is no survey.
  choose_row(*window, "(corrupted survey file)");
  EXPECT_TRUE(start.delete_button->get_sensitive());
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  click(start.delete_button);
  // The program looks into the file before asking, so this notice comes in place of the question
  // and the file stays. Four files are still there: the three surveys and the junk.
  EXPECT_EQ(dialogs.last().title, "Not a survey file?");
  EXPECT_EQ(dialogs.last().text, in_progress + "/junk.txt does not appear to be a saved survey file!");
  EXPECT_EQ(names_in(in_progress).size(), 4u);
}

// What a state folder holds is read at its honest cost: a FIFO, which no
// reader would ever get to the end of, is not listed, and a 2 GiB file
// (sparse, no disk blocks) is named too large without being read.
TEST_F(SurveyLifecycle, StartPageReadsOnlyRegularFilesOfASurveysSize) {
  const std::string in_progress = folder(MyApp::IN_PROGRESS);
  write_file(in_progress + "/a.MAROLA-Survey", survey_text("12"));
  // Opening a FIFO for reading blocks until something writes to it, so a listing that opened this
  // one would hang here.
  ASSERT_EQ(mkfifo((in_progress + "/fifo.MAROLA-Survey").c_str(), 0600), 0);
  const std::string huge = in_progress + "/huge.MAROLA-Survey";
  write_file(huge, survey_text("12"));
  // 2ll << 30 is 2147483648 bytes, or 2 GiB. truncate only sets the length, so the start of the
  // file is still a well-formed survey and the size alone decides.
  ASSERT_EQ(truncate(huge.c_str(), 2ll << 30), 0);
  StdoutCapture console(0);
  window->start_page->refresh_survey_list();
  const std::string printed = console.text();
  const std::vector<std::string> rows = start_rows(*window);
  // Seven rows: three state headings, the heading -1 with the large file, and member 12 with its
  // survey. The FIFO would make it more.
  ASSERT_EQ(rows.size(), 7u) << printed;
  EXPECT_EQ(rows[1], "  Member ID -1");
  EXPECT_EQ(rows[2], "    (too large to be a survey file: 2.0 GiB)");
  EXPECT_EQ(rows[4], "    Fish - 2018-07-04 at d9 - Lovers Point");
  EXPECT_TRUE(contains(printed, huge + " is larger than 4.0 MiB (2.0 GiB)")) << printed;
  // Removed at once, so nothing later in the process comes upon a file of this size.
  unlink(huge.c_str());
}

TEST_F(SurveyLifecycle, NewSurveyCarriesOverMemberPlaceTypeAndNameDisplay) {
  fill_in(*window);
  window->listed_page->name_display_scientific->set_active(true);
  window->listed_page->spanish_enable->set_active(true);
  DialogAnswerer dialogs;
  // No drops the changes of the old survey, and the new window still takes over member, region,
  // type and the ways names are shown.
  dialogs.answer("gtk-no");
  window->actions.at("FileNew")->activate();
  flush_events();
  EXPECT_EQ(dialogs.last().title, "Survey Not Saved Yet!");
  SurveyWindow *fresh = shown_window(window.get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->member_page->last_name_entry->get_text(), "Diver");
  EXPECT_EQ(fresh->survey.subregion_code, "CAL");
  EXPECT_EQ(fresh->location_page->survey_subtype_box->active_id(), 3);
  // What belongs to a single dive is not carried over: the zone code and the species start empty.
  EXPECT_EQ(fresh->location_page->zonecode_entry->get_text(), "");
  EXPECT_TRUE(fresh->listed_page->name_display_scientific->get_active());
  EXPECT_TRUE(fresh->listed_page->spanish_enable->get_active());
  EXPECT_TRUE(fresh->survey.species_abundance.empty());
  EXPECT_EQ(fresh->current_page(), fresh->location_page->page_number);
  // The fields carried over are the starting state of the new survey and not a change, so closing
  // it right away asks nothing.
  EXPECT_FALSE(fresh->survey_has_changes());
}

// Each new survey takes the window before it down; in the checked build a
// window that ran any of its own code after its members were gone aborts.
TEST_F(SurveyLifecycle, NewSurveyTwiceTakesTheEarlierWindowsDown) {
  SurveyWindow *current = window.get();
  // The first round replaces the window of the fixture, the second one a window the program made
  // itself. They have different owners, so both ways of going down are run.
  for (int round = 0; round < 2; ++round) {
    // shown_window counts visible windows only, and the fixture's window need not be on screen
    // yet.
    current->show();
    current->go_to_page(current->confirm_page->page_number);
    current->actions.at("FileNew")->activate();
    flush_events();
    SurveyWindow *fresh = shown_window(current);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->get_visible());
    current = fresh;
  }
  // Gives the window replaced last its turn to be taken down while the test is still running.
  flush_events();
}

TEST_F(SurveyLifecycle, SavedDialogStartsANewSurvey) {
  fill_in(*window);
  DialogAnswerer dialogs;
  dialogs.answer("Start New Survey");
  click(window->save_button);
  SurveyWindow *fresh = shown_window(window.get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->member_page->member_id_entry->get_text(), "123");
  // Four rows mean three headings and one survey: the new window's list was made after the save.
  EXPECT_EQ(start_rows(*fresh).size(), 4u) << "the new window lists the saved survey";
}

TEST_F(SurveyLifecycle, CancelledOpenDialogKeepsTheWindow) {
  DialogAnswerer dialogs;
  dialogs.answer("gtk-cancel");
  EXPECT_EQ(window->open_survey_dialog(), STATUS_CANCELLED);
  EXPECT_EQ(dialogs.last().title, "Open saved survey");
  EXPECT_TRUE(window->get_visible());
}

TEST_F(SurveyLifecycle, ClosingAnUntouchedOrJustLoadedWindowAsksNothing) {
  const std::string path = folder(MyApp::IN_PROGRESS) + "/x.MAROLA-Survey";
  // The species has no resp attribute here, unlike one written by the program. Loading such a file
  // must still leave the window without changes.
  write_file(path, survey_text("123", "<ids><species id=\"0001\" abun=\"2\"/></ids>"));
  std::unique_ptr<SurveyWindow> loaded = make_window();
  ASSERT_EQ(loaded->load_survey(path), STATUS_OK);
  DialogAnswerer dialogs;
  for (SurveyWindow *w : {window.get(), loaded.get()}) {
    w->close_survey();
    EXPECT_FALSE(w->get_visible());
  }
  // One answerer watches both windows, and none of the two may have opened a dialog.
  EXPECT_TRUE(dialogs.seen().empty());
}

} // namespace

namespace {

// The open dialog's preview describes the file under the chooser's cursor.
TEST_F(SurveyLifecycle, PreviewLabelDescribesTheChosenFile) {
  fill_in(*window);
  ASSERT_EQ(window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  Gtk::FileChooserDialog chooser(*window, "preview", Gtk::FILE_CHOOSER_ACTION_OPEN);
  Gtk::Label label;
  chooser.set_extra_widget(label);
  // Connected before the chooser is shown, so the first update already reaches the label.
  chooser.signal_update_preview().connect([&] { show_survey_preview(*app, chooser, label); });
  chooser.set_current_folder(folder(MyApp::IN_PROGRESS));
  chooser.show();
  // Waits 50 times 10 ms, half a second, while the chooser loads its folder. That loading runs in
  // the main loop, so a plain sleep without handling events would not move it on.
  for (int i = 0; i < 50; i++) {
    flush_events();
    g_usleep(10000);
  }
  chooser.select_filename(window->survey.file_path);
  // The same limit of half a second, left as soon as the preview has shown the label.
  for (int i = 0; i < 50 && !label.get_visible(); i++) {
    flush_events();
    g_usleep(10000);
  }
  EXPECT_TRUE(label.get_visible());
  EXPECT_TRUE(contains(label.get_text(), "Member 123 - Fish - ")) << label.get_text();
  chooser.hide();
}

TEST_F(SurveyLifecycle, NextOnTheStartPageOpensTheChosenSurveyOrMovesOn) {
  fill_in(*window);
  ASSERT_EQ(window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  window->go_to_page(window->start_page->page_number);
  flush_events();
  {
    DialogAnswerer no_dialogs;
    // The heading has the cursor, so no survey is chosen and Next has to behave as on any page.
    put_cursor_on(window->start_page->survey_tree_view,
                  window->start_page->survey_columns.label.index(), "In Progress");
    click(window->next_button); // a heading is no survey: on to the next page
  }
  EXPECT_EQ(window->current_page(), window->member_page->page_number);

  // Now the row below the heading is chosen, and the same button opens that survey in a new window
  // instead of turning the page.
  choose_row(*window, start_rows(*window)[1].substr(2));
  click(window->next_button);
  SurveyWindow *opened = shown_window(window.get());
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(window->get_visible());
  EXPECT_EQ(opened->survey.file_path, window->survey.file_path);
  EXPECT_EQ(opened->current_page(), opened->confirm_page->page_number);
}

} // namespace

namespace {

// What the start page's buttons show and allow. The mark button has two flags, as it can be hidden
// altogether and not just greyed.
struct Buttons {
  std::string edit_label;
  bool edit;
  std::string mark_label;
  bool mark;
  bool mark_shown;
  bool upload;
  bool remove;
};

// Filled by position, so the order has to stay that of Buttons: most members are bool, and two
// exchanged ones would still compile.
Buttons buttons_of(const StartPanel &start) {
  return {start.edit_view_button->get_label(), start.edit_view_button->get_sensitive(),
          start.mark_button->get_label(),      start.mark_button->get_sensitive(),
          start.mark_button->get_visible(),    start.upload_button->get_sensitive(),
          start.delete_button->get_sensitive()};
}

// Compares member by member, so a failure names the button that is wrong. The last three buttons
// do not depend on the row and have to work in each state.
void expect_buttons(const StartPanel &start, const Buttons &want) {
  const Buttons now = buttons_of(start);
  EXPECT_EQ(now.edit_label, want.edit_label);
  EXPECT_EQ(now.edit, want.edit);
  EXPECT_EQ(now.mark_label, want.mark_label);
  EXPECT_EQ(now.mark, want.mark);
  EXPECT_EQ(now.mark_shown, want.mark_shown);
  EXPECT_EQ(now.upload, want.upload);
  EXPECT_EQ(now.remove, want.remove);
  EXPECT_TRUE(start.updates_button->get_sensitive());
  EXPECT_TRUE(start.new_survey_button->get_sensitive());
  EXPECT_TRUE(start.upload_all_button->get_sensitive());
}

// The state with a heading or nothing chosen. The labels are the ones the buttons fall back to.
const Buttons NO_ROW{"Edit", false, "Mark For Upload", false, false, false, false};

TEST_F(SurveyLifecycle, StartPageButtonsFollowTheKindOfRowChosen) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 1);
  write_survey(MyApp::READY_TO_UPLOAD, "b.MAROLA-Survey", 2);
  write_survey(MyApp::UPLOADED, "c.MAROLA-Survey", 3);
  window->start_page->refresh_survey_list();
  struct Case {
    std::string row;
    Buttons buttons;
  };
  // The order matters: the heading comes right after a row that enables everything, so buttons
  // left on from the case before would be noticed.
  const Case cases[] = {
      {day_label(2), {"Edit", true, "Un-Mark For Upload", true, true, true, true}},
      {"Uploaded", NO_ROW},
      {day_label(3), {"View", true, "Mark For Upload", false, false, false, true}},
      {day_label(1), {"Edit", true, "Mark For Upload", true, false, false, true}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    // A right click chooses without folding.
    click_row(*window, c.row, 3);
    expect_buttons(*window->start_page, c.buttons);
  }
}

// A fish and an invertebrate survey of one dive share a name: taking one
// back from "Ready To Upload" must not replace the other.
TEST_F(SurveyLifecycle, UnMarkingBesideASurveyOfTheSameNameKeepsBoth) {
  write_survey(MyApp::IN_PROGRESS, "x.MAROLA-Survey", 1);
  write_survey(MyApp::READY_TO_UPLOAD, "x.MAROLA-Survey", 2);
  const std::string theirs = read_file(folder(MyApp::IN_PROGRESS) + "/x.MAROLA-Survey");
  std::unique_ptr<SurveyWindow> w = make_window();
  // The window has the ready survey open, so the test also shows that it follows its file to the
  // new name.
  ASSERT_EQ(w->load_survey(folder(MyApp::READY_TO_UPLOAD) + "/x.MAROLA-Survey"), STATUS_OK);
  w->show();
  choose_row(*w, day_label(2));
  click(w->start_page->mark_button);
  // The counter goes to the survey that arrives: x is taken in "In Progress", so the ready one
  // becomes x-1.
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)),
            (std::vector<std::string>{"x-1.MAROLA-Survey", "x.MAROLA-Survey"}));
  EXPECT_EQ(read_file(folder(MyApp::IN_PROGRESS) + "/x.MAROLA-Survey"), theirs);
  EXPECT_EQ(w->survey.file_path, folder(MyApp::IN_PROGRESS) + "/x-1.MAROLA-Survey");
  // Saving it later leaves the other survey alone too.
  w->conditions_page->surface_temp_entry->set_text("18");
  EXPECT_EQ(w->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  EXPECT_EQ(read_file(folder(MyApp::IN_PROGRESS) + "/x.MAROLA-Survey"), theirs);
}

TEST_F(SurveyLifecycle, HeadingsFoldOnALeftClickAndArrowKeysOnlyMoveTheCursor) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 1);
  window->start_page->refresh_survey_list();
  StartPanel &start = *window->start_page;
  const int label = start.survey_columns.label.index();
  const Buttons in_progress{"Edit", true, "Mark For Upload", true, false, false, true};

  click_row(*window, day_label(1), 1);
  expect_buttons(start, in_progress);
  EXPECT_EQ(start.selected_survey_path(), folder(MyApp::IN_PROGRESS) + "/a.MAROLA-Survey");

  // Arrow keys are the tree view's own: they move the cursor, and the
  // buttons stay for the survey chosen.
  for (guint key : {GDK_KEY_Up, GDK_KEY_Down}) {
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    event->key.keyval = key;
    // False tells GTK that the key was not handled here, so the tree view's own key handling goes
    // on. The event has no window because it goes to the handler directly and not through GTK.
    EXPECT_FALSE(start.on_survey_tree_key_press(&event->key));
    gdk_event_free(event);
  }
  put_cursor_on(start.survey_tree_view, label, "In Progress");
  // The path follows the cursor at once, but the buttons change only when a row is chosen by click
  // or Return.
  EXPECT_EQ(start.selected_survey_path(), "");
  expect_buttons(start, in_progress);

  // A right click on the heading chooses it, which resets the buttons, and leaves it unfolded. The
  // two left clicks after it fold it and open it again.
  click_row(*window, "In Progress", 3);
  expect_buttons(start, NO_ROW);
  EXPECT_TRUE(row_expanded(start.survey_tree_view, label, "In Progress"));
  click_row(*window, "In Progress", 1);
  EXPECT_FALSE(row_expanded(start.survey_tree_view, label, "In Progress"));
  click_row(*window, "In Progress", 1);
  EXPECT_TRUE(row_expanded(start.survey_tree_view, label, "In Progress"));

  StdoutCapture out(0);
  // The same place in the tree's outer window. The program prints a note and treats it as no row
  // chosen, although a survey lies at these coordinates.
  click_row(*window, day_label(1), 1, true);
  EXPECT_TRUE(contains(out.text(), "hmm, survey click in some other window? ")) << out.text();
  expect_buttons(start, NO_ROW);
}

// Each way of leaving a changed survey asks first, naming what would happen.
TEST_F(SurveyLifecycle, TheUnsavedQuestionNamesWhatTheUserIsAboutToDo) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 1);
  // `reason` is the part of the question that changes. It appears twice in the text, after
  // "before" and after "instead of".
  struct Case {
    const char *reason;
    std::function<void(SurveyWindow &)> act;
  };
  const Case cases[] = {
      {"closing it to open a different survey",
       [](SurveyWindow &w) { w.actions.at("FileOpen")->activate(); }},
      {"closing it to start a new survey",
       [](SurveyWindow &w) { w.actions.at("FileNew")->activate(); }},
      {"closing this survey", [](SurveyWindow &w) { w.actions.at("FileClose")->activate(); }},
      {"exiting this program", [](SurveyWindow &w) { w.actions.at("FileQuit")->activate(); }},
      {"closing this survey", [](SurveyWindow &w) { w.close(); }},
      {"checking for updates", [](SurveyWindow &w) { click(w.start_page->updates_button); }},
      {"closing it to open the selected survey",
       [](SurveyWindow &w) {
         // This way needs a row chosen first; choosing it must not ask yet, so the question has to
         // come from the Edit button.
         choose_row(w, day_label(1));
         click(w.start_page->edit_view_button);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reason);
    std::unique_ptr<SurveyWindow> w = make_window();
    w->show();
    fill_in(*w);
    DialogAnswerer dialogs;
    // Cancel in each case: the action must not happen, so the same window is still the one on
    // screen.
    dialogs.answer("gtk-cancel");
    c.act(*w);
    flush_events();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Survey Not Saved Yet!");
    EXPECT_EQ(dialogs.last().text,
              std::string("Survey has been changed without being saved!\nSave it before ") +
                  c.reason +
                  "?\nClick Save to save and proceed,\nNo to <b>abandon your survey</b>,\nor "
                  "Cancel to do nothing instead of " +
                  c.reason + ".");
    EXPECT_TRUE(w->get_visible());
    EXPECT_EQ(shown_window(window.get()), w.get());
  }
}

TEST_F(SurveyLifecycle, ClosingFromTheTitleBarAsksAndNoAbandonsTheChanges) {
  fill_in(*window);
  DialogAnswerer dialogs;
  dialogs.answer("gtk-no");
  window->close();
  flush_events();
  EXPECT_EQ(dialogs.last().title, "Survey Not Saved Yet!");
  EXPECT_FALSE(window->get_visible());
  EXPECT_TRUE(names_in(folder(MyApp::IN_PROGRESS)).empty());
}

// The choices in the report lead on to other dialogs or to the end of the program. Opening is then
// cancelled, which has to leave the window as it was.
TEST_F(SurveyLifecycle, TheSavedDialogSaysWhereAndItsChoicesFollow) {
  struct Case {
    const char *choice;
    const char *then;  // the button answering what the choice opens, if any
    bool window_stays;
  };
  for (const Case &c : {Case{"OK", nullptr, true}, Case{"Open Saved Survey", "gtk-cancel", true},
                        Case{"Quit Program", nullptr, false}}) {
    SCOPED_TRACE(c.choice);
    std::unique_ptr<SurveyWindow> w = make_window();
    w->show();
    fill_in(*w);
    DialogAnswerer dialogs;
    dialogs.answer(c.choice);
    if (c.then) dialogs.answer(c.then);
    click(w->save_button);
    // A case with `then` sees two dialogs, the report and what it opened; the others see the
    // report alone.
    ASSERT_EQ(dialogs.seen().size(), c.then ? 2u : 1u);
    EXPECT_EQ(dialogs.seen()[0].text,
              "Survey saved to " + w->survey.file_path +
                  "\n\nTo return to this survey later, select Open Survey under the File menu.");
    if (c.then) {
      EXPECT_EQ(dialogs.last().title, "Open saved survey");
    }
    EXPECT_EQ(w->get_visible(), c.window_stays);
    // Frees the name for the next case, whose survey has the same values.
    std::filesystem::remove(w->survey.file_path);
  }
}

// What the open and delete choosers offer, read while they are on screen.
struct ChooserView {
  // Filled by choose_file over several calls, so a view has to start empty for each dialog. It is
  // held by reference and has to outlive the answerer.
  std::string folder;
  std::string filter;
  std::vector<std::string> patterns;
  std::string preview;
};

// Selects `path` in the chooser and, once its preview describes it, notes
// what the chooser shows.
std::function<bool(GtkDialog *)> choose_file(const std::string &path, ChooserView &view) {
  // Works in steps, one per call, with false asking for another: note the starting folder, select
  // the file, wait for the preview, then read the rest. Selecting takes effect in the main loop,
  // so it cannot all be done in one call.
  return [path, &view](GtkDialog *dialog) {
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    // Where it starts, once it knows; choosing the file moves it to the
    // file's folder.
    if (view.folder.empty()) {
      // A chooser that does not know its folder yet gives null, noted as empty, and so the next
      // call tries again.
      gchar *folder = gtk_file_chooser_get_current_folder(chooser);
      view.folder = folder ? folder : "";
      g_free(folder);
      return false;
    }
    // Selecting again is harmless and is repeated until the chooser reports this very path; the
    // returned string belongs to the caller.
    gchar *chosen = gtk_file_chooser_get_filename(chooser);
    const bool selected = chosen && path == chosen;
    g_free(chosen);
    if (!selected) {
      gtk_file_chooser_select_filename(chooser, path.c_str());
      return false;
    }
    GtkWidget *preview = gtk_file_chooser_get_extra_widget(chooser);
    // A visible label means the program has described the file, so its text is read only after
    // that.
    if (!preview || !gtk_widget_get_visible(preview)) return false;
    view.preview = gtk_label_get_text(GTK_LABEL(preview));
    GtkFileFilter *filter = gtk_file_chooser_get_filter(chooser);
    view.filter = filter ? gtk_file_filter_get_name(filter) : "";
    if (filter) {
      // GTK 3 has no direct way to read a filter's patterns, so they are taken from its serialized
      // form: the name, then pairs of a kind and a pattern.
      GVariant *described = gtk_file_filter_to_gvariant(filter);
      GVariantIter *rules = nullptr;
      const gchar *name = nullptr;
      // "&s" borrows the strings from the variant instead of copying them. The variant must
      // therefore be released last, after the patterns have been copied into the view; the
      // iterator is the caller's to free.
      g_variant_get(described, "(&sa(us))", &name, &rules);
      guint32 kind = 0;
      const gchar *pattern = nullptr;
      while (g_variant_iter_loop(rules, "(u&s)", &kind, &pattern)) view.patterns.push_back(pattern);
      g_variant_iter_free(rules);
      g_variant_unref(described);
    }
    return true;
  };
}

TEST_F(SurveyLifecycle, OpenDialogOpensTheChosenSurveyInANewWindow) {
  write_survey(MyApp::READY_TO_UPLOAD, "a.MAROLA-Survey", 1);
  const std::string path = folder(MyApp::READY_TO_UPLOAD) + "/a.MAROLA-Survey";
  ChooserView view;
  DialogAnswerer dialogs;
  // The callback holds back the answer until the file is selected and described; Open pressed
  // earlier would find nothing chosen.
  dialogs.answer("gtk-open", choose_file(path, view));
  EXPECT_EQ(window->open_survey_dialog(), STATUS_OK);
  flush_events();
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.last().title, "Open saved survey");
  EXPECT_EQ(dialogs.last().buttons, (std::vector<std::string>{"gtk-cancel", "gtk-open"}));
  // The chooser starts in "In Progress" although the file lies in "Ready To Upload": the folder
  // was noted before the selection moved it.
  EXPECT_EQ(view.folder, folder(MyApp::IN_PROGRESS));
  EXPECT_EQ(view.filter, "MAROLA survey files");
  EXPECT_EQ(view.patterns, (std::vector<std::string>{"*.MAROLA-Survey", "*.MAROLA_survey"}));
  EXPECT_EQ(view.preview, "Member 123 - " + day_label(1));
  SurveyWindow *opened = shown_window(window.get());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->survey.file_path, path);
  EXPECT_FALSE(window->get_visible());
}

TEST_F(SurveyLifecycle, CancelledChoosersSayWhereTheyLookedAtDebugLevelThree) {
  struct Case {
    const char *name;
    std::function<void(SurveyWindow &)> act;
    std::string lines;
  };
  // The number -6 is GTK_RESPONSE_CANCEL. The two choosers start in different folders, opening in
  // "In Progress" and deleting at the top level.
  const Case cases[] = {
      {"open", [](SurveyWindow &w) { w.open_survey_dialog(); },
       "survey dir is " + folder(MyApp::IN_PROGRESS) + "\nfiledlg for open returned -6\n"},
      {"delete", [](SurveyWindow &w) { w.delete_survey_dialog(); },
       "survey dir is " + folder(MyApp::TOP_LEVEL) + "\nfiledlg for delete returned -6\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Level 3 has to print the lines and level 0 none of them, from the same action.
    for (int level : {3, 0}) {
      DialogAnswerer dialogs;
      dialogs.answer("gtk-cancel");
      StdoutCapture out(level);
      c.act(*window);
      std::string text = out.text();
      // Only the lines of the choosers; folder look-ups print their own.
      std::string ours;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("survey dir", 0) == 0 || line.rfind("filedlg", 0) == 0) ours += line + "\n";
      EXPECT_EQ(ours, level == 3 ? c.lines : "") << level;
    }
  }
}

TEST_F(SurveyLifecycle, AFailedDeletionSaysWhy) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 1);
  const std::string path = folder(MyApp::IN_PROGRESS) + "/a.MAROLA-Survey";
  DialogAnswerer dialogs;
  // Gone by the time the user says yes: someone else removed it meanwhile.
  dialogs.answer("gtk-yes", [&path](GtkDialog *) { return std::remove(path.c_str()) == 0; });
  dialogs.answer("OK");
  EXPECT_FALSE(window->confirm_and_delete(path));
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(dialogs.last().title, "Deletion Failed");
  // The expected text is built from ENOENT by the same system call for messages, so it holds in
  // whatever language the system reports errors.
  EXPECT_EQ(dialogs.last().text, "Failed to delete survey file " + path + ": " +
                                     std::strerror(ENOENT) + " (" + std::to_string(ENOENT) + ")");
}

TEST_F(SurveyLifecycle, DeleteDialogAsksWhileTheChooserIsStillOpen) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 1);
  window->start_page->refresh_survey_list();
  const std::string path = folder(MyApp::IN_PROGRESS) + "/a.MAROLA-Survey";
  ChooserView view;
  bool chooser_on_screen = false;
  DialogAnswerer dialogs;
  dialogs.answer("gtk-delete", choose_file(path, view));
  // Looks at the windows while the question is open, since afterwards both dialogs are gone. The
  // flag shows that the chooser was still visible behind it.
  dialogs.answer("gtk-yes", [&chooser_on_screen](GtkDialog *) {
    for (Gtk::Window *shown : Gtk::Window::list_toplevels())
      if (dynamic_cast<Gtk::FileChooserDialog *>(shown) && shown->get_visible())
        chooser_on_screen = true;
    return true;
  });
  window->actions.at("FileDelete")->activate();
  flush_events();
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(dialogs.seen()[0].title, "Delete saved survey");
  EXPECT_EQ(dialogs.seen()[0].buttons, (std::vector<std::string>{"gtk-cancel", "gtk-delete"}));
  EXPECT_EQ(view.folder, folder(MyApp::TOP_LEVEL));
  EXPECT_EQ(view.filter, "MAROLA survey files");
  EXPECT_EQ(view.patterns, std::vector<std::string>{"*.MAROLA-Survey"});
  EXPECT_EQ(dialogs.last().title, "Really delete saved survey?");
  EXPECT_EQ(dialogs.last().text, "Really delete this survey?\n\nMember 123 - " + day_label(1));
  EXPECT_TRUE(chooser_on_screen);
  EXPECT_TRUE(names_in(folder(MyApp::IN_PROGRESS)).empty());
  // The list was refreshed after the deletion without the test asking for it.
  EXPECT_EQ(start_rows(*window)[0], "In Progress (none)");
  EXPECT_TRUE(window->get_visible());
}

}  // namespace

// Survey safety: no typed value lost, no survey stored or sent twice.
namespace {

// The name saving gives the survey of survey_text for a member and year.
std::string saved_name(const std::string &member, int year) {
  // For member 123 and 2018 this gives "123-CAL-20180704-0900-42010001.MAROLA-Survey". Month, day,
  // dive start and zone are those fixed in the template, so a file written under this name keeps
  // it when saved.
  return member + "-CAL-" + std::to_string(year) + "0704-0900-42010001.MAROLA-Survey";
}

// Exchanges the year in the template's text and adds one species. The text looked for has to match
// the template exactly, or replace throws because find gave no position.
std::string survey_of_year(const std::string &member, int year) {
  std::string text = survey_text(member, "<ids><species id=\"0001\" abun=\"2\"/></ids>");
  const std::string fixed = "<year>2018</year>";
  text.replace(text.find(fixed), fixed.size(), "<year>" + std::to_string(year) + "</year>");
  return text;
}

// Years the drop-down does not offer: long ago, and next year.
class YearNotOffered : public SurveyLifecycle, public ::testing::WithParamInterface<int> {};

TEST_P(YearNotOffered, IsKeptThroughOpenTitleAndSave) {
  // The parameter is an offset from the current year, so -10 and 1 stay outside the offered years
  // whenever the test runs.
  const int year = current_local_year() + GetParam();
  const std::string name = saved_name("123", year);
  const std::string path = folder(MyApp::IN_PROGRESS) + "/" + name;
  write_file(path, survey_of_year("123", year));
  window->start_page->refresh_survey_list();
  {
    DialogAnswerer dialogs;
    choose_row(*window, start_rows(*window)[1].substr(2));
    click(window->start_page->edit_view_button);
    EXPECT_TRUE(dialogs.seen().empty());
  }
  SurveyWindow *opened = shown_window(window.get());
  ASSERT_NE(opened, nullptr);
  const DropDownBox &years = *opened->location_page->year_box;
  EXPECT_EQ(years.active_id(), year);
  EXPECT_EQ(years.active_label(), std::to_string(year));
  // The year of the file is added to the list for this survey. Without it the box could not show
  // the year, and saving would lose it.
  EXPECT_EQ(years.items.size(), 5u) << "the offered years and the file's own";
  EXPECT_TRUE(contains(opened->get_title(), std::to_string(year) + "-07-04")) << opened->get_title();
  EXPECT_FALSE(opened->survey_has_changes());

  opened->conditions_page->surface_temp_entry->set_text("14");
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(opened->save_button);
    EXPECT_EQ(dialogs.last().title, "Survey Saved");
  }
  // The same single name means the save wrote over the file it came from. A year that changed on
  // the way would give a second file.
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), std::vector<std::string>{name});
  EXPECT_TRUE(contains(read_file(path), "<year>" + std::to_string(year) + "</year>"));
  EXPECT_TRUE(contains(read_file(path), "<surface_temp>14</surface_temp>"));
}

INSTANTIATE_TEST_SUITE_P(Table, YearNotOffered, ::testing::Values(-10, 1),
                         [](const auto &info) {
                           // Test names may not contain a minus sign, so the offset itself cannot
                           // be used.
                           return info.param < 0 ? std::string("LongAgo") : std::string("NextYear");
                         });

// A failed save leaves the window on the file it had: marking ready then
// replaces that file instead of adding a second ready copy.
TEST_F(SurveyLifecycle, AFailedSaveKeepsTheWindowOnItsFile) {
  fill_in(*window);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->ready_button);
  }
  const std::string ready = folder(MyApp::READY_TO_UPLOAD) + "/" + fill_in_name(*window);
  ASSERT_EQ(window->survey.file_path, ready);
  // Kept to compare after the failed save, together with the path: both describe the file the
  // window believes it has.
  const std::string etag = window->survey.file_etag;

  // "In Progress" cannot hold files: a plain file has taken its name.
  const std::string in_progress = folder(MyApp::IN_PROGRESS);
  std::filesystem::remove_all(in_progress);
  write_file(in_progress, "not a folder");
  window->conditions_page->surface_temp_entry->set_text("19");
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->save_button);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "ERROR: Survey NOT Saved!!!");
    EXPECT_TRUE(contains(dialogs.last().text, "FAILED to save survey to " + in_progress + "/"))
        << dialogs.last().text;
  }
  // Had the window taken over the path of the save that failed, the marking below would not know
  // the ready file as its own and would add a copy.
  EXPECT_EQ(window->survey.file_path, ready);
  EXPECT_EQ(window->survey.file_etag, etag);
  EXPECT_TRUE(window->survey_has_changes());

  // Removes the plain file, so that the folder can be there again for the last check.
  std::filesystem::remove(in_progress);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(window->ready_button);
    EXPECT_EQ(dialogs.last().title, "Survey Saved");
  }
  EXPECT_EQ(names_in(folder(MyApp::READY_TO_UPLOAD)), std::vector<std::string>{fill_in_name(*window)});
  EXPECT_TRUE(contains(read_file(ready), "<surface_temp>19</surface_temp>"));
  EXPECT_TRUE(names_in(folder(MyApp::IN_PROGRESS)).empty());
}

// Taken back to "In Progress" beside another survey of the same name: the
// ready copy goes (unless someone changed it), the other survey stays.
TEST_F(SurveyLifecycle, TakingAReadySurveyBackRemovesItsOwnReadyCopyOnly) {
  struct Case {
    const char *name;
    // Decides whether the ready copy gets an extra line end after the window saved it. That is
    // enough to make it differ from what the window wrote.
    bool changed_meanwhile;
  };
  for (const Case &c : {Case{"unchanged", false}, Case{"changed by another program", true}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SurveyWindow> w = make_window();
    fill_in(*w);
    {
      DialogAnswerer dialogs;
      dialogs.answer("OK");
      click(w->ready_button);
    }
    const std::string name = fill_in_name(*w);
    const std::string ready = folder(MyApp::READY_TO_UPLOAD) + "/" + name;
    const std::string theirs = survey_text("999");
    // A different survey under the very name the window's own one will ask for when it goes back.
    write_file(folder(MyApp::IN_PROGRESS) + "/" + name, theirs);
    if (c.changed_meanwhile) write_file(ready, read_file(ready) + "\n");

    w->conditions_page->bottom_temp_entry->set_text("11");
    {
      DialogAnswerer dialogs;
      dialogs.answer("gtk-save").answer("OK");
      w->close_survey();
      flush_events();
      EXPECT_EQ(dialogs.last().title, "Survey Saved");
    }
    // The last 14 characters are the ending; the survey taken back gets the counter and the other
    // one keeps its name and text.
    const std::string counted = name.substr(0, name.size() - 14) + "-1.MAROLA-Survey";
    EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), (std::vector<std::string>{counted, name}));
    EXPECT_EQ(read_file(folder(MyApp::IN_PROGRESS) + "/" + name), theirs);
    // An unchanged ready copy is removed, since its content now lives in "In Progress". A changed
    // one holds something the window never read, so it stays.
    EXPECT_EQ(names_in(folder(MyApp::READY_TO_UPLOAD)),
              c.changed_meanwhile ? std::vector<std::string>{name} : std::vector<std::string>{});
    // Empties the folders for the next case, which saves the same survey under the same name.
    std::filesystem::remove_all(folder(MyApp::TOP_LEVEL));
  }
}

// After a refused Mark For Upload the diver fills in what was missing on
// its own page: the button follows at once, without showing the
// confirmation page again, and greys again when the field is cleared.
TEST_F(SurveyLifecycle, AfterARefusedMarkTheButtonFollowsTheFields) {
  fill_in(*window);
  window->member_page->member_id_entry->set_text("");
  flush_events();
  EXPECT_FALSE(window->ready_button->get_sensitive()) << "not checked yet";
  // The menu runs the check although the button is grey. The survey lacks its member id, so it is
  // refused and the confirmation page comes up.
  window->actions.at("FileSaveForUpload")->activate();
  flush_events();
  ASSERT_EQ(window->current_page(), window->confirm_page->page_number);
  ASSERT_FALSE(window->ready_button->get_sensitive());

  window->go_to_page(window->member_page->page_number);
  flush_events();
  window->member_page->member_id_entry->set_text("123");
  flush_events();
  EXPECT_TRUE(window->ready_button->get_sensitive());
  EXPECT_TRUE(window->upload_button->get_sensitive());
  // A second required field, on a page that is not in view: the button has to follow it just as it
  // follows the field on the page shown.
  window->conditions_page->bottom_time_entry->set_text("");
  flush_events();
  EXPECT_FALSE(window->ready_button->get_sensitive());
  window->conditions_page->bottom_time_entry->set_text("45");
  flush_events();
  EXPECT_TRUE(window->ready_button->get_sensitive());
  // Shows that the button followed the fields without a visit to the confirmation page, which
  // could have refreshed it.
  EXPECT_EQ(window->current_page(), window->member_page->page_number);

  DialogAnswerer dialogs;
  dialogs.answer("OK");
  click(window->ready_button);
  EXPECT_EQ(dialogs.last().title, "Survey Saved");
  EXPECT_EQ(names_in(folder(MyApp::READY_TO_UPLOAD)),
            std::vector<std::string>{fill_in_name(*window)});
}

// Marking ready checks the survey as it is when asked, by button or menu.
TEST_F(SurveyLifecycle, MarkingReadyChecksTheSurveyAsItIsNow) {
  struct Case {
    const char *name;
    std::function<void(SurveyWindow &)> mark;
  };
  const Case cases[] = {
      {"button", [](SurveyWindow &w) { click(w.ready_button); }},
      {"menu",
       [](SurveyWindow &w) {
         w.actions.at("FileSaveForUpload")->activate();
         flush_events();
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SurveyWindow> w = make_window();
    fill_in(*w);
    w->go_to_page(w->confirm_page->page_number);
    flush_events();
    ASSERT_TRUE(w->ready_button->get_sensitive());
    // Kept to compare with the caption after the refusal, so the test need not know how a missing
    // field is marked.
    const Glib::ustring plain_caption = w->confirm_page->member_id.caption->get_label();

    // Cleared after the confirmation page was seen.
    w->go_to_page(w->member_page->page_number);
    w->member_page->member_id_entry->set_text("");
    flush_events();
    {
      DialogAnswerer dialogs;  // nothing is saved, so no dialog
      // The button was enabled when the confirmation page was last seen. The check therefore has
      // to look at the field's present value, and must refuse without a dialog.
      c.mark(*w);
      EXPECT_TRUE(dialogs.seen().empty());
    }
    EXPECT_TRUE(names_in(folder(MyApp::READY_TO_UPLOAD)).empty());
    EXPECT_EQ(w->current_page(), w->confirm_page->page_number);
    EXPECT_NE(w->confirm_page->member_id.caption->get_label(), plain_caption)
        << "the missing member id is marked";
    EXPECT_FALSE(w->ready_button->get_sensitive());

    w->member_page->member_id_entry->set_text("123");
    {
      DialogAnswerer dialogs;
      dialogs.answer("OK");
      // The same action as before, now with the field filled, so the earlier refusal leaves
      // nothing that blocks the next attempt.
      c.mark(*w);
      EXPECT_EQ(dialogs.last().title, "Survey Saved");
    }
    EXPECT_EQ(names_in(folder(MyApp::READY_TO_UPLOAD)), std::vector<std::string>{fill_in_name(*w)});
    std::filesystem::remove_all(folder(MyApp::TOP_LEVEL));
  }
}

// A hasty Enter in the delete question keeps the survey.
TEST_F(SurveyLifecycle, EnterInTheDeleteQuestionKeepsTheSurvey) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 1);
  window->start_page->refresh_survey_list();
  choose_row(*window, day_label(1));
  {
    DialogAnswerer dialogs;
    // Presses Enter instead of a named button, so the answer depends on which button has the
    // focus. `answered` tells which one that was.
    dialogs.answer(DialogAnswerer::PRESS_ENTER);
    click(window->start_page->delete_button);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Really delete saved survey?");
    EXPECT_EQ(dialogs.last().buttons, (std::vector<std::string>{"gtk-yes", "gtk-cancel"}));
    EXPECT_EQ(dialogs.last().focused_button, "gtk-cancel");
    EXPECT_EQ(dialogs.last().answered, "gtk-cancel");
  }
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), std::vector<std::string>{"a.MAROLA-Survey"});
  EXPECT_TRUE(window->get_visible());
}

}  // namespace

namespace {

// The window data set with a gap in the choices of "Fish" (type 3) of
// California: a survey marked "Few" there before has no response now.
class MarkTheDataCannotRecord : public SurveyLifecycle {
 protected:
  std::string data_set_dir() const override {
    // The copy is made once per process, on the first call, and later tests of this class share
    // it. They must not change its files.
    static const std::string copy = [] {
      const std::string folder = std::string(getenv("MAROLA_TEST_ROOT")) + "/gap-data-set/";
      std::filesystem::copy(window_data_set_dir(), folder,
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
      std::string choices = read_file(folder + "abundance-choices.csv");
      const std::string few = "32,3,Few (2-10),2\n";
      // The row for "Few" is overwritten by one for "Many", so abundance 2 has no entry left for
      // this survey type. If the data file no longer has exactly this row, replace throws and the
      // test cannot pass by mistake.
      choices.replace(choices.find(few), few.size(), "33,3,Many (11-100),3\n");
      write_file(folder + "abundance-choices.csv", choices);
      return folder;
    }();
    return copy;
  }
};

TEST_F(MarkTheDataCannotRecord, IsNamedOnOpeningAndClosingAsksUntilItIsFixed) {
  const std::string path = folder(MyApp::IN_PROGRESS) + "/" + saved_name("123", 2018);
  write_file(path, survey_of_year("123", 2018));
  // Kept to show later that the failed save did not touch the file.
  const std::string before = read_file(path);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    // The survey opens in spite of the notice, and the call reports success.
    ASSERT_EQ(window->open_survey_in_new_window(path), STATUS_OK);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Survey Cannot Be Saved As It Is");
    // Shown as markup, escaped.
    EXPECT_EQ(dialogs.last().text,
              Glib::Markup::escape_text(
                  "This survey cannot be saved as it is: the abundance marked for Black rockfish "
                  "is not one that the survey type \"Fish\" can record with the data files now "
                  "in use.\n\nChoose the abundance of this species again on the species pages "
                  "(or clear it), then save the survey."));
  }
  SurveyWindow *opened = shown_window(window.get());
  ASSERT_NE(opened, nullptr);
  // The mark stays as the file has it and is not dropped, so the user can see what to choose
  // again.
  EXPECT_EQ(opened->survey.species_abundance.at(1), 2);
  // It counts as changed although nobody has edited it, which is why closing asks below.
  EXPECT_TRUE(opened->survey_has_changes());
  {
    DialogAnswerer dialogs;
    dialogs.answer("gtk-cancel");
    opened->actions.at("FileClose")->activate();
    flush_events();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Survey Not Saved Yet!");
    EXPECT_TRUE(opened->get_visible());
  }
  // Saving as it is fails and says so; the file stays as it was.
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(opened->save_button);
    EXPECT_EQ(dialogs.last().title, "ERROR: Survey NOT Saved!!!");
  }
  EXPECT_EQ(read_file(path), before);

  // Marked again, it saves and closes without a question.
  opened->abundance_target_species = 1;
  // Abundance 3 does have a response in the altered data, so the save below succeeds and writes
  // resp="33".
  opened->abun_menu(3);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    click(opened->save_button);
    EXPECT_EQ(dialogs.last().title, "Survey Saved");
  }
  EXPECT_TRUE(contains(read_file(path), "<species id=\"0001\" abun=\"3\" resp=\"33\"/>"));
  DialogAnswerer none;
  // Nothing is prepared to answer a dialog, because after a good save closing must not ask.
  opened->actions.at("FileClose")->activate();
  flush_events();
  EXPECT_EQ(shown_window(), nullptr) << "closed, and so gone";
}

}  // namespace

namespace {

// A save killed long ago left its temporary file; listing the folder
// clears it away, while one a running save may still be writing stays.
TEST_F(SurveyLifecycle, ListingClearsWhatInterruptedSavesLeftBehind) {
  const std::string in_progress = folder(MyApp::IN_PROGRESS);
  const std::string old_one = in_progress + "/.MAROLA-Survey.saving-Ab12Cd";
  const std::string running = in_progress + "/.MAROLA-Survey.saving-Xy34Zw";
  write_file(old_one, "<partial");
  write_file(running, "<partial");
  const std::time_t hour_ago = std::time(nullptr) - 3600;
  // The first entry is the time of last access, the second that of last change. Both are set an
  // hour back, so one file looks abandoned while the other, written just now, could belong to a
  // save still running.
  struct timespec times[2] = {{hour_ago, 0}, {hour_ago, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, old_one.c_str(), times, 0), 0);
  StdoutCapture out(0);
  window->start_page->refresh_survey_list();
  EXPECT_TRUE(contains(out.text(), "Removed " + old_one));
  // Neither file may show up as a survey: the recent one is still in the folder, yet the list
  // below says none.
  EXPECT_EQ(names_in(in_progress), std::vector<std::string>{".MAROLA-Survey.saving-Xy34Zw"});
  EXPECT_EQ(start_rows(*window)[0], "In Progress (none)");
}

// A member id as long as a paragraph still gives a file name that fits.
TEST_F(SurveyLifecycle, AVeryLongMemberIdIsShortenedInTheFileNameOnly) {
  fill_in(*window);
  // 300 digits are more than the 255 bytes that common file systems allow for a name.
  const std::string member(300, '7');
  window->member_page->member_id_entry->set_text(member);
  StdoutCapture out(0);
  ASSERT_EQ(window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  EXPECT_TRUE(contains(out.text(), "Member id and zone code shortened in the file name"));
  const std::vector<std::string> names = names_in(folder(MyApp::IN_PROGRESS));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_LE(names[0].size(), 255u);
  // The shortening must not reach the content: the file holds the member id with its full 300
  // digits.
  EXPECT_TRUE(contains(read_file(window->survey.file_path), "<member_id>" + member + "</member_id>"));
}

}  // namespace

namespace {

// A survey opened from a folder of the user's own (a copy from another
// computer) is saved into "In Progress"; the user's file stays where it is.
TEST_F(SurveyLifecycle, ASurveyOpenedFromElsewhereIsCopiedNotMoved) {
  // Lies outside the folders the program manages, which is what makes the save a copy. A survey
  // from "Ready To Upload" would be moved instead.
  const std::string elsewhere = std::string(getenv("HOME")) + "/from-a-friend";
  std::filesystem::create_directories(elsewhere);
  const std::string theirs = elsewhere + "/" + saved_name("123", 2018);
  write_file(theirs, survey_of_year("123", 2018));
  const std::string original = read_file(theirs);
  std::unique_ptr<SurveyWindow> w = make_window();
  ASSERT_EQ(w->load_survey(theirs), STATUS_OK);
  w->conditions_page->surface_temp_entry->set_text("13");
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  click(w->save_button);
  EXPECT_EQ(dialogs.last().title, "Survey Saved");
  EXPECT_EQ(names_in(folder(MyApp::IN_PROGRESS)), std::vector<std::string>{saved_name("123", 2018)});
  // Compared by content and not just by existence: the new temperature may be in the copy alone.
  EXPECT_EQ(read_file(theirs), original);
}

}  // namespace
