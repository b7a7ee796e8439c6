// The species pages and the confirmation page on a real window over a small
// data set, driven through their widgets, the abundance popup and the keys.
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/recorded-reports.h"
#include "core/species/row-colours.h"
#include "core/app/my-app.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/window/survey-window.h"

namespace {

class GtkEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Set once for the whole program and not for each test; the default action of the signal ends
    // the process.
    alarm(240);  // a test that hangs fails instead
    // NON_UNIQUE lets several test processes run side by side, where otherwise a later one would
    // hand over to the first.
    app = Gtk::Application::create("org.marola.species_pages_test", Gio::APPLICATION_NON_UNIQUE);
    // The application object is never run here, so GTK has to be initialised by hand before a
    // window can be made.
    gtk_init(nullptr, nullptr);
    // Without the variable the path is relative, so the program must be started from the folder
    // that holds tests/fixtures.
    const char *fixtures = g_getenv("MAROLA_FIXTURES");
    data = std::make_unique<MyApp>(
        app, std::string(fixtures ? fixtures : "tests/fixtures") + "/species-data-set/");
  }
  // Declared before data, which is built from it: members are destroyed in reverse order, so the
  // application outlives the data.
  Glib::RefPtr<Gtk::Application> app;
  std::unique_ptr<MyApp> data;
};

// gtest takes ownership of the environment and deletes it. The pointer is kept so that the tests
// can reach the data, which is there once gtest has called SetUp() ahead of the first test.
GtkEnvironment *const environment =
    static_cast<GtkEnvironment *>(testing::AddGlobalTestEnvironment(new GtkEnvironment));

// Runs the events and idle steps that are ready now and returns without blocking. Answers from the
// X server and frames that come later are not waited for, which is why several helpers call it in
// a loop with short sleeps.
void settle() {
  while (g_main_context_iteration(nullptr, false)) {
  }
}

// A row of a tree model as the test compares it.
struct Shown {
  // A species id, or -1 on a family row.
  int id;
  // The name column as stored, markup included, so a comparison also covers the shading and the
  // bold family names.
  std::string name;
  std::string label;
  bool operator==(const Shown &o) const { return id == o.id && name == o.name && label == o.label; }
};

// gtest uses this to print rows in words when a comparison of two lists fails.
std::ostream &operator<<(std::ostream &out, const Shown &s) {
  return out << "{" << s.id << ", \"" << s.name << "\", \"" << s.label << "\"}";
}

class SpeciesPages : public testing::Test {
 protected:
  void SetUp() override {
    // reset() also frees a window from an earlier call, so a test may call SetUp() again to start
    // over with a fresh one. Pointers to the old window's pages are then no longer valid.
    window.reset(create_survey_window(*environment->data));
    window->show();
    settle();
  }
  void TearDown() override {
    // An open popup holds the pointer grab, which would keep the next test's popup from opening.
    // Some places in abundance_menus are empty, hence the check.
    for (auto &menu : window->abundance_menus) {
      if (menu) menu->popdown();
    }
    window->hide();
    settle();
  }

  SpeciesTreeColumns &columns() { return window->species_columns; }

  // A negative survey type leaves the type box alone, which tests use for a place without a type.
  // The subregion is chosen before the type in every case.
  void choose_location(const char *subregion, int survey_type) {
    window->location_page->subregion_box->select_label(subregion);
    if (survey_type >= 0) window->location_page->survey_subtype_box->select_id(survey_type);
    settle();
  }

  // Top-level rows (families) and their children, in model order.
  std::vector<Shown> rows(const Glib::RefPtr<Gtk::TreeModel> &model,
                          const Gtk::TreeModelColumn<Glib::ustring> *name = nullptr) {
    std::vector<Shown> out;
    if (!name) name = &columns().common_name_markup;
    // The walk goes depth first, so each family row comes just before its own species. Returning
    // false tells GTK to go on to the next row.
    model->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
      out.push_back({(*it)[columns().species_id], Glib::ustring((*it)[*name]),
                     Glib::ustring((*it)[columns().abundance_label])});
      return false;
    });
    return out;
  }
  // The ids in model order, with -1 for each family row, so {-1, 2, 3, -1, 5} reads as two
  // families with two species and one.
  std::vector<int> ids(const Glib::RefPtr<Gtk::TreeModel> &model) {
    std::vector<int> out;
    for (const Shown &s : rows(model)) out.push_back(s.id);
    return out;
  }
  std::vector<std::string> titles(Gtk::TreeView *tree) {
    std::vector<std::string> out;
    for (Gtk::TreeViewColumn *c : tree->get_columns()) out.push_back(c->get_title());
    return out;
  }

  // Finds the first row with this id in the model the tree shows, which may be a filter, so the
  // path fits that tree and not the store beneath it. An id that is not there gives an empty path.
  // Returning true stops the walk.
  Gtk::TreeModel::Path path_of(Gtk::TreeView *tree, int species_id) {
    Gtk::TreeModel::Path found;
    tree->get_model()->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
      if ((*it)[columns().species_id] != species_id) return false;
      found = tree->get_model()->get_path(it);
      return true;
    });
    return found;
  }

  // A real button press on a row, in the tree's drawing window.
  void show_page_of(Gtk::Widget *widget) {
    // Rows have a place on screen only while their page is in front, so the page that holds the
    // widget is brought up first. A widget outside these three pages changes nothing.
    for (SurveyPage *page : std::initializer_list<SurveyPage *>{
             window->listed_page, window->unlisted_page, window->confirm_page}) {
      if (widget->is_ancestor(*page)) window->go_to_page(page->page_number);
    }
    settle();
  }
  // Builds a button event by hand and gives it straight to the tree, so the test does not depend
  // on where the real pointer is. The result tells whether a handler took the event.
  bool click(Gtk::TreeView *tree, const Gtk::TreeModel::Path &path, guint button,
             GdkEventType type = GDK_BUTTON_PRESS) {
    show_page_of(tree);
    Gtk::TreeModel::Path parent = path;
    // A species row can be clicked only when its family is open. up() turns the copy of the path
    // into the family's path; a top-level row has no parent and skips this.
    if (parent.size() > 1 && parent.up()) tree->expand_to_path(parent);
    tree->scroll_to_row(path);
    settle();
    Gdk::Rectangle cell;
    // Column 1 holds the names. The cell's rectangle is in coordinates of the tree's inner window,
    // the same window the event names, so x and y need no conversion.
    tree->get_cell_area(path, *tree->get_column(1), cell);
    GdkEvent *event = gdk_event_new(type);
    // gdk_event_free() releases the event's window, so the event needs a reference of its own;
    // without it the tree's window would lose one it still counts on.
    event->button.window = GDK_WINDOW(g_object_ref(tree->get_bin_window()->gobj()));
    event->button.x = cell.get_x() + 4;
    event->button.y = cell.get_y() + cell.get_height() / 2;
    event->button.button = button;
    event->button.time = GDK_CURRENT_TIME;
    // An event made by hand has no device, and GTK asks for one when it handles a press and when
    // it grabs the pointer for a popup.
    gdk_event_set_device(event, pointer());
    const bool handled = gtk_widget_event(GTK_WIDGET(tree->gobj()), event);
    gdk_event_free(event);
    settle();
    return handled;
  }
  // Works like click() for a key press, but is addressed to the tree's outer window and carries
  // the keyboard that is paired with the pointer.
  bool key(Gtk::TreeView *tree, guint keyval) {
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(tree->get_window()->gobj()));
    event->key.keyval = keyval;
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_device_get_associated_device(pointer()));
    const bool handled = gtk_widget_event(GTK_WIDGET(tree->gobj()), event);
    gdk_event_free(event);
    settle();
    return handled;
  }
  GdkDevice *pointer() {
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  }
  // The row's ancestors are opened first, because the cursor cannot be put on a row inside a
  // closed family. expand_to_path() opens the row itself as well, so a family given here ends up
  // open.
  void put_cursor(Gtk::TreeView *tree, const Gtk::TreeModel::Path &path) {
    show_page_of(tree);
    tree->expand_to_path(path);
    tree->set_cursor(path);
    settle();
  }

  // Repeats a user action until its popup shows: a popup needs the pointer
  // grab, which another test on the same X server may hold for a moment.
  bool popped(const std::function<bool()> &action) {
    // Sixty attempts with 50 ms between them make about three seconds. The action runs again each
    // time, so it must be one that does no harm when repeated.
    for (int attempt = 0; attempt < 60; ++attempt) {
      // The action was not handled at all, so this is no matter of a busy pointer and trying again
      // would not help.
      if (!action()) return false;
      if (open_popup()) return true;
      g_usleep(50000);
      settle();
    }
    return false;
  }

  // The popup that is showing, if any.
  Gtk::Menu *open_popup() {
    // A menu counts as open once it is mapped, not when it was merely asked to show, so a popup
    // whose grab failed is not taken for an open one.
    for (auto &menu : window->abundance_menus) {
      if (menu && menu->get_mapped()) return menu.get();
    }
    return nullptr;
  }
  // The labels in menu order. The place of a label is also its abundance code: in "None", "Single
  // (1)", "Few (2-10)" the last has code 2.
  std::vector<std::string> items(Gtk::Menu *menu) {
    std::vector<std::string> out;
    for (Gtk::Widget *child : menu->get_children()) {
      out.push_back(static_cast<Gtk::MenuItem *>(child)->get_label());
    }
    return out;
  }
  // The popup maps once the X server has answered, which takes longer on a
  // busy machine than one turn of the main loop.
  Gtk::Menu *wait_for_popup() {
    // At most 300 turns of 10 ms, about three seconds, before the caller gets null.
    for (int tries = 0; tries < 300; ++tries) {
      settle();
      if (Gtk::Menu *menu = open_popup()) return menu;
      g_usleep(10000);
    }
    return nullptr;
  }
  // Chooses an item of the open popup as a user would.
  void choose(const std::string &label) {
    // Waits for the popup, so it can follow directly on the action that opens it.
    Gtk::Menu *menu = wait_for_popup();
    ASSERT_NE(menu, nullptr) << "no popup for " << label;
    for (Gtk::Widget *child : menu->get_children()) {
      auto *item = static_cast<Gtk::MenuItem *>(child);
      if (item->get_label() != label) continue;
      // activate() runs the item's handler but leaves the menu up, so the menu is closed
      // separately.
      item->activate();
      menu->popdown();
      // The next popup's grab fails while the X server still holds this one.
      gdk_display_sync(gdk_display_get_default());
      settle();
      return;
    }
    ADD_FAILURE() << "no item " << label;
  }
  // Marks a species from the given tree through its popup.
  void mark(Gtk::TreeView *tree, int species_id, const std::string &label) {
    // The path is looked up again on each attempt, since a turn of the main loop may have changed
    // the rows.
    ASSERT_TRUE(popped([&] { return click(tree, path_of(tree, species_id), 1); }));
    choose(label);
  }

  Gtk::TreeView *listed_tree() { return window->listed_page->species_tree.tree; }
  Gtk::TreeView *found_tree() { return window->unlisted_page->found_species_tree.tree; }
  Gtk::TreeView *selected_tree() { return window->unlisted_page->selected_species_tree.tree; }

  // Picks the search mode by the text the box shows and not by its place, so a new order of the
  // modes does not break the tests. The box is looked through up to its sixth entry.
  void search(const char *text, const char *by = "Common Name") {
    window->unlisted_page->species_search_by->set_active(0);
    Gtk::ComboBoxText *box = window->unlisted_page->species_search_by;
    for (int i = 0; i < 6; ++i) {
      box->set_active(i);
      if (box->get_active_text() == by) break;
    }
    // The text is set after the mode, so the result read after settle() is that of the wanted
    // mode.
    window->unlisted_page->species_search->set_text(text);
    settle();
  }

  std::unique_ptr<SurveyWindow> window;
};

// The markup of a family row exactly as the store holds it; a change to its weight or colour has
// to be made here too.
std::string family(const std::string &name) {
  return "<span weight=\"bold\" fgcolor=\"blue\">" + name + "</span>";
}

TEST_F(SpeciesPages, ListedTreeFollowsTheViewOrderAndItsFamilies) {
  // The families follow the order of the view and are not merged: 2 and 3 are surgeonfishes, 5 is
  // a wrasse, and 15 is a surgeonfish again. So "Surgeonfishes" stands twice in the list, once for
  // each run.
  choose_location("Galapagos", 20);
  const std::vector<Shown> expected = {
      {-1, family("Surgeonfishes"), ""},
      {2, "Yellowfin surgeonfish", "None"},
      {3, "<span background=\"#9cf\">Razor surgeonfish</span>", "None"},
      {-1, family("Wrasses"), ""},
      {5, "<span background=\"#c60\">Cortez rainbow wrasse</span>", "None"},
      {-1, family("Surgeonfishes"), ""},
      {15, "Blue tang", "None"},
      {-1, family("Sea stars"), ""},
      {21, "Chocolate chip star", "None"},
      {-1, family("Lobsters"), ""},
      {20, "Green spiny lobster", "None"},
  };
  EXPECT_EQ(rows(window->listed_store), expected);
  EXPECT_EQ(titles(listed_tree()), (std::vector<std::string>{"ID", "Common + Scientific Names",
                                                             "Number seen (click to change)"}));
  EXPECT_TRUE(window->listed_page->spanish_enable->get_visible());
  // For this region the label carries the range codes and a Spanish part, so both are looked for
  // inside the longer text.
  const Glib::ustring text = window->listed_page->listed_instructions->get_label();
  EXPECT_NE(text.find("NOT-GC: NOT found in the Gulf of California"), std::string::npos);
  EXPECT_NE(text.find("<i>Para cada especies observada"), std::string::npos);

  // A fish-only type drops the invertebrates from both lists.
  window->location_page->survey_subtype_box->select_id(21);
  settle();
  // The earlier list without species 21 and 20. Their family rows are gone as well, since a family
  // without species gets no row.
  EXPECT_EQ(ids(window->listed_store), (std::vector<int>{-1, 2, 3, -1, 5, -1, 15}));
  for (int id : ids(window->unlisted_store)) EXPECT_TRUE(id != 20 && id != 21 && id != 22);
}

TEST_F(SpeciesPages, UnlistedStoreIsSortedByFamilyThenSpeciesName) {
  choose_location("Galapagos", 20);
  // Two families share "Surgeonfishes": rows follow the runs of each family.
  EXPECT_EQ(ids(window->unlisted_store), (std::vector<int>{-1, 20, -1, 21, -1, 9, 15, -1, 11, -1, 3,
                                                           -1, 13, -1, 2, -1, 12345, 5, 7}));
  // Species 3, 15, 20 and 21 are in the active view and so flagged as listed, while 9 and 7 are
  // not. Family rows have id -1 and match neither test. The results are gathered into one flag.
  bool listed_flags_ok = true;
  window->unlisted_store->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
    const int id = (*it)[columns().species_id];
    const bool listed = (*it)[columns().is_listed];
    if (id == 3 || id == 15 || id == 21 || id == 20) listed_flags_ok &= listed;
    if (id == 9 || id == 7) listed_flags_ok &= !listed;
    return false;
  });
  EXPECT_TRUE(listed_flags_ok);
}

TEST_F(SpeciesPages, RebuildOpensExactlyTheFamiliesWithMarks) {
  choose_location("Galapagos", 20);
  // Marks species 5 as "Few (2-10)". The change of survey type below then rebuilds the lists,
  // which would close every family if the marks were not looked at.
  window->abundance_target_species = 5;
  window->abun_menu(2);
  window->location_page->survey_subtype_box->select_id(21);
  settle();
  Gtk::TreeView *tree = listed_tree();
  const std::vector<int> top = ids(window->listed_store);
  std::vector<bool> open;
  for (const auto &row : window->listed_store->children()) {
    open.push_back(tree->row_expanded(window->listed_store->get_path(row)));
  }
  // The three families left are Surgeonfishes, Wrasses and Surgeonfishes. Species 5 is in the
  // second, so that one alone is open.
  EXPECT_EQ(open, (std::vector<bool>{false, true, false}));  // only the wrasses
  for (const Shown &s : rows(window->listed_store)) {
    if (s.id == 5) {
      EXPECT_EQ(s.label, "Few (2-10)");  // the mark survives the new survey type
    }
  }
}

TEST_F(SpeciesPages, StoredViewIsTakenOnlyFromTheSurveysSubregion) {
  choose_location("Galapagos", 20);
  ListedPanel *listed = window->listed_page;
  ASSERT_EQ(window->survey.active_view_id, 1);
  // None of these ids is accepted, so view 1 stays active through the whole loop. View 2, asked
  // for afterwards, is.
  for (int view : {3, -1, 99}) {
    listed->select_view(view);
    settle();
    EXPECT_EQ(window->survey.active_view_id, 1) << view;
  }
  listed->select_view(2);
  settle();
  EXPECT_EQ(window->survey.active_view_id, 2);
  EXPECT_EQ(listed->species_view->active_label(), "Surgeons only");
}

TEST_F(SpeciesPages, InstructionsFollowTheRegionsCodes) {
  EXPECT_FALSE(window->listed_page->listed_instructions->get_label().empty());
  // A place without a survey type: the lists stay empty, and the label asks for the missing choice
  // instead of explaining the codes.
  choose_location("Uno", -1);
  EXPECT_EQ(window->listed_page->listed_instructions->get_label(),
            "Please select a survey location and type on the Survey Info Part 1 tab.");
  EXPECT_TRUE(window->listed_store->children().empty());
  window->location_page->survey_subtype_box->select_id(30);
  settle();
  // The whole text is compared, to show that it holds neither range codes nor a Spanish part. The
  // type alone has changed since the check above.
  EXPECT_EQ(window->listed_page->listed_instructions->get_label(),
            "Here you'll find the more common fish species.  If you don't see it here, try the "
            "next tab, Unlisted Species.\n\nSpecies that are shaded in <span "
            "background=\"#9cf\">blue</span> are very rare, often misidentified, and/or "
            "difficult to identify. Please select with care.\n");
  EXPECT_FALSE(window->listed_page->spanish_enable->get_visible());
  // No views: nothing listed, every fish unlisted.
  EXPECT_TRUE(window->listed_store->children().empty());
  // Every species of this place is unlisted, since there is no view to list one.
  EXPECT_EQ(ids(window->unlisted_store), (std::vector<int>{-1, 2, 1}));
}

// The range codes' long texts must leave the species list its room: they
// scroll beyond a few lines, and a one-line text takes one line.
TEST_F(SpeciesPages, LongInstructionsScrollAndShortOnesTakeTheirLine) {
  ListedPanel *page = window->listed_page;
  // The height measured is that of the scrolled area around the label; the label itself may be
  // taller than what shows.
  Gtk::Widget *scroller = page->listed_instructions->get_ancestor(GTK_TYPE_SCROLLED_WINDOW);
  ASSERT_NE(scroller, nullptr);
  window->go_to_page(page->page_number);
  const struct {
    const char *subregion;
    int survey_type;
    // Bounds and not one exact value, because the height in pixels depends on the font.
    int lowest, highest;  // height of the instructions, in pixels
  } cases[] = {
      {"Galapagos", 20, 100, 140},  // English and Spanish range codes
      {"Uno", -1, 10, 30},          // one line: no survey type yet
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.subregion);
    choose_location(c.subregion, c.survey_type);
    int height = -1;
    // Layout needs several frames, so the height counts as final after ten equal readings in a
    // row. The starting value of -1 matches no real height. The loop gives up after 200 readings,
    // about two seconds.
    for (int tries = 0, steady = 0; tries < 200 && steady < 10; ++tries) {
      settle();
      g_usleep(10000);
      const int now = scroller->get_allocated_height();
      steady = now == height ? steady + 1 : 0;
      height = now;
    }
    EXPECT_GE(height, c.lowest);
    EXPECT_LE(height, c.highest);
  }
}

TEST_F(SpeciesPages, MarkingThroughThePopupUpdatesBothStores) {
  choose_location("Galapagos", 20);
  ASSERT_TRUE(popped([&] { return click(listed_tree(), path_of(listed_tree(), 3), 1); }));
  // popped() has just returned true, so open_popup() cannot be null here.
  EXPECT_EQ(items(open_popup()), (std::vector<std::string>{"None", "Single (1)", "Few (2-10)",
                                                           "Many (11-100)", "Abundant (>100)"}));
  choose("Few (2-10)");
  // "Few (2-10)" is the third entry of the popup and its code is 2, because "None" has code 0.
  EXPECT_EQ(window->survey.species_abundance.at(3), 2);
  // Species 3 has a row in both the listed and the unlisted store, so a mark made in one tree has
  // to reach the other.
  for (const auto &model : {window->listed_store, window->unlisted_store}) {
    for (const Shown &s : rows(model)) {
      if (s.id == 3) {
        EXPECT_EQ(s.label, "Few (2-10)");
      }
    }
  }
  // Code 0 is kept as an entry but counts as not marked.
  mark(listed_tree(), 3, "None");
  EXPECT_EQ(window->survey.species_abundance.at(3), 0);
  // The total on the confirmation page is worked out by validate_survey(), so it is called before
  // the text is read.
  window->confirm_page->validate_survey();
  EXPECT_EQ(window->confirm_page->total_species.value->get_text(), "0");

  // A right click opens the popup too.
  ASSERT_TRUE(popped([&] { return click(listed_tree(), path_of(listed_tree(), 2), 3); }));
  choose("Many (11-100)");
  EXPECT_EQ(window->survey.species_abundance.at(2), 3);
}

TEST_F(SpeciesPages, InvertebratesOfTypeTwoUseTheSubtype99Popup) {
  choose_location("Galapagos", 23);
  ASSERT_TRUE(popped([&] { return click(listed_tree(), path_of(listed_tree(), 21), 1); }));
  // For this survey type species 21 does not get the type's own menu but the one at index 99,
  // which has its own labels.
  EXPECT_EQ(open_popup(), window->abundance_menus[99].get());
  EXPECT_EQ(items(open_popup()), (std::vector<std::string>{"None", "Present", "Several", "Lots"}));
  // The label is the one chosen, from the list the popup offered.
  choose("Lots");
  // "Lots" is the fourth entry of this popup and so has code 3. The same code reads "Many
  // (11-100)" in the popup of survey type 20, which is why the label is checked too.
  EXPECT_EQ(window->survey.species_abundance.at(21), 3);
  for (const Shown &s : rows(window->listed_store)) {
    if (s.id == 21) {
      EXPECT_EQ(s.label, "Lots");
    }
  }
  // Other species take the type's popup.
  ASSERT_TRUE(popped([&] { return click(listed_tree(), path_of(listed_tree(), 20), 1); }));
  EXPECT_EQ(items(open_popup()), (std::vector<std::string>{"None", "Present (1)"}));
}

TEST_F(SpeciesPages, FamilyRowsFoldOnLeftClickOnly) {
  choose_location("Galapagos", 20);
  Gtk::TreeView *tree = listed_tree();
  // Every family is closed first, so each expansion seen below is the work of a click.
  tree->collapse_all();
  const Gtk::TreeModel::Path family_path("0");
  EXPECT_TRUE(click(tree, Gtk::TreeModel::Path("1"), 1));  // Wrasses row, with the tree collapsed
  EXPECT_TRUE(tree->row_expanded(Gtk::TreeModel::Path("1")));
  EXPECT_TRUE(click(tree, Gtk::TreeModel::Path("1"), 1));
  EXPECT_FALSE(tree->row_expanded(Gtk::TreeModel::Path("1")));
  // The right click is taken by the handler but must neither open the family nor bring up a menu.
  EXPECT_TRUE(click(tree, Gtk::TreeModel::Path("1"), 3));
  EXPECT_FALSE(tree->row_expanded(Gtk::TreeModel::Path("1")));
  EXPECT_EQ(open_popup(), nullptr);
  // Double presses are left to the tree.
  EXPECT_FALSE(click(tree, Gtk::TreeModel::Path("1"), 1, GDK_2BUTTON_PRESS));

  // Return on a family neither folds it nor opens a popup.
  put_cursor(tree, family_path);
  // put_cursor() has opened the family, so it is closed again here; the check after the key then
  // shows whether Return opened it.
  tree->collapse_all();
  EXPECT_TRUE(key(tree, GDK_KEY_Return));
  EXPECT_FALSE(tree->row_expanded(family_path));
  EXPECT_EQ(open_popup(), nullptr);
  // A letter opens no popup: it goes to the tree's type-ahead search.
  EXPECT_TRUE(key(tree, GDK_KEY_a));
  EXPECT_EQ(open_popup(), nullptr);
}

TEST_F(SpeciesPages, KeysOpenThePopupOnASpecies) {
  choose_location("Galapagos", 20);
  Gtk::TreeView *tree = listed_tree();
  for (guint keyval : {GDK_KEY_Return, GDK_KEY_Right}) {
    put_cursor(tree, path_of(tree, 5));
    EXPECT_TRUE(popped([&] { return key(tree, keyval); }));
    // choose() also closes the popup, so the second key starts with none open.
    choose("Single (1)");
    EXPECT_EQ(window->survey.species_abundance.at(5), 1);
    // Clears the mark made with the first key. Otherwise the second round would find code 1 there
    // even if its own key had done nothing.
    window->survey.species_abundance.clear();
  }
  put_cursor(tree, path_of(tree, 15));
  // Emits the signal that GTK raises for the menu key and for Shift+F10, which asks for a popup
  // without a pointer. Its return value says whether a handler took it.
  EXPECT_TRUE(popped([&] {
    gboolean handled = FALSE;
    g_signal_emit_by_name(tree->gobj(), "popup-menu", &handled);
    return handled != FALSE;
  }));
  choose("Many (11-100)");
  EXPECT_EQ(window->survey.species_abundance.at(15), 3);
}

TEST_F(SpeciesPages, NoPopupForAnUploadedSurveyOrATypeWithoutChoices) {
  // This survey type offers no abundance choices: the click on a species is still taken, but no
  // popup opens.
  choose_location("Galapagos", 22);
  EXPECT_TRUE(click(listed_tree(), path_of(listed_tree(), 3), 1));
  EXPECT_EQ(open_popup(), nullptr);
  window->location_page->survey_subtype_box->select_id(20);
  settle();
  window->set_read_only();
  // Set to -1 by hand, so that the check below can tell whether the click got as far as choosing a
  // target.
  window->abundance_target_species = -1;
  EXPECT_TRUE(click(listed_tree(), path_of(listed_tree(), 3), 1));
  EXPECT_EQ(open_popup(), nullptr);
  EXPECT_EQ(window->abundance_target_species, -1);  // the click stopped before any popup
  EXPECT_TRUE(window->survey.species_abundance.empty());
}

TEST_F(SpeciesPages, AbunMenuWithoutATargetReportsAndChangesNothing) {
  // Made before the call that reports, since it gathers the reports made while it exists.
  RecordedReports reports;
  choose_location("Galapagos", 20);
  // No species was clicked, so the target is still -1, as the message shows, and the code 2 has
  // nothing to be stored under.
  window->abun_menu(2);
  ASSERT_EQ(reports.reports.size(), 1u);
  EXPECT_NE(reports.reports[0].text.find("**** Invalid ab chg target!!  abun=2 species id -1"),
            std::string::npos);
  EXPECT_TRUE(window->survey.species_abundance.empty());
}

TEST_F(SpeciesPages, SelectedTreeShowsMarkedUnlistedSpeciesOnly) {
  choose_location("Galapagos", 20);
  auto *page = window->unlisted_page;
  // The box of selected species is hidden while no unlisted species is marked.
  EXPECT_FALSE(page->selected_species_box->get_visible());
  search("blue");
  // Species 9 is outside the active view, so once marked it shows in the selected tree, under its
  // family row.
  mark(found_tree(), 9, "Single (1)");
  EXPECT_TRUE(page->selected_species_box->get_visible());
  EXPECT_EQ(ids(page->selected_filter), (std::vector<int>{-1, 9}));
  EXPECT_EQ(titles(selected_tree()), (std::vector<std::string>{"ID", "Common + Scientific Names",
                                                               "Number seen (click to change)"}));
  // A listed species, even marked, stays on the listed page.
  mark(found_tree(), 15, "Few (2-10)");
  EXPECT_EQ(ids(page->selected_filter), (std::vector<int>{-1, 9}));
  // Back to code 0 from the selected tree: the box goes.
  mark(selected_tree(), 9, "None");
  EXPECT_FALSE(page->selected_species_box->get_visible());
}

TEST_F(SpeciesPages, MarkingAFoundSpeciesLeavesTheListWhereItWas) {
  choose_location("Galapagos", 20);
  // "__all__" finds every unlisted species, which makes the list long enough to scroll.
  search("__all__");
  Gtk::TreeView *tree = found_tree();
  show_page_of(tree);
  auto adjustment = tree->get_vadjustment();
  // Layout follows the frame clock, not only idle work: let it finish.
  auto let_layout_finish = [&] {
    double upper = -1;
    // Five equal readings of the list's height in a row count as settled, with an upper limit of
    // 200 readings of 10 ms each.
    for (int stable = 0, wait = 0; stable < 5 && wait < 200; ++wait) {
      settle();
      stable = adjustment->get_upper() == upper ? stable + 1 : 0;
      upper = adjustment->get_upper();
      g_usleep(10000);
    }
  };
  let_layout_finish();
  ASSERT_GT(adjustment->get_upper(), adjustment->get_page_size()) << "the list must scroll";
  // The largest value an adjustment can take is its upper bound less one page, so this is the end
  // of the list. Species 7, the last of the sorted rows, is there.
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  let_layout_finish();
  const Glib::RefPtr<Gtk::TreeModel> model = tree->get_model();
  ASSERT_TRUE(popped([&] { return click(tree, path_of(tree, 7), 1); }));
  let_layout_finish();
  // Read after the popup has opened, because click() itself scrolls to the row. From here on just
  // the marking could move the list.
  const double scrolled_to = adjustment->get_value();
  // At the top of the list a jump back to the start could not be told from staying in place.
  ASSERT_GT(scrolled_to, 0);
  choose("Few (2-10)");
  let_layout_finish();
  EXPECT_EQ(adjustment->get_value(), scrolled_to);
  // A new model would have thrown away the scroll position and the open families, so the tree must
  // still have the same one.
  EXPECT_EQ(tree->get_model(), model);
  for (const Shown &s : rows(tree->get_model())) {
    if (s.id == 7) {
      EXPECT_EQ(s.label, "Few (2-10)");
    }
  }
}

// The trees keep their model across re-filters: the rows change, and what
// the diver was on and had marked stays.
TEST_F(SpeciesPages, ARefilterKeepsTheCursorOnItsSpecies) {
  choose_location("Galapagos", 20);
  search("tang");
  Gtk::TreeView *tree = found_tree();
  const Glib::RefPtr<Gtk::TreeModel> model = tree->get_model();
  put_cursor(tree, path_of(tree, 15));
  tree->grab_focus();
  settle();
  const SpeciesTreeView &view = window->unlisted_page->found_species_tree;
  // Checks the starting point, so that the loop below tests whether the cursor is kept and not
  // whether it was ever set.
  ASSERT_EQ(view.species_at_cursor(), 15);
  // Each text still finds "Blue tang", species 15, but among other rows, so its path may change
  // from one search to the next while the cursor has to stay on the species.
  for (const char *text : {"tan", "a", "blue tang", "__all__"}) {
    window->unlisted_page->species_search->set_text(text);
    settle();
    EXPECT_EQ(view.species_at_cursor(), 15) << text;
    EXPECT_EQ(tree->get_model(), model) << text;
  }
}

// Returns once the window has laid itself out and drawn a frame.
void wait_for_frame(Gtk::Widget *widget) {
  // The handler writes to this local variable through a pointer, so it must be disconnected before
  // the function returns.
  bool drawn = false;
  // A widget has a frame clock only once it is realised, so the widget's window must already be
  // showing.
  GdkFrameClock *clock = gtk_widget_get_frame_clock(widget->gobj());
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool *done) { *done = true; }), &drawn);
  // Asks for a new frame; a window with nothing to redraw might paint none, and the signal would
  // not come.
  widget->queue_draw();
  // Waits about a second and a half at most, and then returns even without a frame.
  for (int wait = 0; wait < 300 && !drawn; ++wait) {
    settle();
    if (!drawn) g_usleep(5000);
  }
  g_signal_handler_disconnect(clock, handler);
}

// Pixels of a colour in a cell of a tree, as the tree draws itself now.
int pixels_of(Gtk::TreeView *tree, const Gtk::TreeModel::Path &path, const Rgb &colour) {
  wait_for_frame(tree);
  const Gtk::Allocation size = tree->get_allocation();
  auto surface =
      Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, size.get_width(), size.get_height());
  // The tree draws into an image in memory instead of being read from the screen, so another
  // window on top of it makes no difference.
  gtk_widget_draw(GTK_WIDGET(tree->gobj()), Cairo::Context::create(surface)->cobj());
  surface->flush();
  Gdk::Rectangle cell;
  tree->get_cell_area(path, *tree->get_column(1), cell);
  int x0 = 0, y0 = 0;
  // The cell's rectangle is relative to the tree's inner window, below the column headers, while
  // the image starts at the widget's own corner. Without the conversion the wrong rows would be
  // counted.
  tree->convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x0, y0);
  // Allows for rounding: a channel of 0x99 is 153, so bytes from 151 to 155 count as a match.
  auto near = [](unsigned char byte, double wanted) { return std::abs(byte - wanted * 255) < 3; };
  int count = 0;
  // The bounds are cut to the image, since a cell may reach beyond the part of the tree that
  // shows.
  for (int y = std::max(y0, 0); y < std::min(y0 + cell.get_height(), surface->get_height()); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x0 + cell.get_width(), surface->get_width()); ++x) {
      // In FORMAT_RGB24 a pixel takes four bytes, stored on a little-endian machine as blue,
      // green, red and one unused. So red is at p[2] and blue at p[0]. Rows are a stride apart,
      // which may be more than four times the width.
      const unsigned char *p = surface->get_data() + y * surface->get_stride() + 4 * x;
      // The three comparisons give true or false, which adds 1 or 0.
      count += near(p[2], colour.r) && near(p[1], colour.g) && near(p[0], colour.b);
    }
  }
  return count;
}

TEST_F(SpeciesPages, MarksAndShadingsShowAfterARefilter) {
  choose_location("Galapagos", 20);
  search("blue");
  mark(found_tree(), 9, "Single (1)");
  auto *page = window->unlisted_page;
  Gtk::TreeView *tree = found_tree();
  // Species 9 has no shading of its own. For it the blue of species 3 is counted and must not
  // occur, which would show a colour left over from an earlier search.
  const struct {
    const char *code;
    int species;
    const char *shading;  // none: the tree's own background only
  } cases[] = {{"3", 3, "#9cf"}, {"5", 5, "#c60"}, {"9", 9, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.species);
    // Each search re-filters the tree; one species shows, at the top.
    search(c.code, "Species Code");
    ASSERT_EQ(ids(page->found_filter), (std::vector<int>{-1, c.species}));
    // Row 0 is the family and row 1 the one species found. Species 9 was marked before the
    // searches, so its label has to survive them.
    EXPECT_EQ(rows(page->found_filter)[1].label, c.species == 9 ? "Single (1)" : "None");
    show_page_of(tree);
    const int shaded =
        pixels_of(tree, path_of(tree, c.species), parse_hex_colour(c.shading ? c.shading : "#9cf"));
    if (c.shading) {
      // Text covers part of the cell, so the check asks for a fair number of shaded pixels and not
      // for a full cell.
      EXPECT_GT(shaded, 20);
    } else {
      EXPECT_EQ(shaded, 0);
    }
  }
  // The searches changed the found tree alone; the selected tree still holds the marked species.
  EXPECT_EQ(ids(page->selected_filter), (std::vector<int>{-1, 9}));
}

// New lists (another place) replace every row: each tree keeps its model and
// shows the new rows only.
TEST_F(SpeciesPages, ReplacedListsShowOnlyTheirNewRows) {
  choose_location("Galapagos", 20);
  search("__all__");
  auto *page = window->unlisted_page;
  // Kept to compare with later: the same model object must still be in use after the lists have
  // been replaced.
  const Glib::RefPtr<Gtk::TreeModel> found = page->found_filter;
  const std::vector<int> before = ids(found);
  EXPECT_EQ(before, ids(window->unlisted_store));
  // Another place clears the search; the same search there shows that place's rows.
  choose_location("Uno", 30);
  search("__all__");
  EXPECT_EQ(page->found_filter, found);
  EXPECT_EQ(found_tree()->get_model(), found);
  EXPECT_EQ(ids(found), ids(window->unlisted_store));
  // Shows that the two places really differ. With equal lists the checks above would pass even if
  // no row had been replaced.
  EXPECT_NE(ids(found), before);
  EXPECT_EQ(ids(listed_tree()->get_model()), ids(window->listed_store));
  // Without a survey type the lists are empty, and so is every tree.
  choose_location("Galapagos", -1);
  // choose_location() was given no type, so the box is emptied by hand to be sure that none is
  // chosen.
  window->location_page->survey_subtype_box->set_active(-1);
  settle();
  EXPECT_TRUE(ids(window->unlisted_store).empty());
  EXPECT_TRUE(ids(listed_tree()->get_model()).empty());
}

// Something that keeps one of the lists' models while its rows change (here a
// filter over it and a tree) is told of every row that goes or comes.
TEST_F(SpeciesPages, AWatchedModelReportsEveryRowThatChanges) {
  choose_location("Galapagos", 20);
  SpeciesList &list = window->unlisted_list;
  const Glib::RefPtr<Gtk::TreeModel> view = list.new_view();
  Gtk::TreeView tree(view);
  // A filter keeps its own record of the rows beneath it and updates it from their signals. A row
  // that came or went without a signal would leave copy different from view, which is what the
  // checks compare.
  const Glib::RefPtr<Gtk::TreeModelFilter> copy = Gtk::TreeModelFilter::create(view);
  MarkedRule marked(false);
  list.set_abundance(9, 1, "one");
  // With the rule just the marked species 9 shows, together with its family row.
  list.show(view, &marked);
  EXPECT_EQ(ids(view), (std::vector<int>{-1, 9}));
  EXPECT_EQ(ids(copy), ids(view));
  tree.expand_all();
  EXPECT_TRUE(tree.row_expanded(Gtk::TreeModel::Path("0")));
  // Without a rule every row of the list shows, so many rows are added at once while the filter
  // and the tree look on.
  list.show(view, nullptr);
  EXPECT_EQ(ids(copy), ids(window->unlisted_store));
  tree.expand_all();
  list.set_abundance(9, 0, "none");
  // Compares whole rows and not just ids, because set_abundance() changes the label of a row that
  // stays where it is.
  EXPECT_EQ(rows(copy), rows(view));
  // Clearing the list must reach the watchers too, though the model object itself lives on.
  list.clear();
  EXPECT_TRUE(ids(copy).empty());
}

struct SearchCase {
  const char *name, *text, *by;
  // The species ids in the order of the rows, with family rows left out.
  std::vector<int> found;
};

class SpeciesSearchPage : public SpeciesPages, public testing::WithParamInterface<SearchCase> {};

TEST_P(SpeciesSearchPage, FindsWhatTheShownNamesContain) {
  const SearchCase &c = GetParam();
  choose_location("Galapagos", 20);
  search(c.text, c.by);
  auto *page = window->unlisted_page;
  EXPECT_TRUE(page->found_species_box->get_visible());
  std::vector<int> found;
  // Family rows are dropped here, so each case lists species alone. The end of the test looks at
  // the families separately.
  for (int id : ids(page->found_filter)) {
    if (id >= 0) found.push_back(id);
  }
  EXPECT_EQ(found, c.found);
  // The two headings exclude each other: one stands above results and the other says that there
  // are none.
  EXPECT_EQ(page->found_species_heading->get_visible(), !c.found.empty());
  EXPECT_EQ(page->no_found_species_heading->get_visible(), c.found.empty());
  // A family row never shows without species.
  const auto shown = ids(page->found_filter);
  for (size_t i = 0; i < shown.size(); ++i) {
    // A family must be followed directly by a species. Two family rows in a row, or one at the
    // very end, would be a family without any.
    if (shown[i] < 0) {
      EXPECT_TRUE(i + 1 < shown.size() && shown[i + 1] >= 0);
    }
  }
}

// The results come in the order of the unlisted store, family first and then name. "  Blue   TANG
// " shows that case and extra spaces do not matter, and "12345 wrasse" that a code search goes by
// the number in front. A family search returns every species of the family: "wrass" gives 12345, 5
// and 7.
INSTANTIATE_TEST_SUITE_P(
    Modes, SpeciesSearchPage,
    testing::Values(
        SearchCase{"MixedCaseSpaces", "  Blue   TANG ", "Common Name", {9, 15}},
        SearchCase{"Ampersand", "blue & gold", "Common Name", {9}},
        SearchCase{"MarkupNotSearched", "span", "Common Name", {}},
        SearchCase{"BackgroundNotSearched", "background", "Common + Scientific Names", {}},
        SearchCase{"Scientific", "ACANTHURUS", "Scientific Name", {9, 15, 2}},
        SearchCase{"Spanish", "cirujano", "Spanish Name", {9, 15, 2}},
        SearchCase{"BothNames", "tang (acanth", "Common + Scientific Names", {15}},
        SearchCase{"SpeciesCode", "12345 wrasse", "Species Code", {12345}},
        SearchCase{"SpeciesCodeNotANumber", "seven", "Species Code", {}},
        SearchCase{"FamilyName", "wrass", "Family Name", {12345, 5, 7}},
        SearchCase{"FamilyNotSpecies", "tang", "Family Name", {}},
        SearchCase{"All", "__ALL__", "Species Code", {20, 21, 9, 15, 11, 3, 13, 2, 12345, 5, 7}}),
    [](const testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

// The names a search reads are read in idle steps after the store is filled;
// a search typed before those steps ran finds what one typed after finds.
TEST_F(SpeciesPages, ASearchBeforeTheNamesAreReadFindsTheSame) {
  struct Typed {
    const char *text, *by;
  };
  auto *page = window->unlisted_page;
  // Each mode reads a different set of names, so each is tried once before and once after the idle
  // steps.
  for (const Typed &typed : {Typed{"ACANTHURUS", "Scientific Name"}, Typed{"cirujano", "Spanish Name"},
                             Typed{"tang (acanth", "Common + Scientific Names"},
                             Typed{"  Blue   TANG ", "Common Name"}}) {
    SCOPED_TRACE(typed.text);
    page->species_search->set_text("");
    // Set directly and not through choose_location(), whose call to settle() would run the idle
    // steps that this test wants to come before.
    window->location_page->subregion_box->select_label("Galapagos");
    window->location_page->survey_subtype_box->select_id(20);
    // No turn of the main loop: the idle steps have not run yet.
    search(typed.text, typed.by);
    const std::vector<int> first = ids(page->found_filter);
    // At least a family and one species: two empty results would be equal and prove nothing.
    EXPECT_GT(first.size(), 1u);
    // Empties the search and lets the idle steps finish, so the second search starts afresh with
    // the names already read.
    page->species_search->set_text("");
    settle();
    search(typed.text, typed.by);
    EXPECT_EQ(ids(page->found_filter), first);
    // Leaves the place, so that choosing it again in the next round fills the stores anew with
    // names not yet read.
    window->location_page->subregion_box->set_active(-1);
    settle();
  }
}

TEST_F(SpeciesPages, SearchNeedsASurveyTypeAndSurvivesViewChanges) {
  choose_location("Galapagos", -1);
  auto *page = window->unlisted_page;
  // The text is typed while no survey type is chosen. Nothing shows yet, but the text must be
  // kept.
  page->species_search->set_text("tang");
  settle();
  EXPECT_FALSE(page->found_species_box->get_visible());
  // Choosing the type is enough to show the results; the search is not typed again.
  window->location_page->survey_subtype_box->select_id(20);
  settle();
  EXPECT_TRUE(page->found_species_box->get_visible());
  EXPECT_EQ(ids(page->found_filter), (std::vector<int>{-1, 9, 15}));
  // Another view: the unlisted store and the search follow.
  window->listed_page->species_view->select_id(2);
  settle();
  EXPECT_EQ(window->survey.active_view_id, 2);
  // View 2 lists species 9 as well, which view 1 did not. The search result below stays the same,
  // since the unlisted store holds listed species too.
  EXPECT_EQ(ids(window->listed_store), (std::vector<int>{-1, 9, 15}));
  EXPECT_EQ(page->species_search->get_text(), "tang");
  EXPECT_EQ(ids(page->found_filter), (std::vector<int>{-1, 9, 15}));
  page->species_search->set_text("");
  settle();
  EXPECT_FALSE(page->found_species_box->get_visible());
}

TEST_F(SpeciesPages, NameDisplaySwitchesRetitleEveryTree) {
  choose_location("Galapagos", 20);
  ListedPanel *listed = window->listed_page;
  // The order matters: the last case leaves both names switched on, which the titles checked after
  // the loop expect.
  const struct {
    Gtk::RadioButton *button;
    const char *title;
  } cases[] = {
      {listed->name_display_scientific, "Scientific Name"},
      {listed->name_display_common, "Common Name"},
      {listed->name_display_both, "Common + Scientific Names"},
  };
  for (const auto &c : cases) {
    c.button->set_active(true);
    settle();
    for (Gtk::TreeView *tree : {listed_tree(), found_tree(), selected_tree()}) {
      // Title 0 is the id column, so the name column is at index 1 in each tree.
      EXPECT_EQ(titles(tree)[1], c.title);
    }
  }
  listed->spanish_enable->set_active(true);
  settle();
  EXPECT_EQ(titles(found_tree()),
            (std::vector<std::string>{"ID", "Common + Scientific Names", "Spanish Name",
                                      "Number seen (click to change)"}));
  EXPECT_EQ(titles(listed_tree())[2], "Spanish Name");
  // On the confirmation page the last title is plain "Number seen", because marks cannot be
  // changed there.
  window->confirm_page->validate_survey();
  EXPECT_EQ(
      titles(window->confirm_page->conf_listed_tree.tree),
      (std::vector<std::string>{"ID", "Common + Scientific Names", "Spanish Name", "Number seen"}));
}

TEST_F(SpeciesPages, IdColumnShowsFourDigitsAndFamilies) {
  choose_location("Galapagos", 20);
  Gtk::TreeView *tree = listed_tree();
  auto *renderer = static_cast<Gtk::CellRendererText *>(tree->get_column(0)->get_first_cell());
  const struct {
    int id;
    const char *markup;
  } cases[] = {{7, "0007:"}, {12345, "12345:"}, {-1, "Family"}};
  // Rows of any id, as no list would hold them.
  const Glib::RefPtr<Gtk::TreeStore> store = Gtk::TreeStore::create(columns());
  for (const auto &c : cases) {
    Gtk::TreeModel::Row row = *store->append();
    row[columns().species_id] = c.id;
    // Ids are padded to four digits but not cut: 7 gives "0007:" and 12345 keeps its five digits.
    // The negative id gives the word for a family.
    window->render_id_cell(renderer, row);
    EXPECT_EQ(renderer->property_text().get_value(), c.markup);  // what the markup shows
  }
}

// A survey whose every item passes, filled in through the pages' widgets.
class Confirmation : public SpeciesPages {
 protected:
  void SetUp() override {
    SpeciesPages::SetUp();
    // The spaces around the number are there on purpose; the confirmation page is expected to show
    // "4711".
    window->member_page->member_id_entry->set_text(" 4711 ");
    window->member_page->last_name_entry->set_text("Diver");
    choose_location("Galapagos", 20);
    SurveyPanel1 *where = window->location_page;
    std::time_t now = std::time(nullptr);
    // localtime() returns a pointer to storage it uses again, so the fields are copied out
    // straight away.
    const std::tm *today = std::localtime(&now);
    year = today->tm_year + 1900;
    month = today->tm_mon + 1;
    mday = today->tm_mday;
    // Takes yesterday, or today on the first of a month: on the 15th this gives 14, on the 1st it
    // gives 1. The date thus stays in the current month and is not in the future.
    set_date(year, month, mday > 1 ? mday - 1 : 1);
    where->dive_start_box->set_active(0);
    where->zonecode_entry->set_text("50010001");
    SurveyPanel2 *conditions = window->conditions_page;
    conditions->surface_temp_entry->set_text("80");
    conditions->bottom_temp_entry->set_text("78");
    conditions->bottom_time_entry->set_text("45");
    conditions->visibility_box->select_id(2);
    conditions->avg_depth_box->select_id(2);
    conditions->max_depth_box->select_id(3);
    conditions->current_box->select_id(1);
    conditions->habitat_box->set_active(0);
    // Species 3 is in the active view, so the survey starts with one listed species and no
    // unlisted one.
    window->abundance_target_species = 3;
    window->abun_menu(2);
    settle();
  }
  // The boxes take the numbers as they are written in a date, so January is 1 and the year has
  // four digits.
  void set_date(int y, int m, int d) {
    window->location_page->year_box->select_id(y);
    window->location_page->month_box->select_id(m);
    window->location_page->mday_box->select_id(d);
  }
  void validate() {
    window->confirm_page->validate_survey();
    settle();
  }
  // Looks for the red in the caption's markup, so it must read the label and not the plain text,
  // which has no colours.
  bool caption_red(const ConfirmPanel::Line &line) {
    return line.caption->get_label().find("fgcolor=\"red\"") != std::string::npos;
  }
  // Today's date as SetUp() found it. Tests use these values so that a run across midnight does
  // not mix two days.
  int year = 0, month = 0, mday = 0;
};

TEST_F(Confirmation, ACompleteSurveyIsValidAndCanBeSent) {
  // The test does not call validate_survey() itself: entering the page is enough to have the
  // survey checked.
  window->go_to_page(window->confirm_page->page_number);
  settle();
  ConfirmPanel *page = window->confirm_page;
  EXPECT_TRUE(window->survey.is_valid);
  EXPECT_EQ(page->confirm_instructions->get_text(),
            "Please check that all information is correct.");
  EXPECT_EQ(page->member_id.value->get_text(), "4711");
  EXPECT_EQ(page->survey_type.value->get_text(), "Fish and Invertebrates");
  EXPECT_EQ(page->zone_code.value->get_text(), "50010001");
  EXPECT_EQ(page->surface_temp.value->get_text(), "80F");
  EXPECT_EQ(page->bottom_time.value->get_text(), "45 minutes");
  EXPECT_FALSE(page->confirm_bottom_time->get_visible());
  EXPECT_EQ(page->total_species.value->get_text(), "1");
  EXPECT_TRUE(window->ready_button->get_sensitive());
  EXPECT_TRUE(window->upload_button->get_sensitive());
  EXPECT_TRUE(page->conf_listed_box->get_visible());
  EXPECT_FALSE(page->conf_unlisted_box->get_visible());
  EXPECT_EQ(page->conf_listed_species->get_text(), "Listed Species: 1");
  // The family row and the one marked species. Species without a mark stay out of the summary.
  EXPECT_EQ(ids(page->listed_filter), (std::vector<int>{-1, 3}));

  // Uploaded: still valid, but nothing more to send.
  window->set_read_only();
  validate();
  EXPECT_TRUE(window->survey.is_valid);
  // Being valid is not enough for the two buttons: an uploaded survey is locked and must not be
  // sent again.
  EXPECT_FALSE(window->ready_button->get_sensitive());
  EXPECT_FALSE(window->upload_button->get_sensitive());
}

TEST_F(Confirmation, UnlistedSpeciesOnlyShowsTheUnlistedSummary) {
  // SetUp() left the target at species 3, so this takes its mark away before species 9 is marked
  // instead.
  window->abun_menu(0);
  window->abundance_target_species = 9;
  window->abun_menu(1);
  validate();
  ConfirmPanel *page = window->confirm_page;
  // The heading keeps its count of 0, while the box with the tree is hidden.
  EXPECT_EQ(page->conf_listed_species->get_text(), "Listed Species: 0");
  EXPECT_FALSE(page->conf_listed_box->get_visible());
  EXPECT_EQ(page->conf_unlisted_species->get_text(), "Unlisted Species: 1");
  EXPECT_TRUE(page->conf_unlisted_box->get_visible());
  EXPECT_EQ(ids(page->unlisted_filter), (std::vector<int>{-1, 9}));
  EXPECT_TRUE(window->survey.is_valid);
}

struct FailureCase {
  const char *name;
  // Spoils one thing in a survey that would otherwise pass, so the item in red can have no other
  // cause.
  std::function<void(SurveyWindow &, int year)> change;
  // A pointer to member names the line without needing a panel, so the table can be built before
  // any window exists.
  ConfirmPanel::Line ConfirmPanel::*line;
  std::string shown;
};

class ConfirmationFailures : public Confirmation,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(ConfirmationFailures, ShowTheItemInRed) {
  const FailureCase &c = GetParam();
  c.change(*window, year);
  validate();
  ConfirmPanel *page = window->confirm_page;
  EXPECT_FALSE(window->survey.is_valid);
  EXPECT_TRUE(caption_red(page->*c.line));
  // The exact text of the value, with the reason after it where there is one.
  EXPECT_EQ((page->*c.line).value->get_text(), c.shown);
  EXPECT_FALSE(window->ready_button->get_sensitive());
  EXPECT_EQ(page->confirm_instructions->get_text(),
            "Please check that all information is correct; items marked in red need to be fixed.");
  // Fixed again: the caption loses its red.
  SetUp();
  validate();
  // Read through window and not through page: SetUp() has replaced the window, and page still
  // points into the old one.
  EXPECT_FALSE(caption_red(window->confirm_page->*c.line));
}

// Looks back from the given year through four years in all: 2026 gives 2024, while 2024 gives
// itself.
int leap_year_in_list(int year) {
  for (int y = year; y > year - 4; --y) {
    if (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) return y;
  }
  return year;
}

// Gives a year without a 29 February: 2024 becomes 2023, and 2026 stays.
int common_year_in_list(int year) { return leap_year_in_list(year) == year ? year - 1 : year; }

INSTANTIATE_TEST_SUITE_P(
    Table, ConfirmationFailures,
    testing::Values(
        FailureCase{"MemberIdBlank",
                    [](SurveyWindow &w, int) { w.member_page->member_id_entry->set_text("   "); },
                    &ConfirmPanel::member_id, "Required"},
        FailureCase{"LastName",
                    [](SurveyWindow &w, int) { w.member_page->last_name_entry->set_text(""); },
                    &ConfirmPanel::last_name, "Required"},
        FailureCase{"DateMissing",
                    [](SurveyWindow &w, int) { w.location_page->mday_box->select_id(0); },
                    &ConfirmPanel::survey_date, "Required"},
        FailureCase{"DiveStart",
                    [](SurveyWindow &w, int) { w.location_page->dive_start_box->unset_active(); },
                    &ConfirmPanel::dive_start, "Required"},
        FailureCase{"ZoneEmpty",
                    [](SurveyWindow &w, int) { w.location_page->zonecode_entry->set_text(""); },
                    &ConfirmPanel::zone_code, "Required"},
        FailureCase{
            "ZoneSevenDigits",
            [](SurveyWindow &w, int) { w.location_page->zonecode_entry->set_text("5001000"); },
            &ConfirmPanel::zone_code, "5001000   Incomplete zone"},
        FailureCase{
            "ZoneWithoutName",
            [](SurveyWindow &w, int) { w.location_page->zonecode_entry->set_text("50019999"); },
            &ConfirmPanel::zone_code, "50019999"},
        FailureCase{
            "SurfaceTemperature",
            [](SurveyWindow &w, int) { w.conditions_page->surface_temp_entry->set_text("20"); },
            &ConfirmPanel::surface_temp, "20F      Temperature must be between 36F and 95F"},
        FailureCase{"BottomTemperatureCelsius",
                    [](SurveyWindow &w, int) {
                      // With the unit changed, the 80 from SetUp() would be out of range too. The
                      // surface gets a good value of 20, so just the bottom temperature fails:
                      // 72.5 would do in Fahrenheit but is above 35C.
                      w.conditions_page->temp_units_box->select_label("Celsius");
                      w.conditions_page->surface_temp_entry->set_text("20");
                      w.conditions_page->bottom_temp_entry->set_text("72.5");
                    },
                    &ConfirmPanel::bottom_temp,
                    "72.5C      Temperature must be between 2C and 35C"},
        FailureCase{
            "BottomTimeEmpty",
            [](SurveyWindow &w, int) { w.conditions_page->bottom_time_entry->set_text(""); },
            &ConfirmPanel::bottom_time, "Required"},
        FailureCase{
            "BottomTimeUnusual",
            [](SurveyWindow &w, int) { w.conditions_page->bottom_time_entry->set_text("200"); },
            &ConfirmPanel::bottom_time, "200 minutes"},
        FailureCase{"Visibility",
                    [](SurveyWindow &w, int) { w.conditions_page->visibility_box->unset_active(); },
                    &ConfirmPanel::visibility, "Required"},
        FailureCase{"AverageDepth",
                    [](SurveyWindow &w, int) { w.conditions_page->avg_depth_box->unset_active(); },
                    &ConfirmPanel::avg_depth, "Required"},
        FailureCase{"MaximumDepth",
                    [](SurveyWindow &w, int) { w.conditions_page->max_depth_box->unset_active(); },
                    &ConfirmPanel::max_depth, "Required"},
        FailureCase{"DepthOrder",
                    [](SurveyWindow &w, int) {
                      // Both depths are given and each is fine by itself. The average, with id 4,
                      // lies deeper than the maximum, with id 3, and it is the maximum that is
                      // marked.
                      w.conditions_page->avg_depth_box->select_id(4);
                      w.conditions_page->max_depth_box->select_id(3);
                    },
                    &ConfirmPanel::max_depth, "6 - 18 m  Must be no less than Average Depth"},
        FailureCase{"Current",
                    [](SurveyWindow &w, int) { w.conditions_page->current_box->unset_active(); },
                    &ConfirmPanel::current, "Required"},
        FailureCase{"Habitat",
                    [](SurveyWindow &w, int) { w.conditions_page->habitat_box->unset_active(); },
                    &ConfirmPanel::habitat, "Required"},
        FailureCase{"NoSpecies",
                    [](SurveyWindow &w, int) {
                      // Code 0 takes away the one mark that SetUp() made, which leaves the survey
                      // without species.
                      w.abundance_target_species = 3;
                      w.abun_menu(0);
                    },
                    &ConfirmPanel::total_species, "0"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

TEST_F(Confirmation, DatesAroundLeapDaysTodayAndTomorrow) {
  ConfirmPanel *page = window->confirm_page;
  set_date(leap_year_in_list(year), 2, 29);
  validate();
  EXPECT_FALSE(caption_red(page->survey_date));
  const int common = common_year_in_list(year);
  // The boxes accept any day together with any month, so the 29th of February in a common year can
  // be chosen and has to be caught by the check.
  set_date(common, 2, 29);
  validate();
  EXPECT_EQ(page->survey_date.value->get_text(),
            Glib::ustring::sprintf("%04d-02-29      Invalid date", common));
  // Today is the latest date that is still accepted, the limit that the check for tomorrow below
  // goes past.
  set_date(year, month, mday);
  validate();
  EXPECT_FALSE(caption_red(page->survey_date));
  EXPECT_TRUE(window->survey.is_valid);
  // Tomorrow, when it still falls in a year the list offers.
  std::tm t{};
  // The day may run past the end of the month, and mktime() puts it right: 32 January becomes 1
  // February. Noon keeps an hour's shift for summer time from moving the result to another day.
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = mday + 1, t.tm_hour = 12;
  // A negative value lets the library find out whether summer time applies on that day.
  t.tm_isdst = -1;
  std::mktime(&t);
  // On 31 December tomorrow is in the next year, and this part is left out.
  if (t.tm_year + 1900 == year) {
    set_date(year, t.tm_mon + 1, t.tm_mday);
    validate();
    EXPECT_EQ(page->survey_date.value->get_text(),
              Glib::ustring::sprintf("%04d-%02d-%02d      Date is in the future", year,
                                     t.tm_mon + 1, t.tm_mday));
  }
}

TEST_F(Confirmation, UnusualBottomTimeIsConfirmedWithTheCheckButton) {
  ConfirmPanel *page = window->confirm_page;
  window->conditions_page->bottom_time_entry->set_text("5");
  validate();
  EXPECT_FALSE(window->survey.is_valid);
  // The button appears just for an unusual time; with 45 minutes it stays hidden, as the end of
  // this test shows.
  EXPECT_TRUE(page->confirm_bottom_time->get_visible());
  EXPECT_EQ(page->confirm_bottom_time->get_label(), "Confirm unusual bottom time");
  // Ticking it validates again at once.
  page->confirm_bottom_time->set_active(true);
  // validate() is not called here, so the new state must come from the button's own handler.
  settle();
  EXPECT_TRUE(window->survey.is_valid);
  EXPECT_FALSE(caption_red(page->bottom_time));
  EXPECT_EQ(page->confirm_bottom_time->get_label(), "Unusual bottom time confirmed");
  EXPECT_TRUE(window->ready_button->get_sensitive());
  // Editing the time asks again.
  window->conditions_page->bottom_time_entry->set_text("");
  window->conditions_page->bottom_time_entry->set_text("5");
  validate();
  EXPECT_FALSE(page->confirm_bottom_time->get_active());
  EXPECT_FALSE(window->survey.is_valid);
  window->conditions_page->bottom_time_entry->set_text("45");
  validate();
  EXPECT_FALSE(page->confirm_bottom_time->get_visible());
  EXPECT_TRUE(window->survey.is_valid);
}

TEST_F(Confirmation, SpeciesOnlyTypeLeavesConditionsOptional) {
  window->location_page->survey_subtype_box->select_id(22);
  settle();
  SurveyPanel2 *conditions = window->conditions_page;
  for (DropDownBox *box :
       {conditions->visibility_box, conditions->avg_depth_box, conditions->max_depth_box,
        conditions->current_box, conditions->habitat_box}) {
    // Empties the five boxes that a full survey requires, so the check below shows that this
    // survey type does without them.
    box->unset_active();
  }
  validate();
  EXPECT_TRUE(window->survey.is_valid);
  // One depth without the other is not accepted even where both are optional: with an average
  // given, the maximum becomes the item in red.
  conditions->avg_depth_box->select_id(2);
  validate();
  EXPECT_FALSE(window->survey.is_valid);
  EXPECT_TRUE(caption_red(window->confirm_page->max_depth));
}

// The summary trees sit beside the survey's items; at the window's first size
// every column, names included, must show without scrolling sideways.
TEST_F(Confirmation, SummaryTreesFitBesideTheItems) {
  // Species 9 and 12345 are both unlisted, so together with species 3 from SetUp() each of the two
  // trees has rows to lay out.
  window->abundance_target_species = 9;  // unlisted, with a long name
  window->abun_menu(3);
  window->abundance_target_species = 12345;
  window->abun_menu(2);
  // The Spanish names add a column, which makes the second round the tighter one.
  for (bool spanish : {false, true}) {
    SCOPED_TRACE(spanish ? "with Spanish names" : "without Spanish names");
    window->listed_page->spanish_enable->set_active(spanish);
    window->go_to_page(window->confirm_page->page_number);
    ConfirmPanel *page = window->confirm_page;
    for (SpeciesTreeView *view : {&page->conf_listed_tree, &page->conf_unlisted_tree}) {
      // The adjustment asked about belongs to the scrolled area directly around the tree; a widget
      // put between them would make this cast fail.
      auto *scroller = dynamic_cast<Gtk::ScrolledWindow *>(view->tree->get_parent());
      ASSERT_NE(scroller, nullptr);
      Glib::RefPtr<Gtk::Adjustment> across = scroller->get_hadjustment();
      // Sizes settle over a few frames of the X server: wait until they stay put.
      double upper = -1, page_size = -1;
      for (int tries = 0, steady = 0; tries < 200 && steady < 10; ++tries) {
        settle();
        g_usleep(10000);
        const bool same = upper == across->get_upper() && page_size == across->get_page_size();
        // A page size of 0 means that the area has not been laid out yet, so equal readings do not
        // count until it is positive.
        steady = same && page_size > 0 ? steady + 1 : 0;
        upper = across->get_upper();
        page_size = across->get_page_size();
      }
      EXPECT_GT(across->get_page_size(), 0);
      // The upper bound is the width the columns need and the page size the width that shows, so
      // nothing is left to scroll when the first is no larger.
      EXPECT_LE(across->get_upper(), across->get_page_size());
      EXPECT_EQ(view->name_column.get_title(), "Common + Scientific Names");
    }
    // Goes back to the first page, so that the next round enters the confirmation page anew with
    // the other setting of the names.
    window->go_to_page(0);
    settle();
  }
}

TEST_F(Confirmation, SummaryFamilyRowsFoldOnCursor) {
  validate();
  Gtk::TreeView *tree = window->confirm_page->conf_listed_tree.tree;
  const Gtk::TreeModel::Path family_path("0");
  // After a check the families of the summary are open, so the fold seen below is the work of the
  // cursor.
  ASSERT_TRUE(tree->row_expanded(family_path));
  // Putting the cursor on the family row is enough to fold it here, with no click or key. On the
  // listed page, by contrast, a family row is folded by a left click.
  tree->set_cursor(family_path);
  settle();
  EXPECT_FALSE(tree->row_expanded(family_path));
}

}  // namespace
