// The quick-entry fields of the species pages, typed into with real key
// presses through the X server, on the shipped data set.
#include <glibmm/fileutils.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../support/keyboard-fixture.h"
#include "core/app/my-app.h"
#include "core/base/status.h"
#include "core/data/region-fish-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "core/survey/save-mode.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/survey-panel1.h"

namespace {

// Types species and abundance into the quick-entry fields through the X server and compares the
// status line, the focus, the survey's marks and the saved file with what is expected. A test
// first brings the focus into a field with Alt+Q. It then calls enter(), which types, reads the
// status of whichever field has the focus and presses Return. Keys go to the focused widget, so
// each step depends on where the previous one left the focus and on what text it left behind. The
// long test also reads the running key counter to work out what a survey costs by keyboard.
class QuickEntry : public KeyboardGuiTest {
 protected:
  Gtk::Widget *focus() { return window->get_focus(); }
  QuickEntryView &listed_field() { return window->listed_page->quick_entry; }
  QuickEntryView &unlisted_field() { return window->unlisted_page->quick_entry; }

  // Down in a focused drop-down until it shows the label; false when it never does.
  bool down_to(DropDownBox *box, const Glib::ustring &label) {
    // The bound allows one press more than there are items, and the label is read before each
    // press. The check after the loop covers the last press.
    for (size_t i = 0; i <= box->items.size(); ++i) {
      if (box->active_label() == label) return true;
      xkeys::tap(GDK_KEY_Down);
    }
    return box->active_label() == label;
  }
  // Alt+N: the Next button shows itself pressed for a moment before it acts.
  void next_page() {
    // The starting page is noted before the key goes out, because the change arrives later.
    // Polling stops after 200 rounds of 5 ms, about a second of sleeping, and a page that never
    // changes is not reported here. Callers check the page themselves.
    const int from = window->current_page();
    xkeys::tap(GDK_KEY_n, GDK_MOD1_MASK);
    for (int i = 0; i < 200 && window->current_page() == from; ++i) {
      g_usleep(5000);
      flush_events();
    }
  }
  // Types the text and presses Enter; the status line as it was before Enter.
  std::string enter(const std::string &text) {
    xkeys::type(text);
    // Read before Return, because an accepted entry empties the field and the preview of what
    // Enter would do could be gone afterwards.
    const std::string said = focused_field_status();
    xkeys::tap(GDK_KEY_Return);
    return said;
  }
  std::string focused_field_status() {
    for (QuickEntryView *field : {&listed_field(), &unlisted_field()}) {
      if (focus() == field->entry) return field->status->get_text();
    }
    // A sentence instead of an empty string, so that a failed comparison in a test shows at once
    // that the focus was lost.
    return "(no quick entry field has the focus)";
  }

  // The species and abundance codes of a saved survey file.
  static std::map<int, int> saved_species(const std::string &path) {
    const std::string text = Glib::file_get_contents(path);
    std::map<int, int> found;
    // The pattern needs id directly followed by abun, with one space between them. An element
    // written in another form would be missing from the map. The iterators point into both text
    // and species, so both stay named locals.
    const std::regex species("<species id=\"([0-9]+)\" abun=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), species);
         it != std::sregex_iterator(); ++it) {
      // Group 1 is the species, group 2 its code. If an id occurred twice, the later code would
      // replace the earlier one.
      found[std::stoi((*it)[1])] = std::stoi((*it)[2]);
    }
    return found;
  }
};

// What the same survey costs through the abundance popup: a click on each
// page tab, one to unfold each family not yet open, one on the row and one
// in the popup per species; on the unlisted page a click into the search
// field per species (its name then typed) instead of the unfolding.
int popup_pointer_actions(const SurveyWindow &w, const std::vector<int> &listed,
                          const std::vector<int> &unlisted) {
  // A set, so that a family shared by several species is unfolded once. Ten listed species in six
  // families and five unlisted ones would give 2 + 6 + 20 + 15 = 43.
  std::set<std::string> families;
  for (int id : listed) families.insert(w.survey.region_fish->species_by_id(id).family_id);
  return 2 + static_cast<int>(families.size()) + 2 * static_cast<int>(listed.size()) +
         3 * static_cast<int>(unlisted.size());
}

TEST_F(QuickEntry, AFifteenSpeciesSurveyByKeyboardAlone) {
  window->go_to_page(window->member_page->page_number);
  window->member_page->member_id_entry->grab_focus();
  flush_events();
  // The counter keeps running, so costs are differences between two readings. This one is taken
  // after the focus is set, just before the first counted key.
  const int start = xkeys::taps();
  xkeys::type("4242");
  xkeys::tap(GDK_KEY_Return);
  xkeys::type("Okafor");
  xkeys::tap(GDK_KEY_Return);
  ASSERT_EQ(window->current_page(), location().page_number);
  ASSERT_TRUE(down_to(location().subregion_box, "California"));
  // down_to() presses Down in whatever has the focus and only reads the box it is given, so Tab
  // has to land on the survey type box.
  xkeys::tap(GDK_KEY_Tab);
  ASSERT_TRUE(down_to(location().survey_subtype_box, "Fish Survey"));
  const int form_keys = xkeys::taps() - start;

  // To the listed page and into its field.
  next_page();
  next_page();
  ASSERT_EQ(window->current_page(), window->listed_page->page_number);
  xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
  ASSERT_EQ(focus(), listed_field().entry);

  struct Line {
    const char *typed, *status;
  };
  // Each text is a species, by number or by beginnings of its name, then the abundance as a digit
  // or a letter. "4701 2" previews Few and is expected in the file as 4701 with code 2; "5501 m"
  // gives code 3.
  const Line listed_lines[] = {
      {"4701 2", "Kelp Bass (Paralabrax clathratus) \u2192 Few (2-10)"},
      {"5501 m", "Garibaldi (Hypsypops rubicundus) \u2192 Many (11-100)"},
      {"se\u00f1orita 1", "Se\u00f1orita (Oxyjulis californica) \u2192 Single (1)"},
      {"cal sheep 1", "California Sheephead (Semicossyphus pulcher) \u2192 Single (1)"},
      {"opaleye f", "Opaleye (Girella nigricans) \u2192 Few (2-10)"},
      {"5302 s", "Halfmoon (Medialuna californiensis) \u2192 Single (1)"},
      {"blacksm 4", "Blacksmith (Chromis punctipinnis) \u2192 Abundant (more than 100)"},
      {"rock wr 2", "Rock Wrasse (Halichoeres semicinctus) \u2192 Few (2-10)"},
  };
  // Marked again: the later choice holds, 0 clears.
  const Line remarked_lines[] = {
      {"lingcod 2", "Lingcod (Ophiodon elongatus) \u2192 Few (2-10)"},
      {"senorita 3", "Se\u00f1orita (Oxyjulis californica) \u2192 Many (11-100)"},
      {"3704 0", "Lingcod (Ophiodon elongatus) \u2192 None (clears the mark)"},
  };
  for (const Line &line : listed_lines) {
    EXPECT_EQ(enter(line.typed), line.status) << line.typed;
    EXPECT_EQ(listed_field().entry->get_text(), "") << line.typed;
    EXPECT_EQ(focus(), listed_field().entry) << line.typed;
  }
  int aside = xkeys::taps();  // keys that are not part of entering the 15
  // Lingcod is marked and then cleared through its number 3704, so it must be missing from the
  // saved file. Señorita goes from 1 to 3, typed without the tilde this time.
  for (const Line &line : remarked_lines) {
    EXPECT_EQ(enter(line.typed), line.status) << line.typed;
    EXPECT_EQ(focus(), listed_field().entry) << line.typed;
  }
  // Until here aside held a counter reading; now it becomes the number of keys pressed in between,
  // and later detours are added to it.
  aside = xkeys::taps() - aside;

  // The list: two species match, the second is chosen with the arrows.
  xkeys::type("sand bass 1");
  EXPECT_EQ(listed_field().status->get_text(), "2 species match: keep typing");
  EXPECT_TRUE(listed_field().popover->get_visible());
  xkeys::tap(GDK_KEY_Down);
  xkeys::tap(GDK_KEY_Down);
  // The 1 typed before the list was used still applies to the species chosen with the arrows.
  EXPECT_EQ(listed_field().status->get_text(),
            "Spotted Sand Bass (Paralabrax maculatofasciatus) \u2192 Single (1)");
  xkeys::tap(GDK_KEY_Return);
  EXPECT_FALSE(listed_field().popover->get_visible());
  // A name finished from the list, the key typed after it.
  xkeys::type("giant kelp");
  xkeys::tap(GDK_KEY_Down);
  xkeys::tap(GDK_KEY_Return);
  // The trailing space keeps the name apart from the abundance typed next. Without it the text
  // would become "Giant Kelpfish2".
  EXPECT_EQ(listed_field().entry->get_text(), "Giant Kelpfish ");
  EXPECT_EQ(enter("2"), "Giant Kelpfish (Heterostichus rostratus) \u2192 Few (2-10)");
  // What cannot be marked says why, and Enter leaves it in the field.
  int mistakes = xkeys::taps();
  EXPECT_EQ(enter("kelp 9"), "8 species match: keep typing");
  EXPECT_EQ(listed_field().entry->get_text(), "kelp 9");
  // Refused text stays in the field, so it is selected and deleted first. Otherwise the next entry
  // would be read as "kelp 94701 7".
  xkeys::tap(GDK_KEY_a, GDK_CONTROL_MASK);
  xkeys::tap(GDK_KEY_BackSpace);
  EXPECT_EQ(enter("4701 7"), "this survey type has no choice 7");
  xkeys::tap(GDK_KEY_a, GDK_CONTROL_MASK);
  xkeys::tap(GDK_KEY_BackSpace);
  aside += xkeys::taps() - mistakes;

  // The mark shows at once in the listed tree.
  const SpeciesTreeColumns &c = window->species_columns;
  bool shown = false;
  // Returning true ends the walk at the species' row. If no row has 4701, shown stays false and
  // the check after the walk fails.
  window->listed_store->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
    if ((*it)[c.species_id] != 4701) return false;
    shown = Glib::ustring((*it)[c.abundance_label]) == "Few (2-10)";
    Gtk::TreeModel::Path family = window->listed_store->get_path(it);
    // Going up turns the path of the species row into that of its family, for example 3:1 into 3.
    family.up();
    EXPECT_TRUE(window->listed_page->species_tree.tree->row_expanded(family));
    return true;
  });
  EXPECT_TRUE(shown);

  // The unlisted page's field offers the species the view does not list.
  next_page();
  ASSERT_EQ(window->current_page(), window->unlisted_page->page_number);
  xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
  ASSERT_EQ(focus(), unlisted_field().entry);
  mistakes = xkeys::taps();
  // Kelp Bass was accepted on the listed page, so this field must not find it.
  EXPECT_EQ(enter("kelp bass 2"), "no species matches");
  xkeys::tap(GDK_KEY_a, GDK_CONTROL_MASK);
  xkeys::tap(GDK_KEY_BackSpace);
  aside += xkeys::taps() - mistakes;
  const Line unlisted_lines[] = {
      {"3604 1", "Black Rockfish (Sebastes melanops) \u2192 Single (1)"},
      {"canary 2", "Canary Rockfish (Sebastes pinniger) \u2192 Few (2-10)"},
      {"china rock s", "China Rockfish (Sebastes nebulosus) \u2192 Single (1)"},
      {"gray sm f", "Gray Smoothhound (Mustelus californicus) \u2192 Few (2-10)"},
      {"QUILLBACK m", "Quillback Rockfish (Sebastes maliger) \u2192 Many (11-100)"},
  };
  for (const Line &line : unlisted_lines) {
    EXPECT_EQ(enter(line.typed), line.status) << line.typed;
    EXPECT_EQ(focus(), unlisted_field().entry) << line.typed;
  }
  EXPECT_TRUE(window->unlisted_page->selected_species_box->get_visible());
  // Leaves the keys for the 15 species, including page moves and list choices, without the two
  // form pages, the repeated marks and the refused entries.
  const int species_keys = xkeys::taps() - start - form_keys - aside;

  // Species number to abundance code. The maps are compared whole, so a cleared 3704 written with
  // code 0 would fail too.
  const std::map<int, int> expected = {{4701, 2}, {5501, 3}, {5602, 3}, {5601, 1}, {5301, 2},
                                       {5302, 1}, {5502, 4}, {5603, 2}, {4703, 1}, {6701, 2},
                                       {3604, 1}, {3609, 2}, {3603, 1}, {302, 2},  {3602, 3}};
  // A map drops a repeated key silently, so a number listed twice above would show up here.
  ASSERT_EQ(expected.size(), 15u);
  ASSERT_EQ(window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  EXPECT_EQ(saved_species(window->survey.file_path), expected);
  EXPECT_FALSE(window->survey_has_changes());

  std::vector<int> listed, unlisted;
  const IdSet &view = app->species_views->view_members[window->survey.active_view_id];
  // Splits the 15 by whether the active view contains them, since the two pages cost different
  // numbers of clicks.
  for (const auto &entry : expected)
    (view.count(entry.first) ? listed : unlisted).push_back(entry.first);
  std::printf(
      "15 species by keyboard: %d key presses (page moves included); the member and "
      "location pages took %d more; the popup path needs %d pointer actions for the same "
      "species\n",
      species_keys, form_keys, popup_pointer_actions(*window, listed, unlisted));
}

}  // namespace

namespace {

TEST_F(QuickEntry, IsNamedForScreenReadersAndMarksNothingWithoutATypeOrOnceUploaded) {
  QuickEntryView &field = listed_field();
  EXPECT_EQ(field.entry->get_accessible()->get_name(), "Quick entry");
  EXPECT_EQ(field.status->get_accessible()->get_name(), "Quick entry status");
  auto *label = dynamic_cast<Gtk::Label *>(field.entry->list_mnemonic_labels().front());
  // The cast gives null when the mnemonic widget is not a Gtk::Label, so this must stop the test
  // before label is used.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->get_text(), "Quick entry:");

  window->go_to_page(window->listed_page->page_number);
  xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
  ASSERT_EQ(focus(), field.entry);
  EXPECT_EQ(enter("4701 2"),
            "Please select a survey location and type on the Survey Info Part 1 tab.");
  EXPECT_TRUE(window->survey.species_abundance.empty());

  choose(location().subregion_box, "California");
  choose(location().survey_subtype_box, "Species Only Survey");
  // The refused "4701 2" is still in the field and would run together with the next text.
  xkeys::tap(GDK_KEY_a, GDK_CONTROL_MASK);
  xkeys::tap(GDK_KEY_BackSpace);
  // Without abundance a bare Enter marks the species present.
  EXPECT_EQ(enter("4701"), "Kelp Bass (Paralabrax clathratus) \u2192 Present");
  EXPECT_EQ(window->survey.species_abundance.at(4701), 1);

  window->set_read_only();
  EXPECT_EQ(enter("5501"), "This survey has been uploaded and can no longer change.");
  // count() looks without inserting, whereas operator[] would create the entry being tested for.
  EXPECT_EQ(window->survey.species_abundance.count(5501), 0u);
}

}  // namespace

namespace {

// One typed text and its outcome. The name becomes part of the test's name, so it must be unique
// and free of spaces.
struct RankCase {
  const char *name;
  const char *typed;
  int marked;  // the species Enter marks, -1 when it marks none
  const char *status;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const RankCase &c, std::ostream *out) { *out << c.name; }

class QuickEntryRanking : public QuickEntry, public testing::WithParamInterface<RankCase> {};

TEST_P(QuickEntryRanking, EnterMarksOnlyTheSpeciesThatRanksClearlyFirst) {
  const RankCase &c = GetParam();
  choose(location().subregion_box, "Florida Keys");
  choose(location().survey_subtype_box, "Fish and Invertebrate Survey");
  window->go_to_page(window->listed_page->page_number);
  flush_events();
  xkeys::tap(GDK_KEY_q, GDK_MOD1_MASK);
  ASSERT_EQ(focus(), listed_field().entry);
  EXPECT_EQ(enter(c.typed), c.status);
  if (c.marked < 0) {
    EXPECT_TRUE(window->survey.species_abundance.empty());
    EXPECT_EQ(listed_field().entry->get_text(), c.typed);
  } else {
    // The size is checked before operator[] below, which would add a zero entry for a missing
    // species.
    EXPECT_EQ(window->survey.species_abundance.size(), 1u);
    EXPECT_NE(window->survey.species_abundance[c.marked], 0);
    EXPECT_EQ(listed_field().entry->get_text(), "");
  }
}

// A trailing letter can be an abundance or the start of another word: in "yellowtail s" the s
// could mean Single or begin Snapper, so Enter marks nothing. In "yellowtail sn s" the name is
// settled by sn and the last s counts as Single. A digit, as in "sergeant 3", leaves no such
// doubt.
INSTANTIATE_TEST_SUITE_P(
    FloridaKeys, QuickEntryRanking,
    testing::Values(
        RankCase{"WordStartBeatsALetterInsideAWord", "french g 2", 4901,
                 "French Grunt (Haemulon flavolineatum) \u2192 Few (2-10)"},
        RankCase{"CommonNameBeatsAGenus", "neon 2", 7101,
                 "Neon Goby (Elacatinus oceanops) \u2192 Few (2-10)"},
        RankCase{"TwoWordStartsStillAsk", "french 2", -1, "2 species match: keep typing"},
        RankCase{"TrailingLetterMayStartAName", "yellowtail s", -1,
                 "s = Single (1) \u2014 or keep typing: Yellowtail Snapper"},
        RankCase{"TrailingLetterOfTheOneMatch", "sergeant m", -1,
                 "m = Many (11-100) \u2014 or keep typing: Sergeant Major"},
        RankCase{"TheRestOfTheNameMakesItClear", "yellowtail sn s", 4709,
                 "Yellowtail Snapper (Ocyurus chrysurus) \u2192 Single (1)"},
        RankCase{"ADigitIsClearAtOnce", "sergeant 3", 5801,
                 "Sergeant Major (Abudefduf saxatilis) \u2192 Many (11-100)"}),
    [](const testing::TestParamInfo<RankCase> &info) { return std::string(info.param.name); });

}  // namespace
