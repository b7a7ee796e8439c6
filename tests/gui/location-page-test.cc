// The member and location pages: date lists, dive starts, the subregion and
// survey-type cascade with its suppression, the zone code and the zone tree.
#include <gtest/gtest.h>

#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-info.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "core/survey/survey-info-rules.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"

namespace {

// Drives the location page, and in one test the member page, by picking rows, typing text and
// moving the tree cursor, then compares the widgets with the state kept in the window's survey.
// Choosing a subregion comes before choosing a survey type or a zone, because it fills the type
// box, enables the zone fields and clears whatever was chosen before. Dialog answers and output
// captures are set up ahead of the step that triggers them. Queued events are flushed before
// results that depend on them are read. The small helpers turn boxes and trees into string lists,
// so one comparison checks both content and order.
class LocationPageTest : public GuiTest {
protected:
  // Copies the labels in box order, so comparing the result with a literal list also fails on a
  // wrong order or an extra row.
  static std::vector<std::string> labels(const DropDownBox *box) {
    std::vector<std::string> out;
    for (const auto &item : box->items)
      out.push_back(item.label);
    return out;
  }
  // Reads the zone tree through its display column. In the expected lists each level adds two
  // leading spaces, so the nesting is compared along with the text.
  std::vector<std::string> zone_rows() {
    return tree_rows(location().geog_tree_view, location().geog_columns.display.index());
  }
  // Assigns the whole map of species id to abundance code, so marks from an earlier call are gone.
  // The pair has a const first member because that is the element type of a map.
  void mark_species(std::initializer_list<std::pair<const int, int>> marks) {
    window->survey.species_abundance = marks;
  }
};

TEST_F(LocationPageTest, DateListsAndDiveStartsAreFilledAtSetup) {
  SurveyPanel1 &place = location();
  // The digits start at 6 and wrap after 9, so d0 to d5 come last. The order matters here, not
  // just the set.
  EXPECT_EQ(labels(place.dive_start_box),
            (std::vector<std::string>{"d6", "d7", "d8", "d9", "d0", "d1", "d2", "d3", "d4", "d5"}));
  // The id is the digit in the label and not the row: row 0 holds d6 and has id 6.
  EXPECT_EQ(place.dive_start_box->items[0].id, 6);
  EXPECT_EQ(place.month_box->items.size(), 12u);
  EXPECT_EQ(place.month_box->items[4].label, "May");
  // Month ids count from 1 while rows count from 0, so row 4 is May with id 5.
  EXPECT_EQ(place.month_box->items[4].id, 5);
  EXPECT_EQ(place.mday_box->items.size(), 31u);
  EXPECT_EQ(place.mday_box->items[6].label, "7");
  // The year is read at run time so that the expected list moves with the calendar. In 2026 it
  // would be 2026, 2025, 2024, 2023.
  int year = current_local_year();
  EXPECT_EQ(labels(place.year_box),
            (std::vector<std::string>{std::to_string(year), std::to_string(year - 1),
                                      std::to_string(year - 2), std::to_string(year - 3)}));
  // Without a choice active_id() gives the box's own value for none, which is 0 for the three date
  // boxes and -1 for the dive start and subregion boxes.
  for (DropDownBox *box : {place.month_box, place.mday_box, place.year_box}) {
    EXPECT_EQ(box->active_id(), 0);
    // The row number tells an empty box from one whose chosen row happens to have id 0.
    EXPECT_EQ(box->get_active_row_number(), -1);
  }
  EXPECT_EQ(place.dive_start_box->active_id(), -1);
  EXPECT_EQ(labels(place.subregion_box),
            (std::vector<std::string>{"California", "Florida", "Oahu", "Pacific Northwest"}));
  EXPECT_EQ(place.subregion_box->active_id(), -1);
}

TEST_F(LocationPageTest, BeforeALocationTheTypeAndZoneFieldsAreInsensitive) {
  SurveyPanel1 &place = location();
  EXPECT_FALSE(place.survey_subtype_box->get_sensitive());
  EXPECT_FALSE(place.zonecode_entry->get_sensitive());
  EXPECT_FALSE(place.zone_search_entry->get_sensitive());
  EXPECT_FALSE(place.triggers_suppressed);
  // An empty tree alone does not bring up the label: before a location is chosen there was nothing
  // to match against.
  EXPECT_FALSE(place.no_geog_matches_label->get_visible());
  EXPECT_TRUE(zone_rows().empty());
  // Typing a zone code before a location only clears the labels.
  place.zonecode_entry->set_text("34010001");
  EXPECT_EQ(place.zone_name_status_label->get_text(), "");
  // The same code names Whale Cove once the Pacific Northwest is chosen, so the empty name comes
  // from the missing location and not from the code.
  EXPECT_EQ(place.zone_name, "");
}

TEST_F(LocationPageTest, ChoosingALocationResetsTheSurveyForIt) {
  // A leftover path is planted so that the empty path checked below shows a real reset.
  window->survey.file_path = "/somewhere/old.MAROLA-Survey";
  mark_species({{1, 0}}); // a code of 0 is no mark: nothing to ask
  choose(location().subregion_box, "California");
  SurveyState &survey = window->survey;
  // The subregion brings its wider region with it: CAL lies in PAC, and the fish table loaded for
  // the survey is the one of PAC.
  EXPECT_EQ(survey.subregion_code, "CAL");
  EXPECT_EQ(survey.region_code, "PAC");
  // This has to be a fatal check, since the next line reads through the pointer.
  ASSERT_NE(survey.region_fish, nullptr);
  EXPECT_EQ(survey.region_fish->region_code, "PAC");
  ASSERT_NE(survey.subregion_views, nullptr);
  EXPECT_EQ(survey.subregion_views->default_view, 3);
  EXPECT_EQ(survey.survey_type, nullptr);
  EXPECT_EQ(survey.file_path, "");
  // Even the entry with code 0 is dropped. It did not count as a mark for the question, but it
  // does not survive the reset.
  EXPECT_TRUE(survey.species_abundance.empty());
  EXPECT_TRUE(window->save_button->get_sensitive());
  // The list depends on the place: California has no "Fish and Invertebrates", which the Pacific
  // Northwest offers.
  EXPECT_EQ(labels(location().survey_subtype_box),
            (std::vector<std::string>{"Fish", "Species Only"}));
  EXPECT_EQ(location().survey_subtype_box->active_id(), -1);
  EXPECT_EQ(location().survey_subtype_box->none_id, -1);
  for (Gtk::Widget *enabled : std::initializer_list<Gtk::Widget *>{
           location().survey_subtype_box, location().zonecode_entry, location().zone_search_entry})
    EXPECT_TRUE(enabled->get_sensitive());
  // The suppression must be lifted when the setup ends, or later changes to the type and zone code
  // would be ignored.
  EXPECT_FALSE(location().triggers_suppressed);
}

TEST_F(LocationPageTest, CascadeDebugLinesShowTheSuppression) {
  // A type and a zone code are set first, so that the next change of place has something to clear
  // and both handlers are set off while suppressed.
  choose(location().subregion_box, "Pacific Northwest");
  choose(location().survey_subtype_box, "Fish");
  location().zonecode_entry->set_text("3401");
  // The capture begins after the preparation, so the text starts with the output of the second
  // choice of place. The argument is the debug level.
  StdoutCapture out(1);
  choose(location().subregion_box, "California");
  std::string text = out.text();
  // Searching backwards from position 0 can match just at the start, so this means "begins with".
  EXPECT_EQ(text.rfind("*** Triggers suppressed by setup_for_subregion\n", 0), 0u) << text;
  EXPECT_NE(text.find("suppressed: on_zonecode_changed\n"), std::string::npos);
  EXPECT_NE(text.find("suppressed: on_survey_subtype_changed\n"), std::string::npos);
  // Both lines are in one search string, which requires the clearing of the type to be reported
  // directly after the release and not somewhere later.
  EXPECT_NE(text.find("*** Triggers released by setup_for_subregion\nsurvey subtype cleared\n"),
            std::string::npos);
}

TEST_F(LocationPageTest, NothingIsPrintedAtDebugLevelZero) {
  // Level 0 is set before the first choice, so the output of the whole cascade is covered, not
  // just that of the last step.
  StdoutCapture out(0);
  choose(location().subregion_box, "Pacific Northwest");
  choose(location().survey_subtype_box, "Fish");
  location().zonecode_entry->set_text("3401");
  EXPECT_EQ(out.text(), "");
}

TEST_F(LocationPageTest, ChangingRegionWithMarkedSpeciesAsksAndCancelKeepsEverything) {
  choose(location().subregion_box, "Pacific Northwest");
  choose(location().survey_subtype_box, "Fish");
  window->survey.file_path = "/kept/path.MAROLA-Survey";
  // Four entries but three marks, since code 0 is no mark. The question below therefore speaks of
  // 3 while the map keeps its size of 4.
  mark_species({{1, 2}, {2, 1}, {4, 3}, {7, 0}});

  DialogAnswerer dialogs;
  // The answer is queued before the choice because the question comes up while the choice is still
  // being handled.
  dialogs.answer("gtk-cancel");
  choose(location().subregion_box, "California");
  ASSERT_EQ(dialogs.seen().size(), 1u);
  const DialogAnswerer::Seen &question = dialogs.last();
  EXPECT_EQ(question.title, "Clear selected species?");
  EXPECT_EQ(question.text, species_loss_question(3).raw());
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"gtk-yes", "gtk-cancel"}));
  EXPECT_EQ(question.focused_button, "gtk-cancel") << "Enter must not clear the species";

  // Cancelling must also put the box back, otherwise it would show California over a survey that
  // still belongs to the Pacific Northwest.
  EXPECT_EQ(location().subregion_box->active_label(), "Pacific Northwest");
  EXPECT_EQ(window->survey.subregion_code, "PNW");
  EXPECT_EQ(window->survey.species_abundance.size(), 4u);
  ASSERT_NE(window->survey.survey_type, nullptr);
  // Type ids belong to a place: "Fish" is 1 here and 3 in California, so a kept type with a
  // changed place would not fit.
  EXPECT_EQ(window->survey.survey_type->id, 1);
  EXPECT_EQ(window->survey.file_path, "/kept/path.MAROLA-Survey");
}

TEST_F(LocationPageTest, ChangingRegionWithMarkedSpeciesAndYesStartsOver) {
  choose(location().subregion_box, "Pacific Northwest");
  mark_species({{1, 2}});
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes");
  choose(location().subregion_box, "Florida");
  EXPECT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(window->survey.subregion_code, "FLA");
  // After Yes the marks go, since species ids are read against the region's own table.
  EXPECT_TRUE(window->survey.species_abundance.empty());
}

TEST_F(LocationPageTest, ChoosingTheSameLocationAgainKeepsSpecies) {
  choose(location().subregion_box, "Pacific Northwest");
  mark_species({{1, 2}});
  // No answer is queued, as choosing the place already in force must not ask about the marked
  // species.
  DialogAnswerer no_dialogs;
  location().subregion_box->select_label("Pacific Northwest");
  // Selecting the row that is already active need not emit a change signal, so the handler is
  // called directly to make sure it runs.
  location().on_subregion_changed();
  flush_events();
  EXPECT_EQ(window->survey.species_abundance.size(), 1u);
}

TEST_F(LocationPageTest, SettingUpForTheSameSubregionKeepsSpeciesButClearsTheType) {
  choose(location().subregion_box, "Pacific Northwest");
  choose(location().survey_subtype_box, "Fish");
  window->survey.file_path = "/kept.MAROLA-Survey";
  mark_species({{1, 2}});
  // Calls the setup itself with the code already in force, which passes by the box and its
  // handler. Species and path survive, while the type has to be chosen again.
  location().setup_for_subregion("PNW");
  flush_events();
  EXPECT_EQ(window->survey.species_abundance.size(), 1u);
  EXPECT_EQ(window->survey.file_path, "/kept.MAROLA-Survey");
  EXPECT_EQ(window->survey.survey_type, nullptr);
  EXPECT_EQ(location().survey_subtype_box->get_active_row_number(), -1);
}

TEST_F(LocationPageTest, SurveyTypeSetsChoicesFlagsAndPopup) {
  choose(location().subregion_box, "Pacific Northwest");
  StdoutCapture out(1);
  choose(location().survey_subtype_box, "Fish and Invertebrates");
  // The line with the id comes before the one with the label, and both must open the captured
  // text.
  EXPECT_EQ(out.text().rfind("survey subtype changed to 2\nsurvey subtype set to Fish and Invertebrates\n", 0), 0u);
  SurveyState &survey = window->survey;
  ASSERT_NE(survey.survey_type, nullptr);
  EXPECT_EQ(survey.survey_type->id, 2);
  EXPECT_TRUE(survey.has_fish);
  EXPECT_TRUE(survey.has_inverts);
  ASSERT_NE(survey.subtype_choices, nullptr);
  EXPECT_EQ(survey.subtype_choices->size(), 3u);
  // Compares pointers: the species list has to draw its choices from the very list the survey
  // holds, not from an equal copy.
  EXPECT_EQ(window->species_columns.choice_list, survey.subtype_choices);
  // The popup is the one stored under the type's id, which is 2 for "Fish and Invertebrates".
  EXPECT_EQ(window->current_abundance_menu, window->abundance_menus[2].get());
}

TEST_F(LocationPageTest, SpeciesOnlyTypeHasNoPopupAndOptionalLabelsHide) {
  choose(location().subregion_box, "California");
  choose(location().survey_subtype_box, "Species Only");
  // A species-only survey has no abundance codes to offer, so there is no popup and the pointer is
  // null.
  EXPECT_EQ(window->current_abundance_menu, nullptr);
  EXPECT_EQ(conditions().instructions_label->get_text(),
            "Please enter information about your survey conditions; since this is a "
            "species-only survey, all fields are optional except bottom time:");
  EXPECT_FALSE(conditions().optional1_label->get_visible());
  EXPECT_FALSE(conditions().optional2_label->get_visible());

  // Going back to "Fish" checks the other direction, because labels hidden for one type must
  // return for the next.
  choose(location().survey_subtype_box, "Fish");
  EXPECT_EQ(conditions().instructions_label->get_text(),
            "Please enter information about your survey conditions:");
  EXPECT_TRUE(conditions().optional1_label->get_visible());
  EXPECT_TRUE(conditions().optional2_label->get_visible());
  EXPECT_NE(window->current_abundance_menu, nullptr);
}

TEST_F(LocationPageTest, LoadedSurveyTypeThatIsNoLongerOfferedIsAddedAndSelected) {
  choose(location().subregion_box, "California");
  // Type 6 is not among the two rows California offers, so loading an old survey has to add a row
  // for it before it can be selected.
  location().select_loaded_survey_type("CAL", 6);
  flush_events();
  EXPECT_EQ(location().survey_subtype_box->active_label(), "Old Fish Survey - No longer available");
  ASSERT_NE(window->survey.survey_type, nullptr);
  EXPECT_EQ(window->survey.survey_type->id, 6);

  // Id 3 is offered normally, so its usual row is selected even though the extra one was added
  // before.
  location().select_loaded_survey_type("CAL", 3);
  flush_events();
  EXPECT_EQ(location().survey_subtype_box->active_label(), "Fish");
  // Here -1 stands for a survey saved without a type and clears both the box and the survey.
  location().select_loaded_survey_type("CAL", -1);
  flush_events();
  EXPECT_EQ(location().survey_subtype_box->get_active_row_number(), -1);
  EXPECT_EQ(window->survey.survey_type, nullptr);
  // An id that no type has leaves the box without a selection.
  location().select_loaded_survey_type("CAL", 42);
  flush_events();
  EXPECT_EQ(location().survey_subtype_box->get_active_row_number(), -1);
}

TEST_F(LocationPageTest, ZoneCodeShowsNameStatusAndTitle) {
  SurveyPanel1 &place = location();
  choose(place.subregion_box, "Pacific Northwest");
  struct Case {
    const char *typed, *status, *name;
    // True just for a complete code with a zone of its own. "3401" finds a name, yet it remains a
    // partial zone and is not known.
    bool known;
  };
  // The cases cover a full code, a prefix of one, a full code with blanks around it, which are
  // ignored, and a full-length code without a zone, which clears the name.
  for (const Case &c : {Case{"34010001", "Zone Name: ", "Oregon, Depoe Bay, Whale Cove", true},
                        Case{"3401", "Partial Zone: ", "Oregon, Depoe Bay", false},
                        Case{" 35010001 ", "Zone Name: ", "Oregon, Port Orford, Battle Rock", true},
                        Case{"34010009", "Zone Unknown  ", "", false}}) {
    place.zonecode_entry->set_text(c.typed);
    flush_events();
    EXPECT_EQ(place.zone_name_status_label->get_text(), c.status) << c.typed;
    EXPECT_EQ(place.zone_name_label->get_text(), c.name) << c.typed;
    EXPECT_EQ(place.zone_known, c.known) << c.typed;
  }
  // The loop ended on an unknown code, so a partial one is typed again to give the title a name to
  // show.
  place.zonecode_entry->set_text("3401");
  flush_events();
  EXPECT_EQ(window->get_title(), "Partial Zone: Oregon, Depoe Bay - " + window->base_title);
}

TEST_F(LocationPageTest, ZoneTreeFollowsThePacRule) {
  choose(location().subregion_box, "California");
  // Under California just the branch starting with 4 is shown, although the Pacific Northwest lies
  // in the same region.
  EXPECT_EQ(zone_rows(), (std::vector<std::string>{"4: California", "  42: Monterey County",
                                                   "    4201: Monterey Bay",
                                                   "      42010001: Lovers Point",
                                                   "      42010002: Point Pinos Reef"}));
  EXPECT_FALSE(location().no_geog_matches_label->get_visible());
  choose(location().subregion_box, "Pacific Northwest");
  std::vector<std::string> rows = zone_rows();
  // An empty list has no front, and it would also let the loop below pass without checking a row.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "3: Oregon");
  // Skips the indentation and takes the first digit of the code: "  35: Southern Oregon" gives
  // "3".
  for (const std::string &row : rows)
    EXPECT_NE(row.substr(row.find_first_not_of(' '), 1), "4") << row;
}

TEST_F(LocationPageTest, ZoneSearchShowsMatchesWithAncestorsExpanded) {
  SurveyPanel1 &place = location();
  choose(place.subregion_box, "Pacific Northwest");
  // One leaf matches. Its ancestors stay in the tree although their own names do not contain the
  // text, since the leaf would have no place without them.
  place.zone_search_entry->set_text("Battle");
  flush_events();
  EXPECT_EQ(zone_rows(), (std::vector<std::string>{"3: Oregon", "  35: Southern Oregon",
                                                   "    3501: Port Orford",
                                                   "      35010001: Battle Rock"}));
  int display = place.geog_columns.display.index();
  // The parent of the match must be open, otherwise the match would be in the model but out of
  // sight.
  EXPECT_TRUE(row_expanded(place.geog_tree_view, display, "3501: Port Orford"));
  EXPECT_FALSE(place.no_geog_matches_label->get_visible());

  place.zone_search_entry->set_text("atlantis");
  flush_events();
  EXPECT_TRUE(zone_rows().empty());
  EXPECT_TRUE(place.no_geog_matches_label->get_visible());
}

TEST_F(LocationPageTest, RegionWithoutZonesShowsNoMatches) {
  choose(location().subregion_box, "Oahu");
  // The tree is as empty as before a choice of place, but now the label shows, because a place was
  // chosen and has no zones.
  EXPECT_TRUE(zone_rows().empty());
  EXPECT_TRUE(location().no_geog_matches_label->get_visible());
}

TEST_F(LocationPageTest, PickingALeafSetsTheCodeAndAGroupFoldsInAndOut) {
  SurveyPanel1 &place = location();
  choose(place.subregion_box, "California");
  int display = place.geog_columns.display.index();
  // The first visit opens the group and the second one, on the same row, folds it again.
  put_cursor_on(place.geog_tree_view, display, "4: California");
  EXPECT_TRUE(row_expanded(place.geog_tree_view, display, "4: California"));
  put_cursor_on(place.geog_tree_view, display, "4: California");
  EXPECT_FALSE(row_expanded(place.geog_tree_view, display, "4: California"));
  // A group row stands for a partial code and must not write it into the entry.
  EXPECT_EQ(place.zonecode_entry->get_text(), "");

  put_cursor_on(place.geog_tree_view, display, "42010002: Point Pinos Reef");
  EXPECT_EQ(place.zonecode_entry->get_text(), "42010002");
  // The name leaves out the two-digit level: Monterey County is in the tree above Monterey Bay but
  // not in this text.
  EXPECT_EQ(place.zone_name_label->get_text(), "California, Monterey Bay, Point Pinos Reef");
}

TEST_F(LocationPageTest, NewLocationClearsTheZoneCodeQuietly) {
  SurveyPanel1 &place = location();
  choose(place.subregion_box, "Pacific Northwest");
  place.zonecode_entry->set_text("34010001");
  flush_events();
  choose(place.subregion_box, "Florida");
  EXPECT_EQ(place.zonecode_entry->get_text(), "");
  // The old place's zone goes with its code, though the zone handler was held back.
  EXPECT_EQ(place.zone_name_label->get_text(), "");
  // A new code must be looked up again, which shows that the handler was released after the quiet
  // clearing.
  place.zonecode_entry->set_text("12030001");
  flush_events();
  EXPECT_EQ(place.zone_name_label->get_text(), "Florida, Lower Keys, Looe Key Reef");
}

TEST_F(LocationPageTest, EnterMovesFromMemberIdToLastNameToTheLocationPage) {
  window->notebook->set_current_page(1);
  flush_events();
  member().member_id_entry->grab_focus();
  // Activating an entry is what pressing Enter in it does, so the focus chain runs without real
  // key events.
  member().member_id_entry->activate();
  flush_events();
  EXPECT_TRUE(member().last_name_entry->is_focus());
  member().last_name_entry->activate();
  flush_events();
  EXPECT_EQ(window->notebook->get_current_page(), location().page_number);
  EXPECT_EQ(location().page_number, 2);
  // A combo box hands its focus to its own button.
  Gtk::Widget *focus = window->get_focus();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == location().subregion_box || focus->is_ancestor(*location().subregion_box));
}

} // namespace
