// Entry by keyboard alone and what a screen reader is told on the way, with
// real key presses through the X server, on the shipped data set.
#include <atk/atk.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/keyboard-fixture.h"
#include "core/data/region-fish-info.h"
#include "core/data/species-views.h"
#include "core/survey/survey-info-rules.h"
#include "dialog-answerer.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/pages/unlisted-panel.h"

namespace {

class KeyboardEntry : public KeyboardGuiTest {
 protected:
  // Picks a region and survey type through the drop-downs themselves. The tests here that work on
  // the fixture's window call it before they go to a page or mark a species.
  void choose_location() {
    choose(location().subregion_box, "Florida Keys");
    choose(location().survey_subtype_box, "Fish and Invertebrate Survey");
  }
  bool wait_for(const std::function<bool()> &done) {
    // Gives up after 400 rounds of 5 ms, about two seconds plus the time spent on events. The
    // condition is asked once more at the end, so one met by the last flush still counts; it must
    // bear being asked repeatedly.
    for (int i = 0; i < 400 && !done(); ++i) {
      g_usleep(5000);
      flush_events();
    }
    return done();
  }
  Gtk::Menu *open_popup() {
    for (auto &menu : window->abundance_menus) {
      // A menu counts as open once it is mapped. Slots without a menu are passed over, and null
      // means that none is open.
      if (menu && menu->get_mapped()) return menu.get();
    }
    return nullptr;
  }
  static AtkObject *focused_accessible(Gtk::Window &w) {
    Gtk::Widget *focus = w.get_focus();
    // The accessible object belongs to its widget, so callers must not release it. Without a focus
    // the result is null, which name_of and role_of turn into an empty string.
    return focus ? gtk_widget_get_accessible(focus->gobj()) : nullptr;
  }
  static std::string name_of(AtkObject *a) {
    const char *name = a ? atk_object_get_name(a) : nullptr;
    return name ? name : "";
  }
  static std::string role_of(AtkObject *a) {
    return a ? atk_role_get_name(atk_object_get_role(a)) : "";
  }
  Gtk::TreeModel::Path cursor(Gtk::TreeView *tree) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn *column = nullptr;
    tree->get_cursor(path, column);
    // The path is empty when the tree has no cursor. Its length tells the kind of row: 1 for a
    // family, 2 for a species below it.
    return path;
  }
  int species_at(Gtk::TreeView *tree, const Gtk::TreeModel::Path &path) {
    // No cursor gives -2, so a check for an id of 0 or more fails on it as well.
    if (path.empty()) return -2;
    return (*tree->get_model()->get_iter(path))[window->species_columns.species_id];
  }
};

// Tab lands on each drop-down's inner button: it is announced as a combo
// box with the drop-down's name and what is chosen.
TEST_F(KeyboardEntry, TheFocusOfEveryDropDownCarriesItsNameAndChoice) {
  choose_location();
  for (int page : {location().page_number, conditions().page_number}) {
    window->go_to_page(page);
    flush_events();
    // Starting from the notebook gives the Tabs below a known place to begin on each page.
    window->notebook->grab_focus();
    int met = 0;
    for (int i = 0; i < 40; ++i) {
      xkeys::tap(GDK_KEY_Tab);
      Gtk::Widget *focus = window->get_focus();
      // The focus sits on a button inside the combo box, so the drop-down is found by climbing
      // from there. Widgets outside a drop-down give null and are skipped.
      auto *box =
          focus ? dynamic_cast<DropDownBox *>(focus->get_ancestor(GTK_TYPE_COMBO_BOX)) : nullptr;
      if (!box) continue;
      ++met;
      AtkObject *said = focused_accessible(*window);
      const std::string caption =
          atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(box->gobj())));
      SCOPED_TRACE(caption);
      EXPECT_EQ(role_of(said), "combo box");
      const std::string chosen =
          box->active_label().empty() ? "nothing chosen" : box->active_label();
      // The button's name is the drop-down's own name, a colon and the choice, as in "Survey date:
      // day: 18", or "nothing chosen" at the end while no label is active.
      EXPECT_EQ(name_of(said), caption + ": " + chosen);
    }
    // Without this count a page whose drop-downs Tab never reaches would pass unchecked. It counts
    // landings, so a drop-down met twice in the 40 Tabs counts twice.
    EXPECT_GE(met, 6) << "page " << page;
  }
  // Typing a choice changes what is announced.
  location().mday_box->grab_focus();
  flush_events();
  xkeys::type("18");
  EXPECT_EQ(name_of(focused_accessible(*window)), "Survey date: day: 18");
}

// One way of typing a date: the keys for each of the three boxes and the ids that should then be
// active.
struct DateCase {
  const char *name;
  std::string month_keys, day_keys, year_keys;
  int month, mday, year_back;  // year_back: years before the current one
};

void PrintTo(const DateCase &c, std::ostream *out) { *out << c.name; }

class DateByKeys : public KeyboardEntry, public testing::WithParamInterface<DateCase> {};

TEST_P(DateByKeys, TypedDigitsAndMonthNamesChooseInEightKeysAtMost) {
  const DateCase &c = GetParam();
  choose_location();
  window->go_to_page(location().page_number);
  flush_events();
  location().month_box->grab_focus();
  flush_events();
  // Taking the focus chooses nothing.
  EXPECT_EQ(location().month_box->active_id(), 0);
  const int start = xkeys::taps();
  xkeys::type(c.month_keys);
  xkeys::tap(GDK_KEY_Tab);
  // The focus must have moved on to the day box, which is still at its no-selection id 0;
  // otherwise the day's digits would go into the month.
  ASSERT_TRUE(window->get_focus()->is_ancestor(*location().mday_box));
  EXPECT_EQ(location().mday_box->active_id(), 0);
  xkeys::type(c.day_keys);
  xkeys::tap(GDK_KEY_Tab);
  EXPECT_EQ(location().year_box->active_id(), 0);
  xkeys::type(c.year_keys);
  // The two Tabs are counted too. The longest case is "jun", Tab, "1", Tab and two year digits: 3
  // + 1 + 1 + 1 + 2 = 8, just at the limit.
  const int keys = xkeys::taps() - start;
  EXPECT_LE(keys, 8);
  EXPECT_EQ(location().month_box->active_id(), c.month);
  EXPECT_EQ(location().mday_box->active_id(), c.mday);
  EXPECT_EQ(location().year_box->active_id(), current_local_year() - c.year_back);
}

// The two strings below are built from Y at start-up, in the order written here, so Y has to stay
// above them. If Y were 2031, LAST_DIGIT would be "1" and LAST_YEAR "2030", of which the test
// types "30".
const int Y = current_local_year();
const std::string LAST_DIGIT = std::to_string(Y % 10);
const std::string LAST_YEAR = std::to_string(Y - 1);

// "Ma" fits two months and must give March, the first, while "jun" must get past January. For "35"
// the 3 is taken first; as there is no day 35, the 5 starts a new entry and the day ends up as 5.
INSTANTIATE_TEST_SUITE_P(
    Keys, DateByKeys,
    testing::Values(DateCase{"MonthDigits", "12", "18", LAST_DIGIT, 12, 18, 0},
                    DateCase{"MonthName", "dec", "7", LAST_DIGIT, 12, 7, 0},
                    DateCase{"MonthNameCapital", "Ma", "31", LAST_DIGIT, 3, 31, 0},
                    DateCase{"SecondMonthOfALetter", "jun", "1", LAST_YEAR.substr(2), 6, 1, 1},
                    DateCase{"DayOverflowStartsAgain", "2", "35", LAST_DIGIT, 2, 5, 0}),
    [](const testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

TEST_F(KeyboardEntry, CompletionRowsAreNamedAndTheHighlightedOneIsSelected) {
  choose_location();
  window->go_to_page(window->listed_page->page_number);
  flush_events();
  // Alt+Q moves the focus to the quick entry field, which the next check confirms before anything
  // is typed.
  xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
  QuickEntryView &field = window->listed_page->quick_entry;
  ASSERT_EQ(window->get_focus(), field.entry);
  xkeys::type("yellowtail");
  ASSERT_TRUE(field.popover->get_visible());
  AtkObject *list = gtk_widget_get_accessible(GTK_WIDGET(field.list->gobj()));
  EXPECT_EQ(name_of(list), "Matching species");
  int shown = 0;
  for (int i = 0; i < atk_object_get_n_accessible_children(list); ++i) {
    // Each child comes with a reference of its own, given back at the end of the round. Rows can
    // be in the list while hidden, so only visible ones are counted and checked by name.
    AtkObject *row = atk_object_ref_accessible_child(list, i);
    Gtk::Widget *widget = Glib::wrap(gtk_accessible_get_widget(GTK_ACCESSIBLE(row)));
    if (widget && widget->get_visible()) {
      ++shown;
      EXPECT_NE(name_of(row).find("Yellowtail"), std::string::npos) << name_of(row);
    }
    g_object_unref(row);
  }
  // Two matches are needed at least, because the two Down presses below must land on different
  // rows.
  EXPECT_GE(shown, 2);
  std::vector<std::string> announced;
  // The plus sign turns the lambda into a plain C function pointer, so it can capture nothing and
  // gets the vector as user data. The handler is disconnected at the end because the accessible
  // object can outlive that vector.
  const gulong heard = g_signal_connect(
      list, "active-descendant-changed", G_CALLBACK(+[](AtkObject *, gpointer row, gpointer out) {
        static_cast<std::vector<std::string> *>(out)->push_back(name_of(ATK_OBJECT(row)));
      }),
      &announced);
  xkeys::tap(GDK_KEY_Down);
  xkeys::tap(GDK_KEY_Down);
  // The first Down takes row 0 and the second row 1. One row stays selected, but both moves are
  // announced, and the last announcement must name the row now selected.
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(list)), 1);
  // This returns a new reference, or null when nothing is selected, so it is checked before use
  // and released after the last comparison.
  AtkObject *selected = atk_selection_ref_selection(ATK_SELECTION(list), 0);
  ASSERT_NE(selected, nullptr);
  AtkStateSet *states = atk_object_ref_state_set(selected);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTED));
  g_object_unref(states);
  auto *second = static_cast<Gtk::ListBoxRow *>(field.list->get_row_at_index(1));
  EXPECT_EQ(gtk_accessible_get_widget(GTK_ACCESSIBLE(selected)), GTK_WIDGET(second->gobj()));
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(announced.back(), name_of(selected));
  g_object_unref(selected);
  g_signal_handler_disconnect(list, heard);
}

TEST_F(KeyboardEntry, EscapeClosesTheListThenEmptiesTheField) {
  choose_location();
  window->go_to_page(window->listed_page->page_number);
  flush_events();
  xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
  QuickEntryView &field = window->listed_page->quick_entry;
  xkeys::type("french");
  ASSERT_TRUE(field.popover->get_visible());
  // The first Escape takes away the list alone and leaves the typed text; the second empties the
  // field, and the focus stays there for a new entry.
  xkeys::tap(GDK_KEY_Escape);
  EXPECT_FALSE(field.popover->get_visible());
  EXPECT_EQ(field.entry->get_text(), "french");
  xkeys::tap(GDK_KEY_Escape);
  EXPECT_EQ(field.entry->get_text(), "");
  EXPECT_EQ(window->get_focus(), field.entry);
  EXPECT_FALSE(field.popover->get_visible());
}

TEST_F(KeyboardEntry, ConfirmationTreesAreTreeTablesWhenFocused) {
  choose_location();
  for (int id : {7301, 4709}) {
    // abun_menu acts on the species held in abundance_target_species, so that has to be set before
    // each call.
    window->abundance_target_species = id;
    window->abun_menu(1);
  }
  // A fish the view does not list.
  const IdSet &view = app->species_views->view_members[window->survey.active_view_id];
  int unlisted = -1;
  // Takes the first fish, meaning invertebrate_type 0, that the active view leaves out. Marking it
  // gives the second confirmation tree a row, as the two species above do for the first.
  for (const auto &[id, species] : window->survey.region_fish->species.entries()) {
    if (unlisted < 0 && species.invertebrate_type == 0 && !view.count(id)) unlisted = id;
  }
  ASSERT_GT(unlisted, 0);
  window->abundance_target_species = unlisted;
  window->abun_menu(2);
  window->go_to_page(window->confirm_page->page_number);
  flush_events();
  window->notebook->grab_focus();
  flush_events();
  for (Gtk::TreeView *tree : {window->confirm_page->conf_listed_tree.tree,
                              window->confirm_page->conf_unlisted_tree.tree}) {
    ASSERT_TRUE(tree->get_is_drawable());
    // Tab is pressed until the tree has the focus, 60 times at most, so the test does not depend
    // on how many widgets lie in between.
    for (int i = 0; i < 60 && window->get_focus() != tree; ++i) xkeys::tap(GDK_KEY_Tab);
    ASSERT_EQ(window->get_focus(), tree);
    xkeys::tap(GDK_KEY_Down);
    // This asks the focused widget, which is the tree itself and not one of its rows. Its role
    // must be "tree table", and it needs a name of its own.
    AtkObject *said = focused_accessible(*window);
    EXPECT_EQ(role_of(said), "tree table") << name_of(said);
    EXPECT_FALSE(name_of(said).empty());
  }
}

TEST_F(KeyboardEntry, AfterThePopupDownDownLandsTwoRowsOnOverAFamilyRow) {
  choose_location();
  window->go_to_page(window->listed_page->page_number);
  Gtk::TreeView *tree = window->listed_page->species_tree.tree;
  // Species rows can be reached with Down only while their family is open.
  tree->expand_all();
  flush_events();
  tree->grab_focus();
  put_cursor_on(tree, window->species_columns.common_name_markup.index(), "Blue Tang");
  // The last species of the surgeonfishes, and the two rows below it without
  // the popup: the next family row, then its first species.
  Gtk::TreeModel::Path last = cursor(tree);
  // Walks down while the cursor is on a species row. The loop ends on a family row, so the
  // starting family needs another one below it; last then holds the final species passed.
  while (cursor(tree).size() == 2) {
    last = cursor(tree);
    xkeys::tap(GDK_KEY_Down);
  }
  std::vector<Gtk::TreeModel::Path> below = {cursor(tree)};
  xkeys::tap(GDK_KEY_Down);
  below.push_back(cursor(tree));
  ASSERT_EQ(below[0].size(), 1u);
  const int species = species_at(tree, last);
  ASSERT_GE(species_at(tree, below[1]), 0);
  const std::string name = window->survey.region_fish->species_by_id(species).common_name;
  // Once with the cursor put there, once found by typing its name.
  for (int round = 0; round < 2; ++round) {
    if (round == 0) {
      tree->set_cursor(last);
    } else {
      // The second round starts from the first row, so that the typed name really has to find the
      // species.
      tree->set_cursor(Gtk::TreeModel::Path("0"));
      flush_events();
      xkeys::type(name);
      ASSERT_EQ(cursor(tree), last) << name;
    }
    flush_events();
    xkeys::tap(GDK_KEY_Return);
    // The popup may open a little after the key press, and the next keys are meant for it, not for
    // the tree.
    ASSERT_TRUE(wait_for([this] { return open_popup() != nullptr; }));
    // Down twice and Return choose the entry that stores code 1, as checked below.
    xkeys::tap(GDK_KEY_Down);
    xkeys::tap(GDK_KEY_Down);
    xkeys::tap(GDK_KEY_Return);
    // The popup has to be gone before the next Down, or that key would move in the menu. The
    // cursor must still be on the same species.
    ASSERT_TRUE(wait_for([this] { return open_popup() == nullptr; }));
    EXPECT_EQ(window->survey.species_abundance[species], 1);
    EXPECT_EQ(cursor(tree), last);
    // The rows reached now must be the ones noted before any popup was opened. A cursor that lost
    // or gained a step on closing would show up here.
    xkeys::tap(GDK_KEY_Down);
    EXPECT_EQ(cursor(tree), below[0]) << cursor(tree).to_string();
    xkeys::tap(GDK_KEY_Down);
    EXPECT_EQ(cursor(tree), below[1]) << cursor(tree).to_string();
  }
}

}  // namespace

namespace {

// Adds what a survey in a second window needs: moving on page by page, and hiding that window
// before the fixture is taken down.
class WholeSurvey : public KeyboardEntry {
 protected:
  void TearDown() override {
    hide_other_windows();
    KeyboardEntry::TearDown();
  }
  // Alt+N, and the page it leads to.
  static void next_page(SurveyWindow *w) {
    const int from = w->current_page();
    xkeys::tap(GDK_KEY_n, GDK_MOD1_MASK);
    // Waits up to about a second, 200 times 5 ms, for the page to change. A page that stays is not
    // reported here; the caller has to look at current_page().
    for (int i = 0; i < 200 && w->current_page() == from; ++i) {
      g_usleep(5000);
      flush_events();
    }
  }
};

// What is typed, the species id it must find and the code it must store. The number at the end of
// the text is that code: "french g 2" gives species 4901 code 2.
struct Sighting {
  const char *typed;
  int species, code;
};

// Florida Keys, "Fish and Invertebrate Survey": 23 listed species (fish and
// invertebrates) and 7 unlisted fish, as a diver would type them.
const Sighting LISTED[] = {
    {"french g 2", 4901, 2},      {"neon 2", 7101, 2},         {"sergeant 3", 5801, 3},
    {"yellowtail sn 3", 4709, 3}, {"blue t 2", 7301, 2},       {"bluehead 4", 6201, 4},
    {"schoolm 2", 4701, 2},       {"gray sn 2", 4702, 2},      {"porkf 2", 4912, 2},
    {"queen a 1", 5701, 1},       {"rock b 1", 5703, 1},       {"foureye 2", 5601, 2},
    {"tomtate 3", 4906, 3},       {"stoplight 2", 6307, 2},    {"graysby 1", 3706, 1},
    {"trumpet 1", 3001, 1},       {"spotted eagle 1", 801, 1}, {"bicolor 3", 5808, 3},
    {"caribbean sp 2", 9101, 2},  {"queen co 1", 9401, 1},     {"long-sp 2", 9701, 2},
    {"cushion 1", 9901, 1},       {"reef oct 1", 9501, 1},
};
// Kept apart from the listed species because these are typed into the quick entry of the unlisted
// page.
const Sighting UNLISTED[] = {
    {"whale 1", 201, 1},    {"bull sh 1", 303, 1}, {"bonnet 1", 403, 1}, {"cownose 2", 901, 2},
    {"giant m 1", 1001, 1}, {"bonef 2", 1301, 2},  {"ladyf 2", 1101, 2},
};

TEST_F(WholeSurvey, ThirtySpeciesByKeyboardAloneFromCtrlNToSaved) {
  const int start = xkeys::taps();
  xkeys::tap(GDK_KEY_n, GDK_CONTROL_MASK);
  SurveyWindow *w = nullptr;
  // The condition also stores the window it finds, so w is set once the wait succeeds.
  ASSERT_TRUE(wait_for([&] { return (w = other_shown_window(window.get())) != nullptr; }));
  // Key presses go through the X server to the window that has the focus, so the new one must get
  // it before anything is typed.
  ASSERT_TRUE(xkeys::focus_window(*w));
  ASSERT_EQ(w->get_focus(), w->member_page->member_id_entry);
  xkeys::type("4242");
  xkeys::tap(GDK_KEY_Return);
  xkeys::type("Okafor");
  xkeys::tap(GDK_KEY_Return);
  // This count still includes Ctrl+N, which is taken out again when the figures are printed.
  const int member_keys = xkeys::taps() - start;

  SurveyPanel1 &place = *w->location_page;
  ASSERT_TRUE(w->get_focus()->is_ancestor(*place.subregion_box));
  // Subregion, type, date, dive start, zone: each by what is typed into it.
  const std::string year_key = std::to_string(Y % 10);
  const std::vector<std::string> keys = {"flo", "a", "12", "18", year_key, "9", "11010002"};
  // No Tab goes before the first entry, because the focus is already on the subregion. The entries
  // hold 18 characters, and with 6 Tabs that makes 24 presses for the page.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) xkeys::tap(GDK_KEY_Tab);
    xkeys::type(keys[i]);
  }
  EXPECT_EQ(place.subregion_box->active_label(), "Florida Keys");
  EXPECT_EQ(place.survey_subtype_box->active_label(), "Fish and Invertebrate Survey");
  EXPECT_EQ(place.month_box->active_id(), 12);
  EXPECT_EQ(place.mday_box->active_id(), 18);
  EXPECT_EQ(place.year_box->active_id(), Y);
  EXPECT_EQ(place.dive_start_box->active_label(), "9am");
  EXPECT_EQ(place.zonecode_entry->get_text(), "11010002");
  const int location_keys = xkeys::taps() - start - member_keys;

  int species_keys = 0;
  // Each page number is paired with its species. Alt+N only leads forwards here, so the pages must
  // be given in the order in which they come.
  for (const auto &[page, sightings] :
       {std::pair<int, const std::vector<Sighting>>{w->listed_page->page_number,
                                                    {std::begin(LISTED), std::end(LISTED)}},
        {w->unlisted_page->page_number, {std::begin(UNLISTED), std::end(UNLISTED)}}}) {
    // Taken before the page moves, so that the Alt+N presses count towards the species pages.
    const int before = xkeys::taps();
    while (w->current_page() < page) next_page(w);
    ASSERT_EQ(w->current_page(), page);
    // One Alt+Q serves the whole page: Return stores a sighting and leaves the field ready for the
    // next.
    xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
    for (const Sighting &s : sightings) {
      xkeys::type(s.typed);
      const Glib::ustring said = page == w->listed_page->page_number
                                     ? w->listed_page->quick_entry.status->get_text()
                                     : w->unlisted_page->quick_entry.status->get_text();
      // The status line has to show its arrow before Return is pressed. When an entry fails, this
      // tells a text that was not understood from a code that was not stored.
      EXPECT_NE(said.raw().find("\u2192"), std::string::npos) << s.typed << ": " << said;
      xkeys::tap(GDK_KEY_Return);
      EXPECT_EQ(w->survey.species_abundance[s.species], s.code) << s.typed;
    }
    species_keys += xkeys::taps() - before;
  }
  ASSERT_EQ(std::size(LISTED) + std::size(UNLISTED), 30u);

  const int before_save = xkeys::taps();
  {
    // The answer is set up before Ctrl+S because the dialog opens and is answered while that key
    // press is handled; the next line already finds it in seen().
    DialogAnswerer dialogs;
    dialogs.answer(DialogAnswerer::PRESS_ENTER);
    xkeys::tap(GDK_KEY_s, GDK_CONTROL_MASK);
    ASSERT_EQ(dialogs.seen().size(), 1u);
  }
  // The Return that closed the saved dialog is a key press too.
  const int save_keys = xkeys::taps() - before_save + 1;
  ASSERT_FALSE(w->survey.file_path.empty());
  EXPECT_FALSE(w->survey_has_changes());
  int marked = 0;
  // An entry with code 0 counts as not marked, so the sum is the number of species with a code and
  // not the size of the map.
  for (const auto &[id, code] : w->survey.species_abundance) marked += code != 0;
  EXPECT_EQ(marked, 30);
  const int total = member_keys + location_keys + species_keys + save_keys;
  std::printf(
      "30 species by keyboard, Ctrl+N to saved: %d key presses (Ctrl+N 1, member page %d, "
      "location page %d, species pages %d with page moves, saving %d)\n",
      total, member_keys - 1, location_keys, species_keys, save_keys);
  // The limit comes to 14 presses a species, with the member page, location page, page moves and
  // saving spread over the 30.
  EXPECT_LE(total, 420);
}

}  // namespace

namespace {

void find_focus_button(GtkWidget *widget, gpointer out) {
  auto **found = static_cast<GtkWidget **>(out);
  // out holds the first toggle button found. Once it is set, the remaining calls return at once,
  // so later buttons cannot replace it.
  if (*found) return;
  if (GTK_IS_TOGGLE_BUTTON(widget))
    *found = widget;
  else if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), find_focus_button, out);
}

// What a screen reader says when a drop-down takes the focus: its inner button's role and name.
std::string focus_name_of(GtkWidget *box) {
  GtkWidget *button = nullptr;
  if (box) gtk_container_forall(GTK_CONTAINER(box), find_focus_button, &button);
  // An empty result means that no button was found. A button without a name still gives its role
  // and an empty pair of quotes.
  if (!button) return "";
  AtkObject *a = gtk_widget_get_accessible(button);
  const char *name = atk_object_get_name(a);
  return std::string(atk_role_get_name(atk_object_get_role(a))) + " \"" + (name ? name : "") + "\"";
}

// Everything a screen reader can reach on a page, read from the toolkit's
// accessibility tree: each object that takes the focus or is a text, with
// its role and name.
void walk(AtkObject *object, int depth, std::vector<std::string> &lines,
          std::vector<std::string> &unnamed) {
  AtkStateSet *states = atk_object_ref_state_set(object);
  const bool showing = atk_state_set_contains_state(states, ATK_STATE_SHOWING);
  const bool focusable = atk_state_set_contains_state(states, ATK_STATE_FOCUSABLE);
  g_object_unref(states);
  // What is not showing is left out with everything below it, so each page has to be in view when
  // it is walked.
  if (!showing) return;
  const AtkRole role = atk_object_get_role(object);
  const char *name = atk_object_get_name(object);
  const std::string shown = name ? name : "";
  // Scroll panes and the like may take the focus but only hold other fields, so they get no line
  // and need no name; their children are still visited.
  const bool container = role == ATK_ROLE_SCROLL_PANE || role == ATK_ROLE_PANEL ||
                         role == ATK_ROLE_FILLER || role == ATK_ROLE_VIEWPORT;
  const bool tells = (focusable && !container) || role == ATK_ROLE_LABEL ||
                     role == ATK_ROLE_PAGE_TAB || role == ATK_ROLE_COMBO_BOX;
  if (tells) {
    std::string line =
        std::string(depth * 2, ' ') + atk_role_get_name(role) + ": \"" + shown + "\"";
    // A drop-down takes the focus on a button inside it, which is what is announced.
    if (role == ATK_ROLE_COMBO_BOX) {
      const std::string said = focus_name_of(gtk_accessible_get_widget(GTK_ACCESSIBLE(object)));
      line += "  (focus: " + said + ")";
      if (said.empty()) unnamed.push_back("drop-down focus");
    }
    lines.push_back(line);
    // Only an object that takes the focus is reported for an empty name. A text without one is
    // listed but is no failure.
    if (focusable && shown.empty() && !container) unnamed.push_back(atk_role_get_name(role));
  }
  // The drop-down was dealt with above through its focus button, so its inner parts are not listed
  // again.
  if (role == ATK_ROLE_COMBO_BOX) return;
  // A tree's rows are its content, not its fields.
  if (role == ATK_ROLE_TREE_TABLE || role == ATK_ROLE_TABLE) return;
  for (int i = 0; i < atk_object_get_n_accessible_children(object); ++i) {
    AtkObject *child = atk_object_ref_accessible_child(object, i);
    // The indent grows only below an object that got a line, so skipped containers leave no gaps
    // in the printed tree.
    if (child) walk(child, depth + (tells ? 1 : 0), lines, unnamed);
    if (child) g_object_unref(child);
  }
}

TEST_F(KeyboardEntry, EveryFieldAScreenReaderReachesHasAName) {
  choose_location();
  // Marks one species, so that the walk also meets pages with an entry on them.
  window->abundance_target_species = 4901;
  window->abun_menu(2);
  for (int page = 0; page < window->notebook->get_n_pages(); ++page) {
    window->go_to_page(page);
    flush_events();
    std::vector<std::string> lines, unnamed;
    // The walk starts at the window each time, and what it finds depends on the page in view,
    // which is why the page is turned and the events are handled first.
    walk(gtk_widget_get_accessible(GTK_WIDGET(window->gobj())), 0, lines, unnamed);
    std::printf(
        "== page %d: %s\n", page,
        window->notebook->get_tab_label_text(*window->notebook->get_nth_page(page)).c_str());
    for (const std::string &line : lines) std::printf("%s\n", line.c_str());
    // All unnamed fields are gathered before the check. The message gives their number and the
    // first one, and the listing printed above shows where it stands.
    EXPECT_TRUE(unnamed.empty()) << "page " << page << ": " << unnamed.size() << " unnamed, first "
                                 << (unnamed.empty() ? "" : unnamed.front());
  }
}

}  // namespace
