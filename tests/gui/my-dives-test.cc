// "My Dives" over a folder of saved surveys: the totals, the chart and its
// text, the life list with its counts, sorting and searching it, the surveys
// of one species and opening one of them, and the export of the list.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/base/report.h"
#include "core/base/status.h"
#include "core/records/life-list-export.h"
#include "core/survey/csv-table.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/my-dives-view.h"
#include "gui/pages/start-panel.h"
#include "x-keys.h"

namespace {

// Fills the survey folder with small files made from this template, opens the "My Dives" view on
// them and checks what it shows and does. The template takes the subregion, type, year, month, day
// and species elements in that order, so the call that formats it must keep to it. Dates are
// counted back from the current month, because the chart covers the last 24 months. Files have to
// be written before the view opens, as that is when the folder is read. Later tests sort, search,
// export and open a survey, by calls on the widgets or by keys sent through the X server.
const char *const SURVEY = R"(<?xml version="1.0" encoding="UTF-8"?>
<MAROLA-Survey version="1.0">
  <survey>
    <member_id>12</member_id>
    <last_name>Diver</last_name>
    <subregion>%s</subregion>
    <survey_subtype>%d</survey_subtype>
    <year>%04d</year>
    <month>%02d</month>
    <mday>%02d</mday>
    <dive_start>9</dive_start>
    <zonecode>42010001</zonecode>
    <ids>%s</ids>
  </survey>
</MAROLA-Survey>
)";

// The id is padded to four digits: species(1, 2) gives id="0001" and abun="2".
std::string species(int id, int code) {
  return format_message("<species id=\"%04d\" abun=\"%d\"/>", id, code);
}

// The export test expects the file chooser to start here, and the report dialog to name a path
// below it.
std::string documents() { return g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); }

// Gives each test an empty survey folder and the current month, plus helpers that write surveys
// and read the life list back as text.
class MyDivesTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Must follow the base setup, which provides the app, and removes surveys left by earlier
    // tests that would change the totals.
    std::filesystem::remove_all(app->survey_dir(MyApp::TOP_LEVEL));
    GDateTime *now = g_date_time_new_now_local();
    year = g_date_time_get_year(now);
    month = g_date_time_get_month(now);
    g_date_time_unref(now);
  }

  // A survey `back` months before this one, on the given day.
  void write_survey(MyApp::WhichDir which, const std::string &name, int back, int mday,
                    const std::string &ids, const char *subregion = "CAL", int type = 3) {
    // Counts months from year 0 so that going back crosses a year without a special case. For
    // January 2026 and back = 2 the index is 24312 + 0 - 2 = 24310, which gives year 2025 and
    // month 10 + 1 = 11.
    const int index = year * 12 + month - 1 - back;
    // The stream is a temporary, so the file is written out and closed at the end of the statement
    // and can be read right after.
    std::ofstream(app->survey_dir(which) + "/" + name, std::ios::binary)
        << format_message(SURVEY, subregion, type, index / 12, index % 12 + 1, mday, ids.c_str());
  }

  // The expected numbers of the tests rest on this set: four readable surveys, two of them this
  // month, one two months back and one thirteen. Species 1 is in three Californian surveys, the
  // highest code being 2.
  void write_folder() {
    write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 0, 1, species(1, 1) + species(2, 2));
    write_survey(MyApp::READY_TO_UPLOAD, "b.MAROLA-Survey", 0, 2, species(1, 2));
    write_survey(MyApp::UPLOADED, "c.MAROLA-Survey", 13, 3, species(1, 1) + species(4, 1));
    // Species 1 again, but in Florida, where that id belongs to another fish. It therefore becomes
    // a row of its own and does not raise the count of Black rockfish.
    write_survey(MyApp::UPLOADED, "d.MAROLA-Survey", 2, 4, species(1, 1), "FLA", 10);
    // Not XML at all, so it has to be left out of the totals and named as damaged.
    std::ofstream(app->survey_dir(MyApp::UPLOADED) + "/e.MAROLA-Survey") << "not a survey";
  }

  MyDivesView &open_from_start_page() {
    window->start_page->my_dives_button->clicked();
    flush_events();
    // The fatal checks of the test library need a function returning void, so this one, which
    // returns the view, uses the non-fatal kind.
    EXPECT_TRUE(window->my_dives_view);
    EXPECT_TRUE(window->my_dives_view->get_visible());
    return *window->my_dives_view;
  }

  // Name and times seen of every row the life list shows, in its order.
  static std::vector<std::string> life_rows(MyDivesView &view) {
    std::vector<std::string> rows;
    for (const Gtk::TreeModel::Row &row : view.life_tree.get_model()->children()) {
      // The typed variable turns the row's value proxy into a string that can be joined below.
      const Glib::ustring name = row[view.life_columns.name];
      rows.push_back(name + " " + std::to_string(row[view.life_columns.times_seen]));
    }
    return rows;
  }

  static void choose_life_row(MyDivesView &view, const std::string &name) {
    for (const Gtk::TreeModel::Row &row : view.life_tree.get_model()->children()) {
      // The cast is needed since the proxy for a cell has to become a string before it is
      // compared.
      if (Glib::ustring(row[view.life_columns.name]) != name) continue;
      // Moving the cursor selects the row, and the flush lets the list of surveys below it fill
      // before the caller looks.
      view.life_tree.set_cursor(view.life_tree.get_model()->get_path(row));
      flush_events();
      return;
    }
    // Reached when no row has the name, so a misspelt or absent species fails here and not in some
    // later check.
    ADD_FAILURE() << "no life-list row " << name;
  }

  int year = 0, month = 0;
};

TEST_F(MyDivesTest, ShowsTheTotalsTheChartAndTheLifeList) {
  write_folder();
  MyDivesView &view = open_from_start_page();
  EXPECT_EQ(view.get_title(), "My Dives");
  // Five files lie in the folder but four are counted. The four species are three from California
  // and one from Florida.
  EXPECT_EQ(view.totals_label.get_text(), "4 surveys  ·  4 dives  ·  4 species  ·  2 regions");
  EXPECT_TRUE(view.left_out_label.get_visible());
  EXPECT_NE(view.left_out_label.get_text().find("1 damaged file was left out:"),
            std::string::npos);
  EXPECT_NE(view.left_out_label.get_text().find("/Uploaded/e.MAROLA-Survey"), std::string::npos);

  // The last 24 months, this one last; the survey 13 months back is in it.
  ASSERT_EQ(view.chart.bars().size(), 24u);
  // A survey `back` months old is in bar 23 - back: two surveys in bar 23, one from two months ago
  // in bar 21 and one from thirteen months ago in bar 10.
  EXPECT_EQ(view.chart.bars()[23].value, 2);
  EXPECT_EQ(view.chart.bars()[21].value, 1);
  EXPECT_EQ(view.chart.bars()[10].value, 1);
  EXPECT_EQ(view.chart.bars()[22].value, 0);
  EXPECT_NE(view.chart.bars()[23].tooltip.find(": 2 surveys, 2 dives"), std::string::npos);
  EXPECT_TRUE(view.chart.get_has_tooltip());
  EXPECT_TRUE(view.chart.get_mapped());
  EXPECT_GT(view.chart.get_allocated_height(), 100);
  // The chart is drawn, so its numbers must also be given as text for assistive tools.
  const Glib::ustring description = view.chart.get_accessible()->get_description();
  EXPECT_EQ(view.chart.get_accessible()->get_name(), "Surveys per month");
  EXPECT_EQ(description.find("Surveys per month from "), 0u) << description;
  EXPECT_NE(description.find(view.chart.bars()[23].tooltip), std::string::npos) << description;
  EXPECT_NE(description.find("no surveys in the other months"), std::string::npos);

  // The starting order is by name, with the number of surveys behind each name.
  EXPECT_EQ(life_rows(view), (std::vector<std::string>{"Black rockfish 3", "Copper rockfish 1",
                                                       "French angelfish 1", "Kelp greenling 1"}));
  const Gtk::TreeModel::Row first = *view.life_tree.get_model()->children().begin();
  EXPECT_EQ(Glib::ustring(first[view.life_columns.family]), "Rockfishes");
  EXPECT_EQ(Glib::ustring(first[view.life_columns.region]), "Pacific Coast");
  // Black rockfish was marked 1, 2 and 1, and the highest of these is shown in words.
  EXPECT_EQ(Glib::ustring(first[view.life_columns.highest]), "Few (2-10)");

  // The places: each region with its subregions.
  std::vector<std::string> places = tree_rows(&view.places_tree, view.place_columns.place.index());
  EXPECT_EQ(places, (std::vector<std::string>{"Pacific Coast", "  California",
                                              "Tropical Western Atlantic", "  Florida"}));
}

TEST_F(MyDivesTest, TheLifeListSortsAndSearches) {
  write_folder();
  MyDivesView &view = open_from_start_page();
  Gtk::TreeViewColumn *times = view.life_tree.get_column(2);
  ASSERT_EQ(times->get_title(), "Times seen");
  // The first click on a heading sorts upwards and the second turns the order round.
  times->clicked();
  times->clicked();  // most seen first
  flush_events();
  // Just the first row is compared, because the other three were seen once each and their order
  // among themselves is not the point.
  EXPECT_EQ(life_rows(view).front(), "Black rockfish 3");
  EXPECT_EQ(times->get_sort_order(), Gtk::SORT_DESCENDING);
  view.life_tree.get_column(0)->clicked();
  view.life_tree.get_column(0)->clicked();
  flush_events();
  EXPECT_EQ(life_rows(view), (std::vector<std::string>{"Kelp greenling 1", "French angelfish 1",
                                                       "Copper rockfish 1", "Black rockfish 3"}));

  // Capitals show that the search ignores case. The two hits keep the descending order chosen
  // above.
  view.search_entry.set_text("ROCK");
  flush_events();
  // The search entry waits a moment before it says the text changed.
  for (int i = 0; i < 50 && life_rows(view).size() != 2; ++i) {
    // Waits in steps of 10 ms, at most 50 times, so about half a second. The loop ends as soon as
    // the list has the expected size.
    g_usleep(10000);
    flush_events();
  }
  EXPECT_EQ(life_rows(view), (std::vector<std::string>{"Copper rockfish 1", "Black rockfish 3"}));
  // No name contains this word. It is found in the region, Tropical Western Atlantic, so the
  // search covers more than the name column.
  view.search_entry.set_text("atlantic");
  for (int i = 0; i < 50 && life_rows(view).size() != 1; ++i) {
    g_usleep(10000);
    flush_events();
  }
  EXPECT_EQ(life_rows(view), (std::vector<std::string>{"French angelfish 1"}));
}

TEST_F(MyDivesTest, ASpeciesListsItsSurveysAndOneOpensInTheWindow) {
  write_folder();
  // Takes the menu action where the other tests use the button on the start page.
  window->actions.at("ViewMyDives")->activate();
  flush_events();
  ASSERT_TRUE(window->my_dives_view);
  MyDivesView &view = *window->my_dives_view;
  ASSERT_TRUE(view.get_visible());
  choose_life_row(view, "Black rockfish");
  EXPECT_EQ(view.surveys_heading.get_text(), "Black rockfish was seen in 3 surveys:");
  std::vector<std::string> states;
  for (const Gtk::TreeModel::Row &row : view.survey_store->children())
    states.push_back(Glib::ustring(row[view.survey_columns.state]));
  // Oldest first.
  EXPECT_EQ(states, (std::vector<std::string>{"Uploaded", "In Progress", "Ready To Upload"}));
  const Gtk::TreeModel::Row first = *view.survey_store->children().begin();
  EXPECT_EQ(Glib::ustring(first[view.survey_columns.place]), "California - Lovers Point");
  EXPECT_EQ(Glib::ustring(first[view.survey_columns.type]), "Fish");
  // With no survey chosen yet there is nothing to open.
  EXPECT_FALSE(view.open_button->get_sensitive());

  // The path counts from 0, so "2" is the third and newest row, the survey in Ready To Upload.
  view.surveys_tree.set_cursor(Gtk::TreeModel::Path("2"));
  flush_events();
  ASSERT_TRUE(view.open_button->get_sensitive());
  DialogAnswerer dialogs;
  view.open_button->clicked();
  flush_events();
  EXPECT_TRUE(dialogs.seen().empty());
  EXPECT_FALSE(view.get_visible());
  EXPECT_FALSE(window->get_visible());
  SurveyWindow *opened = nullptr;
  // The list also holds hidden windows and windows of other kinds, so the cast, the comparison
  // with our own window and the visibility check are all needed.
  for (Gtk::Window *shown : Gtk::Window::list_toplevels()) {
    auto *survey_window = dynamic_cast<SurveyWindow *>(shown);
    if (survey_window && survey_window != window.get() && survey_window->get_visible())
      opened = survey_window;
  }
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->survey.file_path, app->survey_dir(MyApp::READY_TO_UPLOAD) + "/b.MAROLA-Survey");
  // A saved survey opens on the confirm page, not on the first one.
  EXPECT_EQ(opened->current_page(), opened->confirm_page->page_number);
}

TEST_F(MyDivesTest, OneMoreSaveIsSeenWhenTheViewOpensAgain) {
  write_folder();
  MyDivesView &view = open_from_start_page();
  // Closing hides the view but keeps the object, which is why the reference is still good after it
  // opens again.
  view.close_button.clicked();
  EXPECT_FALSE(view.get_visible());
  write_survey(MyApp::IN_PROGRESS, "f.MAROLA-Survey", 0, 5, species(7, 1));
  open_from_start_page();
  // The five files read the first time, the damaged one included, are not read again. Just the new
  // one is.
  EXPECT_EQ(app->survey_records.files_read(), 1);
  EXPECT_EQ(view.totals_label.get_text(), "5 surveys  ·  5 dives  ·  5 species  ·  2 regions");
  // Surveys a, b and f all fall in the current month.
  EXPECT_EQ(view.chart.bars()[23].value, 3);
}

TEST_F(MyDivesTest, TheLifeListIsExportedAsATable) {
  write_folder();
  MyDivesView &view = open_from_start_page();
  DialogAnswerer dialogs;
  dialogs
      .answer("gtk-save",
              [](GtkDialog *dialog) {
                // Named once the chooser is in its folder, as a user would.
                gchar *folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
                // With no folder yet the chooser is not ready to be named, and false says so.
                if (folder == nullptr) return false;
                // The folder string belongs to the caller and has to be freed.
                g_free(folder);
                gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "life.csv");
                return true;
              })
      .answer("OK");
  view.export_button.clicked();
  flush_events();
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(dialogs.seen()[0].title, "Export Life List");
  EXPECT_EQ(dialogs.seen()[1].title, "Life List Exported");
  EXPECT_EQ(dialogs.seen()[1].text, "Exported 4 species to " + documents() + "/life.csv.");
  std::ifstream in(documents() + "/life.csv", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto table = parse_csv_text(text.str());
  // One line of headings and one for each of the four species.
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0], life_list_headings());
  EXPECT_EQ(table[1][0], "Black rockfish");
  EXPECT_EQ(table[1][2], "3");
}

// Keys through the X server: Escape clears the search, then closes the view;
// Return on a survey of the chosen species opens it.
TEST_F(MyDivesTest, TheKeyboardSearchesClosesAndOpensASurvey) {
  write_folder();
  // A pointer and not a reference, because the view is fetched a second time further down.
  MyDivesView *view = &open_from_start_page();
  // Keys sent through the server go to the window that has the focus, so nothing below means
  // anything without it.
  ASSERT_TRUE(xkeys::focus_window(*view));
  view->search_entry.grab_focus();
  xkeys::type("kelp");
  for (int i = 0; i < 50 && life_rows(*view).size() != 1; ++i) {
    g_usleep(10000);
    xkeys::settle();
  }
  EXPECT_EQ(life_rows(*view), (std::vector<std::string>{"Kelp greenling 1"}));
  // With text in the search entry Escape clears it and leaves the view open. Pressed later from
  // the list, with the search empty, it closes the view.
  xkeys::tap(GDK_KEY_Escape);
  xkeys::settle();
  EXPECT_EQ(view->search_entry.get_text(), "");
  EXPECT_TRUE(view->get_visible());
  // The chart's bars, one by one: the bar in focus names itself.
  view->chart.grab_focus();
  xkeys::settle();
  // The focus begins on the newest bar. Two steps left lead to 21, the month of the Florida
  // survey.
  EXPECT_EQ(view->chart.focused_bar(), 23);
  xkeys::tap(GDK_KEY_Left);
  xkeys::tap(GDK_KEY_Left);
  xkeys::settle();
  // Fatal, because the number is used as an index right below.
  ASSERT_EQ(view->chart.focused_bar(), 21);
  EXPECT_EQ(view->chart.get_accessible()->get_name(),
            "Surveys per month: " + view->chart.bars()[21].tooltip);
  xkeys::tap(GDK_KEY_Home);
  xkeys::settle();
  EXPECT_EQ(view->chart.focused_bar(), 0);
  view->life_tree.grab_focus();
  xkeys::tap(GDK_KEY_Escape);
  xkeys::settle();
  EXPECT_FALSE(view->get_visible());

  view = &open_from_start_page();
  ASSERT_TRUE(xkeys::focus_window(*view));
  // This species is in a single survey, so row 0 is the one that Return opens.
  choose_life_row(*view, "Copper rockfish");
  view->surveys_tree.grab_focus();
  view->surveys_tree.set_cursor(Gtk::TreeModel::Path("0"));
  // No answers are queued, as opening a survey over an unchanged one must not ask anything.
  DialogAnswerer dialogs;
  xkeys::tap(GDK_KEY_Return);
  xkeys::settle();
  EXPECT_TRUE(dialogs.seen().empty());
  EXPECT_FALSE(window->get_visible());
  EXPECT_FALSE(view->get_visible());
}

TEST_F(MyDivesTest, WithoutSurveysTheViewSaysSo) {
  MyDivesView &view = open_from_start_page();
  EXPECT_EQ(view.totals_label.get_text(), "0 surveys  ·  0 dives  ·  0 species  ·  0 regions");
  EXPECT_FALSE(view.left_out_label.get_visible());
  // With no bars to describe, the text says so in place of listing months.
  EXPECT_NE(view.chart.get_accessible()->get_description().find(": none."), std::string::npos);
  EXPECT_TRUE(life_rows(view).empty());
}

}  // namespace
