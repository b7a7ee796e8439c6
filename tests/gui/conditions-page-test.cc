// The conditions page: its drop-downs, habitats and legend, the snorkel link
// between the depths, the bottom-time hook and the temperature unit.
#include <gtest/gtest.h>

#include "gui-fixture.h"
#include "gui/pages/confirm-panel.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ConditionsPageTest : public GuiTest {};

TEST_F(ConditionsPageTest, SetupFillsTheDropDownsAndSelectsFahrenheit) {
  SurveyPanel2 &page = conditions();
  EXPECT_EQ(page.temp_units_box->active_label(), "Fahrenheit");
  EXPECT_EQ(page.temp_units_box->active_id(), 0);
  EXPECT_EQ(page.visibility_box->items.size(), 3u);
  EXPECT_EQ(page.avg_depth_box->items.size(), 4u);
  EXPECT_EQ(page.max_depth_box->items.size(), 4u);
  EXPECT_EQ(page.current_box->items.size(), 3u);
  // An id of -1 means no choice: setup fills the lists but leaves the decision to the user, except
  // for the temperature unit.
  for (DropDownBox *box : {page.visibility_box, page.avg_depth_box, page.max_depth_box,
                           page.current_box, page.habitat_box})
    EXPECT_EQ(box->active_id(), -1);
  EXPECT_TRUE(page.habitat_box->items.empty());
  EXPECT_EQ(page.habitat_descr_label->get_text(),
            "Please select a survey location on the Survey Info Part 1 tab.");
}

TEST_F(ConditionsPageTest, LocationBringsItsHabitatsAndLegend) {
  choose(location().subregion_box, "California");
  SurveyPanel2 &page = conditions();
  // An assertion, not an expectation, because items[2] is read next and must exist.
  ASSERT_EQ(page.habitat_box->items.size(), 3u);
  EXPECT_EQ(page.habitat_box->items[2].label, "Sand flat");
  EXPECT_EQ(page.habitat_box->items[2].id, 4); // the position, not the habitat id
  EXPECT_EQ(page.habitat_box->active_id(), -1);
  EXPECT_EQ(page.habitat_descr_label->get_label(),
            "<b>Kelp forest</b> Giant kelp canopy over rock\n<b>Rocky reef</b> Boulders &amp; "
            "ledges\n<b>Sand flat</b> Open sand with scattered rubble");
  // The same argument gives 2 while the survey is already in this region and 11 once its region
  // code is emptied, so the result depends on the survey's state as well as on the argument.
  EXPECT_EQ(page.set_region_habitats("CAL"), 2);
  window->survey.region_code = "";
  EXPECT_EQ(page.set_region_habitats("CAL"), 11);
}

TEST_F(ConditionsPageTest, SnorkelAverageDepthLocksMaximumDepth) {
  SurveyPanel2 &page = conditions();
  choose(page.avg_depth_box, "Snorkel");
  EXPECT_EQ(page.max_depth_box->active_label(), "Snorkel");
  EXPECT_FALSE(page.max_depth_box->get_sensitive());

  // Leaving Snorkel must undo both effects: the forced choice is cleared and the box can be used
  // again.
  choose(page.avg_depth_box, "0 - 6 m");
  EXPECT_EQ(page.max_depth_box->active_id(), -1);
  EXPECT_TRUE(page.max_depth_box->get_sensitive());

  // A change between two depths that are not Snorkel has to leave a maximum chosen by the user
  // alone.
  choose(page.max_depth_box, "Over 18 m");
  choose(page.avg_depth_box, "6 - 18 m");
  EXPECT_EQ(page.max_depth_box->active_label(), "Over 18 m");
}

TEST_F(ConditionsPageTest, SnorkelMaximumDepthSetsTheAverageToo) {
  SurveyPanel2 &page = conditions();
  // The capture starts before the choice, because the message is written while the change is being
  // handled.
  StdoutCapture out(2);
  choose(page.max_depth_box, "Snorkel");
  std::string text = out.text();
  EXPECT_EQ(page.avg_depth_box->active_label(), "Snorkel");
  EXPECT_FALSE(page.max_depth_box->get_sensitive());
  // The blank after "avg_depth:" shows that no average was chosen before the link set one.
  EXPECT_NE(text.find("max_depth: Snorkel\n\tavg_depth: ; setting to Snorkel\n"), std::string::npos);
}

TEST_F(ConditionsPageTest, EveryBottomTimeEditClearsTheConfirmation) {
  Gtk::CheckButton *confirmed = window->confirm_page->confirm_bottom_time;
  conditions().bottom_time_entry->set_text("5");
  confirmed->set_active(true);
  conditions().bottom_time_entry->set_text("5");
  EXPECT_TRUE(confirmed->get_active()); // the same text is no change
  // Going through the empty text makes the second "5" a real change, so the confirmation falls
  // although the entry ends with the same text as before.
  conditions().bottom_time_entry->set_text("");
  conditions().bottom_time_entry->set_text("5");
  EXPECT_FALSE(confirmed->get_active());
}

TEST_F(ConditionsPageTest, TempUnitsOfASavedSurvey) {
  struct Case {
    const char *unit, *label;
  };
  // The order matters, as each case starts from the unit the last one left. The empty unit follows
  // Celsius, so falling back to Fahrenheit is a visible change, and "c" shows that the letter's
  // case counts.
  for (const Case &c : {Case{"C", "Celsius"}, Case{"F", "Fahrenheit"}, Case{"C", "Celsius"},
                        Case{"", "Fahrenheit"}, Case{"c", "Fahrenheit"}}) {
    conditions().set_temp_units(c.unit);
    EXPECT_EQ(conditions().temp_units_box->active_label(), c.label) << c.unit;
  }
}

TEST_F(ConditionsPageTest, TheMouseWheelScrollsThePageInsteadOfChangingAChoice) {
  for (auto [page, box] : {std::pair{conditions().page_number, conditions().visibility_box},
                           std::pair{location().page_number, location().subregion_box}}) {
    window->go_to_page(page);
    flush_events();
    // Starting at row 0 leaves room below, so a box that took the downward scroll would move to
    // row 1.
    box->set_active(0);
    GdkEvent *event = gdk_event_new(GDK_SCROLL);
    // Freeing the event also drops a reference to its window, so one is added here for it to
    // release.
    event->scroll.window = GDK_WINDOW(g_object_ref(window->get_window()->gobj()));
    event->scroll.direction = GDK_SCROLL_DOWN;
    // An event built by hand has no device, so the seat's pointer is supplied as it would be for a
    // real scroll.
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(
                                    gdk_display_get_default())));
    // False means that no handler of the box claimed the event, which leaves it free to go on to
    // the page's scroller.
    bool taken = gtk_widget_event(GTK_WIDGET(box->gobj()), event);
    gdk_event_free(event);
    flush_events();
    EXPECT_FALSE(taken) << box->get_name();
    EXPECT_EQ(box->get_active_row_number(), 0) << box->get_name();
  }
}

} // namespace
