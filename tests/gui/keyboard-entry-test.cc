// Entry by keyboard alone and what a screen reader is told on the way, with
// real key presses through the X server, on the shipped data set.
#include <atk/atk.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/keyboard-fixture.h"
#include "core/data/region-fish-info.h"
#include "core/data/species-views.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "core/survey/survey-info-rules.h"

namespace {

class KeyboardEntry : public KeyboardGuiTest {
 protected:
  void choose_location() {
    choose(location().subregion_box, "Florida Keys");
    choose(location().survey_subtype_box, "Fish and Invertebrate Survey");
  }
  bool wait_for(const std::function<bool()> &done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      g_usleep(5000);
      flush_events();
    }
    return done();
  }
  Gtk::Menu *open_popup() {
    for (auto &menu : window->abundance_menus) {
      if (menu && menu->get_mapped()) return menu.get();
    }
    return nullptr;
  }
  static AtkObject *focused_accessible(Gtk::Window &w) {
    Gtk::Widget *focus = w.get_focus();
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
    return path;
  }
  int species_at(Gtk::TreeView *tree, const Gtk::TreeModel::Path &path) {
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
    window->notebook->grab_focus();
    int met = 0;
    for (int i = 0; i < 40; ++i) {
      xkeys::tap(GDK_KEY_Tab);
      Gtk::Widget *focus = window->get_focus();
      auto *box = focus ? dynamic_cast<DropDownBox *>(focus->get_ancestor(GTK_TYPE_COMBO_BOX))
                        : nullptr;
      if (!box) continue;
      ++met;
      AtkObject *said = focused_accessible(*window);
      const std::string caption =
          atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(box->gobj())));
      SCOPED_TRACE(caption);
      EXPECT_EQ(role_of(said), "combo box");
      const std::string chosen = box->active_label().empty() ? "nothing chosen" : box->active_label();
      EXPECT_EQ(name_of(said), caption + ": " + chosen);
    }
    EXPECT_GE(met, 6) << "page " << page;
  }
  // Typing a choice changes what is announced.
  location().mday_box->grab_focus();
  flush_events();
  xkeys::type("18");
  EXPECT_EQ(name_of(focused_accessible(*window)), "Survey date: day: 18");
}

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
  ASSERT_TRUE(window->get_focus()->is_ancestor(*location().mday_box));
  EXPECT_EQ(location().mday_box->active_id(), 0);
  xkeys::type(c.day_keys);
  xkeys::tap(GDK_KEY_Tab);
  EXPECT_EQ(location().year_box->active_id(), 0);
  xkeys::type(c.year_keys);
  const int keys = xkeys::taps() - start;
  EXPECT_LE(keys, 8);
  EXPECT_EQ(location().month_box->active_id(), c.month);
  EXPECT_EQ(location().mday_box->active_id(), c.mday);
  EXPECT_EQ(location().year_box->active_id(), current_local_year() - c.year_back);
}

const int Y = current_local_year();
const std::string LAST_DIGIT = std::to_string(Y % 10);
const std::string LAST_YEAR = std::to_string(Y - 1);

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
  xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
  QuickEntryView &field = window->listed_page->quick_entry;
  ASSERT_EQ(window->get_focus(), field.entry);
  xkeys::type("yellowtail");
  ASSERT_TRUE(field.popover->get_visible());
  AtkObject *list = gtk_widget_get_accessible(GTK_WIDGET(field.list->gobj()));
  EXPECT_EQ(name_of(list), "Matching species");
  int shown = 0;
  for (int i = 0; i < atk_object_get_n_accessible_children(list); ++i) {
    AtkObject *row = atk_object_ref_accessible_child(list, i);
    Gtk::Widget *widget = Glib::wrap(gtk_accessible_get_widget(GTK_ACCESSIBLE(row)));
    if (widget && widget->get_visible()) {
      ++shown;
      EXPECT_NE(name_of(row).find("Yellowtail"), std::string::npos) << name_of(row);
    }
    g_object_unref(row);
  }
  EXPECT_GE(shown, 2);
  std::vector<std::string> announced;
  const gulong heard = g_signal_connect(
      list, "active-descendant-changed",
      G_CALLBACK(+[](AtkObject *, gpointer row, gpointer out) {
        static_cast<std::vector<std::string> *>(out)->push_back(name_of(ATK_OBJECT(row)));
      }),
      &announced);
  xkeys::tap(GDK_KEY_Down);
  xkeys::tap(GDK_KEY_Down);
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(list)), 1);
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
    window->abundance_target_species = id;
    window->abun_menu(1);
  }
  // A fish the view does not list.
  const IdSet &view = app->species_views->view_members[window->survey.active_view_id];
  int unlisted = -1;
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
  for (Gtk::TreeView *tree :
       {window->confirm_page->conf_listed_tree.tree, window->confirm_page->conf_unlisted_tree.tree}) {
    ASSERT_TRUE(tree->get_is_drawable());
    for (int i = 0; i < 60 && window->get_focus() != tree; ++i) xkeys::tap(GDK_KEY_Tab);
    ASSERT_EQ(window->get_focus(), tree);
    xkeys::tap(GDK_KEY_Down);
    AtkObject *said = focused_accessible(*window);
    EXPECT_EQ(role_of(said), "tree table") << name_of(said);
    EXPECT_FALSE(name_of(said).empty());
  }
}

TEST_F(KeyboardEntry, AfterThePopupDownDownLandsTwoRowsOnOverAFamilyRow) {
  choose_location();
  window->go_to_page(window->listed_page->page_number);
  Gtk::TreeView *tree = window->listed_page->species_tree.tree;
  tree->expand_all();
  flush_events();
  tree->grab_focus();
  put_cursor_on(tree, window->species_columns.common_name_markup.index(), "Blue Tang");
  // The last species of the surgeonfishes, and the two rows below it without
  // the popup: the next family row, then its first species.
  Gtk::TreeModel::Path last = cursor(tree);
  while (cursor(tree).size() == 2) {
    last = cursor(tree);
    xkeys::tap(GDK_KEY_Down);
  }
  const std::vector<Gtk::TreeModel::Path> below = {cursor(tree), (xkeys::tap(GDK_KEY_Down), cursor(tree))};
  ASSERT_EQ(below[0].size(), 1u);
  const int species = species_at(tree, last);
  ASSERT_GE(species_at(tree, below[1]), 0);
  for (int round = 0; round < 2; ++round) {
    tree->set_cursor(last);
    flush_events();
    xkeys::tap(GDK_KEY_Return);
    ASSERT_TRUE(wait_for([this] { return open_popup() != nullptr; }));
    xkeys::tap(GDK_KEY_Down);
    xkeys::tap(GDK_KEY_Down);
    xkeys::tap(GDK_KEY_Return);
    ASSERT_TRUE(wait_for([this] { return open_popup() == nullptr; }));
    EXPECT_EQ(window->survey.species_abundance[species], 1);
    EXPECT_EQ(cursor(tree), last);
    xkeys::tap(GDK_KEY_Down);
    EXPECT_EQ(cursor(tree), below[0]) << cursor(tree).to_string();
    xkeys::tap(GDK_KEY_Down);
    EXPECT_EQ(cursor(tree), below[1]) << cursor(tree).to_string();
  }
}

}  // namespace
