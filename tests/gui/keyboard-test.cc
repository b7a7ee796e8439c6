// The window driven by keyboard alone, with real key presses through the X
// server: Tab order, the abundance popup, New, and type-ahead in the trees.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../support/keyboard-fixture.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"

namespace {

// Sends key presses to the survey window and checks where the focus, the tree cursor and the
// recorded abundance end up. The tests share `window`, which the fixture provides: most choose a
// location, go to a page and focus a widget, and only then press keys. Tab order is judged by
// collecting the ids of the widgets visited and filtering them against a list of fields. Popups
// and new windows appear some time after the key that asks for them, so the tests poll for them
// before sending more input or reading results.
class Keyboard : public KeyboardGuiTest {
 protected:
  void choose_location(const char *subregion, const char *type) {
    choose(location().subregion_box, subregion);
    choose(location().survey_subtype_box, type);
  }

  // The layout id of the focused widget, or of the nearest ancestor that has
  // one (a drop-down's focus is on its inner button); "" when it has none.
  static std::string focus_id(Gtk::Window &w) {
    Gtk::Widget *focus = w.get_focus();
    // Starting the walk at the combo box lets its id win over any name that a widget inside it may
    // have.
    if (Gtk::Widget *combo = focus ? focus->get_ancestor(GTK_TYPE_COMBO_BOX) : nullptr) {
      focus = combo;
    }
    for (Gtk::Widget *at = focus; at; at = at->get_parent()) {
      const char *id = gtk_buildable_get_name(GTK_BUILDABLE(at->gobj()));
      // The `rfind` with position 0 is a starts-with test, so a name such as "GtkBox" is passed
      // over and the walk goes on to the parent, as it does for a null or empty name.
      if (id && *id && std::string(id).rfind("Gtk", 0) != 0) return id;
      // An entry without a usable id is known by its accessible name, so a field in a TabCase may
      // be such a name and not a layout id.
      if (dynamic_cast<Gtk::Entry *>(at)) {
        const Glib::ustring name = at->get_accessible()->get_name();
        if (!name.empty()) return name;
      }
    }
    return "";
  }
  // The ids Tab (or Shift+Tab) visits from the focused widget, until the
  // focus comes back or 60 presses went by.
  std::vector<std::string> tab_cycle(bool backwards) {
    // The starting widget is entry 0, so 60 presses that never come back give 61 entries.
    std::vector<std::string> seen = {focus_id(*window)};
    Gtk::Widget *first = window->get_focus();
    for (int i = 0; i < 60; ++i) {
      xkeys::tap(GDK_KEY_Tab, backwards ? GDK_SHIFT_MASK : GdkModifierType(0));
      // Widgets are compared by pointer because several may share an id or have none. Breaking
      // before the push keeps the starting widget from being listed twice.
      if (window->get_focus() == first) break;
      seen.push_back(focus_id(*window));
    }
    return seen;
  }
  // The fields of `order` as the cycle meets them, each once.
  static std::vector<std::string> fields_met(const std::vector<std::string> &cycle,
                                             const std::vector<std::string> &order) {
    std::vector<std::string> met;
    for (const std::string &id : cycle) {
      // Ids outside `order` are dropped and repeats ignored, while the order of first meeting is
      // kept. With order {a, b}, the cycle {x, a, y, b, a} gives {a, b}, and {b, a} stays {b, a},
      // so one comparison with `order` checks both presence and sequence.
      if (std::find(order.begin(), order.end(), id) != order.end() &&
          std::find(met.begin(), met.end(), id) == met.end()) {
        met.push_back(id);
      }
    }
    return met;
  }
  // Null entries are skipped, and the menu returned still belongs to the window. A null result
  // means that no abundance menu is on screen, which the tests use to wait for closing as well as
  // opening.
  Gtk::Menu *open_popup() {
    for (auto &menu : window->abundance_menus) {
      if (menu && menu->get_mapped()) return menu.get();
    }
    return nullptr;
  }
  // Sleeps at most 400 times 5 ms, about two seconds, handling events after each sleep. The
  // condition runs again for the return value, so it is called at least twice and must bear
  // repeating.
  bool wait_for(const std::function<bool()> &done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      g_usleep(5000);
      flush_events();
    }
    return done();
  }
  int cursor_species(Gtk::TreeView *tree) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn *column = nullptr;
    tree->get_cursor(path, column);
    // -2 stands for a tree without a cursor and matches no species id the tests expect. The empty
    // path must be caught before it is turned into an iterator and dereferenced.
    if (path.empty()) return -2;
    return (*tree->get_model()->get_iter(path))[window->species_columns.species_id];
  }
};

// The name becomes the suffix of the test's name, so it must be unique and made of letters and
// digits. The fields need not cover every stop on the page, since `fields_met` ignores the others.
struct TabCase {
  const char *name;
  int page;                         // notebook page
  std::vector<std::string> fields;  // in reading order
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const TabCase &c, std::ostream *out) { *out << c.name; }

class TabOrder : public Keyboard, public testing::WithParamInterface<TabCase> {};

TEST_P(TabOrder, TabAndShiftTabMoveThroughEveryFieldInReadingOrder) {
  const TabCase &c = GetParam();
  choose_location("California", "Fish Survey");
  window->go_to_page(c.page);
  flush_events();
  // Both cycles start from the notebook, which is in none of the field lists, so the first field
  // is reached by a key press.
  window->notebook->grab_focus();
  flush_events();
  const std::vector<std::string> forward = tab_cycle(false);
  std::string shown;
  for (const std::string &id : forward) shown += id + " ";
  EXPECT_EQ(fields_met(forward, c.fields), c.fields) << shown;
  // A forward cycle that closed has left the focus on its first widget, so the backward one sets
  // out from the same place.
  const std::vector<std::string> backward = tab_cycle(true);
  std::vector<std::string> reversed(c.fields.rbegin(), c.fields.rend());
  EXPECT_EQ(fields_met(backward, c.fields), reversed);
  // Each press moved on: no field held the focus for two presses.
  for (size_t i = 1; i < forward.size(); ++i) {
    // Entries without an id are skipped, because two different unnamed neighbours would both read
    // "".
    if (!forward[i].empty()) {
      EXPECT_NE(forward[i], forward[i - 1]) << shown;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TabOrder,
    testing::Values(TabCase{"Member", 1, {"member_id", "last_name"}},
                    TabCase{"Location",
                            2,
                            {"subregion", "survey_subtype", "month", "mday", "year", "dive_start",
                             "zonecode", "zone_search", "geog_tree"}},
                    TabCase{"Conditions",
                            3,
                            {"surface_temp", "bottom_temp", "temp_units", "bottom_time",
                             "visibility", "avg_depth", "max_depth", "current", "habitat"}},
                    TabCase{"Listed",
                            4,
                            {"Quick entry", "species_view", "listed_expand_all_button",
                             "listed_collapse_all_button", "species_tree"}},
                    TabCase{"Unlisted", 5, {"Quick entry", "species_search", "species_search_by"}}),
    [](const testing::TestParamInfo<TabCase> &info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(Keyboard, AfterThePopupArrowsMoveFromTheRowItCameFrom) {
  choose_location("California", "Fish Survey");
  window->go_to_page(window->listed_page->page_number);
  Gtk::TreeView *tree = window->listed_page->species_tree.tree;
  tree->expand_all();
  flush_events();
  tree->grab_focus();
  put_cursor_on(tree, window->species_columns.common_name_markup.index(), "Kelp Bass");
  const int kelp_bass = cursor_species(tree);
  // An assertion, because the id is used below as the index into `species_abundance`.
  ASSERT_EQ(kelp_bass, 4701);
  // Each round ends on the row it began with (4701, Down to 4702, Up to 4701), so the second
  // repeats the popup from the same place.
  for (int round = 0; round < 2; ++round) {
    xkeys::tap(GDK_KEY_Return);
    // Arrow keys sent before the menu is mapped could reach the tree and move its cursor instead.
    ASSERT_TRUE(wait_for([this] { return open_popup() != nullptr; }));
    xkeys::tap(GDK_KEY_Down);  // "None"
    xkeys::tap(GDK_KEY_Down);  // "Single (1)"
    xkeys::tap(GDK_KEY_Down);  // "Few (2-10)"
    xkeys::tap(GDK_KEY_Return);
    ASSERT_TRUE(wait_for([this] { return open_popup() == nullptr; }));
    EXPECT_EQ(window->survey.species_abundance[kelp_bass], 2);
    EXPECT_EQ(window->get_focus(), tree);
    EXPECT_EQ(cursor_species(tree), kelp_bass);
    // One Down, one row: the next species of the view.
    xkeys::tap(GDK_KEY_Down);
    EXPECT_EQ(cursor_species(tree), 4702);
    xkeys::tap(GDK_KEY_Up);
    EXPECT_EQ(cursor_species(tree), kelp_bass);
  }
}

}  // namespace

namespace {

TEST_F(Keyboard, AfterThePopupArrowsMoveInTheSelectedTree) {
  choose_location("California", "Fish Survey");
  for (int id : {3604, 3609, 3603}) {
    // `abun_menu` takes only the abundance, so the target species has to be set before each call.
    window->abundance_target_species = id;
    window->abun_menu(1);
  }
  window->go_to_page(window->unlisted_page->page_number);
  flush_events();
  Gtk::TreeView *tree = window->unlisted_page->selected_species_tree.tree;
  tree->grab_focus();
  flush_events();
  // The family row, then Black (3604) and Canary Rockfish (3609).
  xkeys::tap(GDK_KEY_Down);
  xkeys::tap(GDK_KEY_Down);
  // Reached as family row, 3604, 3609. The rows follow neither ascending nor descending id, since
  // 3603 comes after 3609.
  ASSERT_EQ(cursor_species(tree), 3609);
  xkeys::tap(GDK_KEY_Return);
  ASSERT_TRUE(wait_for([this] { return open_popup() != nullptr; }));
  for (int i = 0; i < 3; ++i) xkeys::tap(GDK_KEY_Down);  // None, Single, Few
  xkeys::tap(GDK_KEY_Return);
  ASSERT_TRUE(wait_for([this] { return open_popup() == nullptr; }));
  EXPECT_EQ(window->survey.species_abundance[3609], 2);
  EXPECT_EQ(window->get_focus(), tree);
  EXPECT_EQ(cursor_species(tree), 3609);
  xkeys::tap(GDK_KEY_Down);
  EXPECT_EQ(cursor_species(tree), 3603);  // China Rockfish, next in the list
}

}  // namespace

namespace {

class NewSurvey : public Keyboard {
 protected:
  void TearDown() override {
    // The tests here open a second survey window besides `window`; it is hidden before the base
    // fixture is torn down.
    hide_other_windows();
    Keyboard::TearDown();
  }
};

TEST_F(NewSurvey, CtrlNPutsTheFocusOnTheMemberId) {
  xkeys::tap(GDK_KEY_n, GDK_CONTROL_MASK);
  SurveyWindow *fresh = nullptr;
  // The condition also stores the window it finds, and the last call made by `wait_for` leaves
  // `fresh` set for the checks below.
  ASSERT_TRUE(wait_for([&] { return (fresh = other_shown_window(window.get())) != nullptr; }));
  EXPECT_EQ(fresh->current_page(), fresh->member_page->page_number);
  EXPECT_EQ(fresh->get_focus(), fresh->member_page->member_id_entry);
}

TEST_F(NewSurvey, WithTheMemberKnownTheFocusIsOnTheLocation) {
  // The member is filled in on the existing window, and the new one is then expected to open past
  // its member page.
  window->member_page->member_id_entry->set_text("4242");
  window->member_page->last_name_entry->set_text("Okafor");
  window->start_page->new_survey_button->clicked();
  SurveyWindow *fresh = nullptr;
  ASSERT_TRUE(wait_for([&] { return (fresh = other_shown_window(window.get())) != nullptr; }));
  EXPECT_EQ(fresh->current_page(), fresh->location_page->page_number);
  Gtk::Widget *focus = fresh->get_focus();
  ASSERT_NE(focus, nullptr);
  // The focus sits on a widget inside the drop-down, so it is tested by ancestry; comparing it
  // with the box itself would fail.
  EXPECT_TRUE(focus->is_ancestor(*fresh->location_page->subregion_box));
}

}  // namespace

namespace {

TEST_F(Keyboard, TypeAheadFindsASpeciesInAFoldedFamilyAndReturnOpensItsPopup) {
  choose_location("California", "Fish Survey");
  window->go_to_page(window->listed_page->page_number);
  Gtk::TreeView *tree = window->listed_page->species_tree.tree;
  // The families are folded only here, before the loop, so the first search has to reach a row
  // that is not showing.
  tree->collapse_all();
  tree->grab_focus();
  flush_events();
  struct Case {
    const char *typed;
    int species;
  } cases[] = {{"kelp b", 4701}, {"senor", 5602}, {"Se\u00f1orita", 5602}, {"sheep", 5601}};
  for (const Case &c : cases) {
    xkeys::type(c.typed);
    EXPECT_EQ(cursor_species(tree), c.species) << c.typed;
    xkeys::tap(GDK_KEY_Return);
    EXPECT_TRUE(wait_for([this] { return open_popup() != nullptr; })) << c.typed;
    EXPECT_EQ(window->abundance_target_species, c.species) << c.typed;
    // Closing the popup must give the focus back to the tree, or the next case would type into
    // something else.
    xkeys::tap(GDK_KEY_Escape);
    EXPECT_TRUE(wait_for([this] { return open_popup() == nullptr; })) << c.typed;
    EXPECT_EQ(window->get_focus(), tree) << c.typed;
  }
}

}  // namespace
