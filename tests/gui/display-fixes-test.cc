// Display, accessibility and survey-type faults, mended and checked in the
// real window over the small species data set: what a keyboard user, a
// screen reader and the dark theme see.
#include <atk/atk.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/base/status.h"
#include "core/data/region-info.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "x-keys.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "core/species/row-colours.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"

// After every glibmm and gtkmm header: Xlib's macros clash with them.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#undef Bool
#undef None

namespace {

// Without the environment variable the path is relative, so the tests must then be started from
// the directory that holds tests/fixtures.
std::string species_data_set_dir() {
  const char *fixtures = g_getenv("MAROLA_FIXTURES");
  return std::string(fixtures ? fixtures : "tests/fixtures") + "/species-data-set/";
}

// Runs each test on the species data set and offers helpers that work on the window's real
// widgets. Helpers that change something handle the pending events before they return, so a test
// can check the result on its next line.
class DisplayFixes : public GuiTest {
 protected:
  std::string data_set_dir() const override { return species_data_set_dir(); }

  // Picks the subregion and then the survey type by its id; a negative type leaves the type as it
  // is.
  void place(const char *subregion, int survey_type) {
    choose(location().subregion_box, subregion);
    if (survey_type >= 0) location().survey_subtype_box->select_id(survey_type);
    flush_events();
  }
  // abun_menu takes only the code, so the species has to be stored as its target first.
  void mark(int species, int code) {
    window->abundance_target_species = species;
    window->abun_menu(code);
    flush_events();
  }
  template <class Page>
  void show(Page *page) {
    window->go_to_page(page->page_number);
    flush_events();
  }
  // Lets a few frames pass, so that layout and drawing have caught up.
  static void let_frames_pass() {
    // Six rounds of at least 20 ms each, about 120 ms in all. The iteration may block, but the
    // pending timeout is sure to wake it. The loop stays until the callback has run, and the
    // callback removes itself, so the address of the local flag is not used after its scope ends.
    for (int i = 0; i < 6; ++i) {
      bool done = false;
      g_timeout_add(
          20,
          [](gpointer flag) {
            *static_cast<bool *>(flag) = true;
            return G_SOURCE_REMOVE;
          },
          &done);
      while (!done) g_main_context_iteration(nullptr, TRUE);
      flush_events();
    }
  }

  // A real key press and release through the X server (XTEST), with the
  // window holding the keyboard focus as a user's window would.
  void press(guint keyval, GdkModifierType modifiers = GdkModifierType(0)) {
    // A failed assertion returns from this helper only, not from the test that called it, so tests
    // check the effect of the key themselves.
    ASSERT_TRUE(xkeys::focus_window(*window));
    xkeys::tap(keyval, modifiers);
    xkeys::settle();
  }

  // A real click of the first mouse button on a row's name, through XTEST.
  void click(Gtk::TreeView *tree, const Gtk::TreeModel::Path &path) {
    Gdk::Rectangle cell;
    // The cell area is relative to the tree's bin window; adding that window's origin gives the
    // screen position that XTEST needs. Column 1 holds the names.
    tree->get_cell_area(path, *tree->get_column(1), cell);
    int x = 0, y = 0;
    tree->get_bin_window()->get_origin(x, y);
    Display *display = GDK_WINDOW_XDISPLAY(window->get_window()->gobj());
    // Into the window from outside, as a hand on the mouse moves.
    XTestFakeMotionEvent(display, -1, 0, 0, CurrentTime);
    // XSync waits until the server has handled the motion, so that its events can be picked up by
    // the flush that follows.
    XSync(display, False);
    flush_events();
    // Eight pixels in from the left and halfway down, which keeps the pointer off the cell's
    // borders.
    XTestFakeMotionEvent(display, -1, x + cell.get_x() + 8,
                         y + cell.get_y() + cell.get_height() / 2, CurrentTime);
    XSync(display, False);
    // About 50 ms for the pointer's arrival to be handled before the button goes down; the longer
    // wait after the click gives its handlers about 100 ms.
    for (int i = 0; i < 10; ++i) {
      flush_events();
      g_usleep(5000);
    }
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    for (int i = 0; i < 20; ++i) {
      flush_events();
      g_usleep(5000);
    }
  }

  std::vector<std::string> titles(Gtk::TreeView *tree) {
    std::vector<std::string> out;
    for (Gtk::TreeViewColumn *c : tree->get_columns()) out.push_back(c->get_title());
    return out;
  }
  static bool has(const std::vector<std::string> &list, const std::string &item) {
    for (const std::string &s : list)
      if (s == item) return true;
    return false;
  }
  // The abundance label that a tree's model shows for a species.
  std::string label_of(const Glib::RefPtr<Gtk::TreeModel> &model, int species) {
    // Stays in place when the species is missing, so a failed comparison says so instead of
    // showing an empty label.
    std::string label = "(no row)";
    const SpeciesTreeColumns &c = window->species_columns;
    model->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
      // Returning false goes on to the next row; true ends the walk at the first match.
      if ((*it)[c.species_id] != species) return false;
      label = Glib::ustring((*it)[c.abundance_label]).raw();
      return true;
    });
    return label;
  }
  // The path is empty when the tree's model has no row for the species.
  Gtk::TreeModel::Path path_of(Gtk::TreeView *tree, int species) {
    Gtk::TreeModel::Path found;
    const SpeciesTreeColumns &c = window->species_columns;
    tree->get_model()->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
      if ((*it)[c.species_id] != species) return false;
      found = tree->get_model()->get_path(it);
      return true;
    });
    return found;
  }
};

// Reaching the confirmation page by its tab from another page puts the focus
// on a summary tree, whose cursor the toolkit then moves onto the first row.
TEST_F(DisplayFixes, ConfirmationKeepsMarkedFamiliesOpenWhenReachedByTab) {
  place("Galapagos", 20);
  mark(5, 2);  // listed, under the wrasses
  mark(9, 1);  // unlisted, under the surgeonfishes
  show(window->unlisted_page);
  window->unlisted_page->species_search->grab_focus();
  flush_events();
  // Ctrl+Alt: the page's scroller takes Ctrl+Page Down for itself.
  press(GDK_KEY_Page_Down, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK));
  // Proves that the key press reached the page; without it the later checks could run on the wrong
  // one.
  ASSERT_EQ(window->notebook->get_current_page(), window->confirm_page->page_number);
  ConfirmPanel &page = *window->confirm_page;
  Gtk::TreeView *listed = page.conf_listed_tree.tree;
  Gtk::TreeView *unlisted = page.conf_unlisted_tree.tree;
  // Tab on into the summary, as a keyboard user reads the page.
  for (int i = 0; i < 12 && !listed->has_focus(); ++i) press(GDK_KEY_Tab);
  // The loop above gives up after 12 presses, so this tells a found tree from an exhausted loop.
  ASSERT_TRUE(listed->has_focus());
  press(GDK_KEY_Tab);
  ASSERT_TRUE(unlisted->has_focus());
  for (Gtk::TreeView *tree : {listed, unlisted}) {
    // With no families the loop below would check nothing and pass.
    ASSERT_FALSE(tree->get_model()->children().empty());
    for (const auto &family : tree->get_model()->children())
      EXPECT_TRUE(tree->row_expanded(tree->get_model()->get_path(family)))
          << "a family with a marked species is folded";
  }
  // A cursor the user moves still folds a family.
  listed->set_cursor(Gtk::TreeModel::Path("0"));
  // The cursor's handlers run before the row is checked.
  flush_events();
  EXPECT_FALSE(listed->row_expanded(Gtk::TreeModel::Path("0")));
}

// A click folds a family, also the click that gives the tree the focus.
TEST_F(DisplayFixes, ConfirmationFamilyFoldsOnTheClickThatFocusesTheTree) {
  place("Galapagos", 20);
  mark(5, 2);
  show(window->confirm_page);
  Gtk::TreeView *listed = window->confirm_page->conf_listed_tree.tree;
  // Both starting conditions matter: the click must be the one that brings the focus, and the
  // family must be open for folding to show.
  ASSERT_FALSE(listed->has_focus());
  ASSERT_TRUE(listed->row_expanded(Gtk::TreeModel::Path("0")));
  // A freshly shown window may miss a click until the X server has mapped
  // it; a click that arrived gives the tree the focus.
  for (int attempt = 0; attempt < 40 && !listed->is_focus(); ++attempt) {
    click(listed, Gtk::TreeModel::Path("0"));
    // The loop ends as soon as the focus arrives, since one more click could unfold the family
    // again and hide the result. A missed click is followed by 50 ms of rest, for at most 40
    // attempts.
    if (!listed->is_focus()) g_usleep(50000);
  }
  ASSERT_TRUE(listed->is_focus());
  EXPECT_FALSE(listed->row_expanded(Gtk::TreeModel::Path("0")));
}

// Invertebrates of type 2 are marked from the presence list; their rows show
// the choice made, as the file stores it.
TEST_F(DisplayFixes, PresenceChoiceShowsItsOwnLabel) {
  place("Galapagos", 20);
  // Species 21 and species 2 get the same code 1, yet the first must read "Present" and the second
  // "Single (1)": the label depends on the species as well as on the code.
  mark(21, 1);
  mark(2, 1);
  EXPECT_EQ(label_of(window->listed_store, 21), "Present");
  EXPECT_EQ(label_of(window->unlisted_store, 21), "Present");
  EXPECT_EQ(label_of(window->listed_store, 2), "Single (1)");
  // The confirmation tree is read after its page has been shown, as a user would come to it.
  show(window->confirm_page);
  EXPECT_EQ(label_of(window->confirm_page->conf_listed_tree.tree->get_model(), 21), "Present");
  // Rebuilt rows (a new survey type) keep the presence label.
  location().survey_subtype_box->select_id(23);
  flush_events();
  EXPECT_EQ(label_of(window->listed_store, 21), "Present");
  std::string error;
  ASSERT_EQ(window->build_survey_xml(error, false), STATUS_OK) << error;
  // The document pads the species id to four digits, so 21 is looked for as "0021".
  EXPECT_NE(window->survey.document_text.find("id=\"0021\" abun=\"1\" resp=\"991\""),
            std::string::npos)
      << window->survey.document_text;
}

TEST_F(DisplayFixes, NewLocationClearsTheOldZoneEverywhere) {
  place("Galapagos", 20);
  location().zonecode_entry->set_text("50010001");
  flush_events();
  // The zone's name must have appeared in both places first, or its absence after the move would
  // prove nothing.
  ASSERT_NE(location().zone_name_label->get_text().find("Punta Vicente Roca"), std::string::npos);
  ASSERT_NE(window->get_title().find("Punta Vicente Roca"), std::string::npos);
  // Moving to another subregion is the step under test; the entry, both labels, the stored name
  // and the title must all lose the old zone.
  place("Uno", 30);
  EXPECT_EQ(location().zonecode_entry->get_text(), "");
  EXPECT_EQ(location().zone_name_label->get_text(), "");
  EXPECT_EQ(location().zone_name_status_label->get_text(), "");
  EXPECT_EQ(location().zone_name, "");
  EXPECT_EQ(window->get_title().find("Punta"), std::string::npos) << window->get_title();
  show(window->confirm_page);
  EXPECT_EQ(window->confirm_page->conf_zone_name->get_text(), "");
  // An emptied zone code is reported as missing, not as blank text.
  EXPECT_EQ(window->confirm_page->zone_code.value->get_text(), "Required");
}

// A type that does not record invertebrates (or fish) would hide their marks
// but still send them.
TEST_F(DisplayFixes, SurveyTypeChangeAsksBeforeHidingMarkedSpecies) {
  // Species 5 is a fish, 20 and 21 are not, and type 21 records fish only. Agreeing therefore
  // drops two of the three marks, while cancelling or closing the dialog keeps all three and goes
  // back to type 20.
  const struct {
    const char *answer;
    int type_after;
    std::vector<int> marks_after;
  } cases[] = {
      {"gtk-yes", 21, {5}},
      {"gtk-cancel", 20, {5, 20, 21}},
      {DialogAnswerer::CLOSE, 20, {5, 20, 21}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case starts in a new window, because the type and marks left by the last answer would
    // change the count in the question.
    window = make_window();
    place("Galapagos", 20);
    mark(5, 2);
    mark(20, 1);
    mark(21, 1);
    DialogAnswerer dialogs;
    // The answer is prepared before the change that raises the question.
    dialogs.answer(c.answer);
    location().survey_subtype_box->select_id(21);
    flush_events();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Clear selected species?");
    // rfind with position 0 matches at the very start or not at all, so this tests how the text
    // begins and leaves its remainder open.
    EXPECT_EQ(dialogs.last().text.rfind(
                  "2 species you have selected will be lost if you change the survey type!", 0),
              0u)
        << dialogs.last().text;
    EXPECT_EQ(location().survey_subtype_box->active_id(), c.type_after);
    ASSERT_NE(window->survey.survey_type, nullptr);
    EXPECT_EQ(window->survey.survey_type->id, c.type_after);
    // Species with code 0 are left out as unmarked. The vectors are compared in order, so the ids
    // must come out ascending.
    std::vector<int> marks;
    for (const auto &[id, code] : window->survey.species_abundance)
      if (code) marks.push_back(id);
    EXPECT_EQ(marks, c.marks_after);
    show(window->confirm_page);
    // The page's total must agree with the marks that are left, so it cannot count a species that
    // was dropped.
    EXPECT_EQ(window->confirm_page->total_species.value->get_text(),
              std::to_string(c.marks_after.size()));
  }
  // Nothing hidden, nothing asked: fish only, to a fish-only type.
  window = make_window();
  place("Galapagos", 20);
  mark(5, 2);
  // No answer is prepared, as no dialog is expected; it is here to record one if it appears.
  DialogAnswerer none;
  location().survey_subtype_box->select_id(21);
  flush_events();
  EXPECT_TRUE(none.seen().empty());
  // The mark must survive with its code, not merely avoid the question.
  EXPECT_EQ(window->survey.species_abundance.at(5), 2);
}

TEST_F(DisplayFixes, SpanishColumnFollowsTheSwitchesVisibility) {
  place("Galapagos", 20);
  ListedPanel &listed = *window->listed_page;
  listed.spanish_enable->set_active(true);
  flush_events();
  // The column has to be present first, so that its later absence comes from the change of
  // location.
  ASSERT_TRUE(has(titles(listed.species_tree.tree), "Spanish Name"));
  place("Uno", 30);
  // Uno hides the switch, and a hidden switch must also be off, or the column would stay with no
  // means to remove it.
  EXPECT_FALSE(listed.spanish_enable->get_visible());
  EXPECT_FALSE(listed.spanish_enable->get_active());
  for (Gtk::TreeView *tree :
       {listed.species_tree.tree, window->unlisted_page->selected_species_tree.tree,
        window->unlisted_page->found_species_tree.tree})
    EXPECT_FALSE(has(titles(tree), "Spanish Name")) << tree->get_name();
  show(window->confirm_page);
  EXPECT_FALSE(has(titles(window->confirm_page->conf_listed_tree.tree), "Spanish Name"));
  // Coming back shows the switch again but does not restore the earlier choice: it starts off,
  // without the column.
  place("Galapagos", 20);
  EXPECT_TRUE(listed.spanish_enable->get_visible());
  EXPECT_FALSE(has(titles(listed.species_tree.tree), "Spanish Name"));
}

// The confirmation page checks the member id as the file will hold it.
TEST_F(DisplayFixes, MemberIdIsCheckedAsTheDocumentStoresIt) {
  // Spaces at the ends are dropped but a tab is kept, so "\t" counts as an id while three spaces
  // count as none and show "Required". The shown and the stored text must follow the same rule.
  const struct {
    const char *typed, *shown, *stored;
  } cases[] = {
      {"\t", "\t", "<member_id>\t</member_id>"},
      {"4242\t", "4242\t", "<member_id>4242\t</member_id>"},
      {"  4242  ", "4242", "<member_id>4242</member_id>"},
      {"   ", "Required", "<member_id></member_id>"},
  };
  place("Galapagos", 20);
  member().last_name_entry->set_text("Diver");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    member().member_id_entry->set_text(c.typed);
    // Going to another page first makes each visit to the confirmation page a real page change;
    // from the second case on it would otherwise be the current page already.
    show(window->start_page);
    show(window->confirm_page);
    EXPECT_EQ(window->confirm_page->member_id.value->get_text(), c.shown);
    std::string error;
    // The document is built for each case, so the stored text is checked against the same entry as
    // the shown one.
    ASSERT_EQ(window->build_survey_xml(error, false), STATUS_OK) << error;
    EXPECT_NE(window->survey.document_text.find(c.stored), std::string::npos)
        << window->survey.document_text;
  }
}

// A widget without a name gives a null pointer, returned here as an empty string so that the
// comparison can fail normally.
std::string accessible_name(Gtk::Widget *widget) {
  const char *name = atk_object_get_name(gtk_widget_get_accessible(widget->gobj()));
  return name ? name : "";
}

// Reads the first target of the labelled-by relation, or null when there is none. The relation set
// is a new reference and is released here; the target is returned without one, so it is good for
// as long as its label exists.
AtkObject *labelled_by(Gtk::Widget *widget) {
  AtkRelationSet *set = atk_object_ref_relation_set(gtk_widget_get_accessible(widget->gobj()));
  AtkRelation *relation = atk_relation_set_get_relation_by_type(set, ATK_RELATION_LABELLED_BY);
  AtkObject *target = nullptr;
  if (relation) {
    GPtrArray *targets = atk_relation_get_target(relation);
    if (targets && targets->len) target = ATK_OBJECT(g_ptr_array_index(targets, 0));
  }
  g_object_unref(set);
  return target;
}

TEST_F(DisplayFixes, FieldsHaveNamesForScreenReaders) {
  // Keyed by widget, so each accessible name is compared with the text for that very widget.
  const std::map<Gtk::Widget *, std::string> expected = {
      {location().mday_box, "Survey date: day"},
      {location().year_box, "Survey date: year"},
      {location().month_box, "Survey date: month"},
      {location().geog_tree_view, "Geographic zones"},
      {window->start_page->survey_tree_view, "Saved surveys"},
      {window->listed_page->species_tree.tree, "Listed species"},
      {window->unlisted_page->selected_species_tree.tree, "Unlisted species selected"},
      {window->unlisted_page->found_species_tree.tree, "Species found"},
      {window->confirm_page->conf_listed_tree.tree, "Listed species marked"},
      {window->confirm_page->conf_unlisted_tree.tree, "Unlisted species marked"},
  };
  for (const auto &[widget, name] : expected) EXPECT_EQ(accessible_name(widget), name);
  // Compares the accessible objects themselves, so another label with the same text would not
  // pass.
  EXPECT_EQ(
      labelled_by(window->confirm_page->conf_listed_tree.tree),
      gtk_widget_get_accessible(GTK_WIDGET(window->confirm_page->conf_listed_species->gobj())));
  // Every other drop-down is named after its caption.
  for (DropDownBox *box :
       {location().subregion_box, location().survey_subtype_box, location().dive_start_box}) {
    const std::vector<Gtk::Widget *> captions = box->list_mnemonic_labels();
    ASSERT_FALSE(captions.empty());
    // A caption's closing colon and blanks are layout, not part of the name, so "Day: " would be
    // compared as "Day".
    std::string caption = static_cast<Gtk::Label *>(captions[0])->get_text();
    while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
    // Without this a caption made up of colons would shrink to nothing and match a box that has no
    // name.
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(accessible_name(box), caption);
  }

  // A cleared choice is not announced any more.
  for (DropDownBox *box : {location().mday_box, location().year_box}) {
    // A row is chosen first so that there is a name to forget; -1 then clears the choice.
    box->set_active(2);
    flush_events();
    const std::string chosen = box->active_label();
    box->set_active(-1);
    flush_events();
    AtkObject *accessible = gtk_widget_get_accessible(GTK_WIDGET(box->gobj()));
    EXPECT_EQ(std::string(atk_object_get_name(accessible)).find(chosen), std::string::npos);
    // The selection is checked besides the name, because a screen reader can ask for either.
    EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(accessible)), 0);
  }
}

// What a tree shows, read back from its pixels.
class Picture {
 public:
  // Draws the widget into memory, not from the screen, so other windows cannot cover it. Positions
  // are relative to the widget's own corner, and later changes to the widget do not show. The
  // flush completes the drawing before the bytes are read.
  explicit Picture(Gtk::Widget *widget) {
    const Gtk::Allocation size = widget->get_allocation();
    surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, size.get_width(), size.get_height());
    gtk_widget_draw(widget->gobj(), Cairo::Context::create(surface)->cobj());
    surface->flush();
  }
  // A pixel is a 32-bit number in the machine's byte order, so on a little-endian machine blue
  // comes first and red third. The position must lie inside the picture.
  Rgb at(int x, int y) const {
    const unsigned char *p = surface->get_data() + y * surface->get_stride() + 4 * x;
    return {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0};
  }
  // The top byte of an RGB24 pixel is undefined, so it is masked off; otherwise equal colours
  // could compare as different.
  guint32 raw(int x, int y) const {
    return *reinterpret_cast<const guint32 *>(surface->get_data() + y * surface->get_stride() +
                                              4 * x) &
           0xffffff;
  }
  // The contrast of a text against what is right behind it: the shading
  // when the text is shaded, otherwise the colour most of its box has; the
  // text is the glyph pixel that stands out most from that.
  double text_contrast(const Gdk::Rectangle &area, const Rgb *shading = nullptr,
                       Rgb *behind = nullptr) const {
    // The area is clipped to the picture, since a cell may reach past the visible part of its
    // tree.
    const int x0 = std::max(area.get_x(), 0), y0 = std::max(area.get_y(), 0);
    const int x1 = std::min(area.get_x() + area.get_width(), surface->get_width());
    const int y1 = std::min(area.get_y() + area.get_height(), surface->get_height());
    const guint32 around = shading ? packed(*shading) : most_common(x0, y0, x1, y1);
    // The box of the text: where the shading is, or what differs from the ground.
    int bx0 = x1, by0 = y1, bx1 = x0, by1 = y0;
    // The box starts inside out, so the first matching pixel sets all four sides. The one
    // condition serves both cases: with a shading it picks the pixels that equal it, without one
    // the pixels that differ from the ground.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((raw(x, y) == around) == (shading != nullptr)) {
          bx0 = std::min(bx0, x), by0 = std::min(by0, y);
          bx1 = std::max(bx1, x + 1), by1 = std::max(by1, y + 1);
        }
    // Nothing found gives 0, below the 1 that two equal colours have, so a missing text or shading
    // fails a minimum instead of passing it.
    if (bx0 >= bx1) return 0;
    // Counted again inside the smaller box, because a text may lie on a patch of its own whose
    // colour is not the commonest of the whole area.
    const guint32 back = shading ? around : most_common(bx0, by0, bx1, by1);
    const Rgb back_colour{((back >> 16) & 255) / 255.0, ((back >> 8) & 255) / 255.0,
                          (back & 255) / 255.0};
    // Smoothed edges of the glyphs mix both colours and have less contrast, so the largest value
    // stands for the text's real colour.
    double best = 1;
    for (int y = by0; y < by1; ++y)
      for (int x = bx0; x < bx1; ++x) best = std::max(best, contrast_ratio(at(x, y), back_colour));
    if (behind) *behind = back_colour;
    return best;
  }
  // Whether the shading colour covers a fair part of the area.
  bool shows(const Gdk::Rectangle &area, const Rgb &shading) const {
    int n = 0;
    for (int y = std::max(area.get_y(), 0);
         y < std::min(area.get_y() + area.get_height(), surface->get_height()); ++y)
      for (int x = std::max(area.get_x(), 0);
           x < std::min(area.get_x() + area.get_width(), surface->get_width()); ++x)
        n += raw(x, y) == packed(shading);
    // More than a tenth must match exactly: a cell of 200 by 20 pixels has 4000, so over 400 are
    // needed. That leaves room for glyphs and for a shading shorter than its cell, but not for a
    // few stray pixels.
    return n > area.get_width() * area.get_height() / 10;
  }

 private:
  // Gives the same layout as raw(), so the two can be compared directly. Rounding matters: 0.6 has
  // to give 153, and cutting off the fraction could give 152.
  static guint32 packed(const Rgb &c) {
    auto byte = [](double v) { return static_cast<guint32>(std::lround(v * 255)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
  }
  guint32 most_common(int x0, int y0, int x1, int y1) const {
    // The map runs in ascending order and only a larger count replaces the best, so on a tie the
    // lower colour value wins. An empty area gives 0, which is black.
    std::map<guint32, int> counts;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ++counts[raw(x, y)];
    guint32 best = 0;
    int most = -1;
    for (const auto &[colour, n] : counts)
      if (n > most) best = colour, most = n;
    return best;
  }
  Cairo::RefPtr<Cairo::ImageSurface> surface;
};

// Runs its tests once for each parameter value: true asks for the dark variant of the theme, false
// for the light one.
class ThemeContrast : public DisplayFixes, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    auto settings = Gtk::Settings::get_default();
    // The theme is set before the base fixture starts, so what that builds is styled with it from
    // the beginning.
    settings->property_gtk_theme_name() = "Adwaita";
    settings->property_gtk_application_prefer_dark_theme() = GetParam();
    DisplayFixes::SetUp();
  }
  void TearDown() override {
    DisplayFixes::TearDown();
    // The settings belong to the whole process, so the dark preference is taken back for the tests
    // that follow.
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
    flush_events();
  }
};

TEST_P(ThemeContrast, FamilyAndShadedRowsStayReadable) {
  place("Galapagos", 20);
  show(window->listed_page);
  Gtk::TreeView *tree = window->listed_page->species_tree.tree;
  // Rows inside a folded family have no area to measure, so all are opened before the picture is
  // taken.
  tree->expand_all();
  let_frames_pass();
  const Picture picture(tree);
  const Rgb shade1 = parse_hex_colour(SHADING_COLOURS[0]),
            shade2 = parse_hex_colour(SHADING_COLOURS[1]);
  // The shading belongs to the name column, so column 0 of the same rows is measured against its
  // plain ground. The family row and the unshaded species cover the cases without shading.
  const struct {
    const char *what;
    Gtk::TreeModel::Path path;
    const Rgb *shading;  // of the name column
  } rows[] = {
      {"family row", Gtk::TreeModel::Path("0"), nullptr},
      {"species with rare_indicator 1", path_of(tree, 3), &shade1},
      {"species with rare_indicator 2", path_of(tree, 5), &shade2},
      {"plain species", path_of(tree, 2), nullptr},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    for (int column : {0, 1}) {
      Gdk::Rectangle cell;
      tree->get_cell_area(row.path, *tree->get_column(column), cell);
      int x = 0, y = 0;
      // Cell areas are relative to the bin window, which starts below the column headings, while
      // the picture starts at the widget's corner.
      tree->convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x, y);
      const Gdk::Rectangle area(x, y, cell.get_width(), cell.get_height());
      const Rgb *shading = column == 1 ? row.shading : nullptr;
      if (shading) {
        // Checked first, so that a shading that was not drawn is reported as such and not as poor
        // contrast.
        ASSERT_TRUE(picture.shows(area, *shading)) << "no shading";
      }
      Rgb behind;
      const double contrast = picture.text_contrast(area, shading, &behind);
      EXPECT_GE(contrast, MIN_CONTRAST) << "column " << column << " behind " << hex_colour(behind);
    }
  }
  // The theme really is the one asked for.
  Gdk::Rectangle cell;
  // Looks at a pixel near the upper right corner of an unshaded name cell, away from its text. It
  // must be dark exactly when the dark variant was asked for, or both runs might have measured the
  // same theme.
  tree->get_cell_area(path_of(tree, 2), *tree->get_column(1), cell);
  int x = 0, y = 0;
  tree->convert_bin_window_to_widget_coords(cell.get_x() + cell.get_width() - 2, cell.get_y() + 1,
                                            x, y);
  EXPECT_EQ(relative_luminance(picture.at(x, y)) < 0.2, GetParam()) << hex_colour(picture.at(x, y));
}

TEST_P(ThemeContrast, LegendShadingsStayReadable) {
  place("Galapagos", 20);
  show(window->listed_page);
  Gtk::Label *legend = window->listed_page->listed_instructions;
  // Makes sure that the legend has its shading markup before any pixels are judged.
  ASSERT_NE(legend->get_label().find("background=\"#9cf\""), std::string::npos);
  let_frames_pass();
  const Picture picture(legend);
  Glib::RefPtr<Pango::Layout> layout = legend->get_layout();
  int ox = 0, oy = 0;
  legend->get_layout_offsets(ox, oy);
  const Gtk::Allocation where = legend->get_allocation();
  const struct {
    const char *text;
    Rgb shading;
  } shaded_texts[] = {{"NOT-GC: NOT found", parse_hex_colour(SHADING_COLOURS[0])},
                      {"ISL: Limited", parse_hex_colour(SHADING_COLOURS[1])}};
  for (const auto &[shaded, shading] : shaded_texts) {
    SCOPED_TRACE(shaded);
    const int index = static_cast<int>(layout->get_text().find(shaded));
    // A text missing from the legend gives a negative index here, and the test stops before a
    // position is asked for.
    ASSERT_GE(index, 0);
    // Starts two places into the text, so that the sample begins within the shading and not at its
    // edge.
    const Pango::Rectangle r = layout->index_to_pos(index + 2);
    // The layout's offsets include the label's place in its window, so that is subtracted to reach
    // the picture's coordinates; Pango's units are turned into pixels. The sample is three line
    // heights wide: a line of 16 pixels gives a box of 48 by 16.
    const Gdk::Rectangle box(ox - where.get_x() + PANGO_PIXELS(r.get_x()) - 2,
                             oy - where.get_y() + PANGO_PIXELS(r.get_y()),
                             PANGO_PIXELS(r.get_height()) * 3, PANGO_PIXELS(r.get_height()));
    ASSERT_TRUE(picture.shows(box, shading)) << "no shading";
    Rgb behind;
    EXPECT_GE(picture.text_contrast(box, &shading, &behind), MIN_CONTRAST) << hex_colour(behind);
  }
}

// The family row under the cursor, chosen by keys, is drawn on the
// selection: its text takes the selection's own colour, so it reads at least
// as well as any selected row of the theme.
TEST_P(ThemeContrast, SelectedFamilyRowStaysReadable) {
  place("Galapagos", 20);
  show(window->listed_page);
  Gtk::TreeView *tree = window->listed_page->species_tree.tree;
  tree->expand_all();
  tree->grab_focus();
  let_frames_pass();
  // Returns the contrast of a selected row in one column. It uses EXPECT because an assertion
  // cannot leave a function that returns a value. A new picture is drawn on each call, since the
  // selection has moved in between.
  auto selected_contrast = [&](const Gtk::TreeModel::Path &path, int column) {
    EXPECT_TRUE(tree->get_selection()->is_selected(path));
    let_frames_pass();
    const Picture picture(tree);
    Gdk::Rectangle cell;
    // The background area is the whole part of the row that the selection paints, not just the
    // cell's content.
    tree->get_background_area(path, *tree->get_column(column), cell);
    int x = 0, y = 0;
    tree->convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x, y);
    Rgb behind;
    const double contrast = picture.text_contrast(
        Gdk::Rectangle(x, y, cell.get_width(), cell.get_height()), nullptr, &behind);
    std::printf("selected row %s column %d: %.2f:1 on %s\n", path.to_string().c_str(), column,
                contrast, hex_colour(behind).c_str());
    return contrast;
  };
  // Starts on the second species, so that both rows measured are reached with the Up key: first
  // species 0:0, then family row 0.
  tree->set_cursor(Gtk::TreeModel::Path("0:1"));
  press(GDK_KEY_Up);
  const double theme = selected_contrast(Gtk::TreeModel::Path("0:0"), 1);
  press(GDK_KEY_Up);  // onto the family row
  for (int column : {0, 1}) {
    // A theme may not reach MIN_CONTRAST on its own selected rows. If its species row had 3.2:1
    // and the minimum were higher, the family row would need 3.15:1; the 0.05 allows for small
    // differences in drawing.
    EXPECT_GE(selected_contrast(Gtk::TreeModel::Path("0"), column),
              std::min(MIN_CONTRAST, theme - 0.05))
        << "column " << column;
  }
}

TEST_P(ThemeContrast, ConfirmationMarksStayReadable) {
  place("Galapagos", 20);
  show(window->confirm_page);
  let_frames_pass();
  ConfirmPanel &page = *window->confirm_page;
  // The member id is still empty here, so its caption must carry the red mark; otherwise ordinary
  // text would be measured.
  ASSERT_NE(page.member_id.caption->get_label().find("fgcolor=\"red\""), std::string::npos);
  // The whole window is drawn, because a label paints no ground of its own and its contrast
  // depends on what lies behind it.
  const Picture picture(window.get());
  for (Gtk::Label *label : {page.member_id.caption, page.member_id.value, page.confirm_instructions}) {
    SCOPED_TRACE(label->get_text());
    int x = 0, y = 0;
    // Moves the label's corner into the window's coordinates, which are those of the picture.
    label->translate_coordinates(*window, 0, 0, x, y);
    const Gtk::Allocation size = label->get_allocation();
    Rgb behind;
    const double contrast = picture.text_contrast(
        Gdk::Rectangle(x, y, size.get_width(), size.get_height()), nullptr, &behind);
    EXPECT_GE(contrast, MIN_CONTRAST) << "behind " << hex_colour(behind);
    std::printf("marked \"%s\": %.2f:1 on %s\n", label->get_text().c_str(), contrast,
                hex_colour(behind).c_str());
  }
}

// Runs each test of the suite twice, with the variant in its name: false gives "Adwaita" and true
// gives "AdwaitaDark".
INSTANTIATE_TEST_SUITE_P(LightAndDark, ThemeContrast, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? "AdwaitaDark" : "Adwaita";
                         });

// Range shading is also told in words, in the region's own terms.
TEST_F(DisplayFixes, ShadedNamesCarryTheirRangeWord) {
  place("Galapagos", 20);
  const SpeciesTreeColumns &c = window->species_columns;
  std::map<int, std::string> shown;
  window->listed_store->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
    // The stored markup is passed through the row theme first, so the text checked is the one that
    // the user sees.
    shown[(*it)[c.species_id]] =
        window->row_theme.shown(Glib::ustring((*it)[c.common_name_markup])).raw();
    // False keeps the walk going, as all rows are to be collected.
    return false;
  });
  EXPECT_NE(shown[3].find("NOT-GC"), std::string::npos) << shown[3];
  EXPECT_NE(shown[5].find("ISL"), std::string::npos) << shown[5];
  // An unshaded species must show its bare name, so the comparison is for the whole text and any
  // added word would fail it.
  EXPECT_EQ(shown[2], "Yellowfin surgeonfish");
  // Another region has its own terms: here species 2, plain in Galapagos, carries the word "rare"
  // and is looked for in the unlisted store.
  place("Uno", 30);
  bool rare_found = false;
  window->unlisted_store->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
    if ((*it)[c.species_id] != 2) return false;
    const std::string text =
        window->row_theme.shown(Glib::ustring((*it)[c.common_name_markup])).raw();
    EXPECT_NE(text.find(">rare<"), std::string::npos) << text;
    // Records that the row was met; without it a missing species would skip the check above and
    // the test would pass.
    rare_found = true;
    return true;
  });
  EXPECT_TRUE(rare_found);
}

}  // namespace
