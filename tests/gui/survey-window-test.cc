// The survey window as a fresh window shows it: pages, buttons, title,
// menus, help dialogs, and the frozen state of an uploaded survey.
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"

namespace {

// The helpers turn widget state into vectors of strings, so a test can compare a whole row of
// labels, order included, in one expectation.
class SurveyWindowTest : public GuiTest {
protected:
  std::vector<std::string> tab_titles() {
    std::vector<std::string> titles;
    // Walks the pages by number, so an index in the result is the same number that
    // get_current_page() reports for that tab.
    for (int i = 0; i < window->notebook->get_n_pages(); i++)
      titles.push_back(window->notebook->get_tab_label_text(*window->notebook->get_nth_page(i)));
    return titles;
  }

  // Labels of the menu bar's visible top-level menus.
  std::vector<std::string> visible_menus() {
    std::vector<std::string> labels;
    auto *bar = dynamic_cast<Gtk::MenuBar *>(window->menubar);
    // Hidden menus stay in the bar but are skipped here. Labels come back raw, with the underscore
    // that marks the mnemonic, so File reads as "_File".
    for (Gtk::Widget *child : bar->get_children())
      if (child->get_visible())
        labels.push_back(static_cast<Gtk::MenuItem *>(child)->get_label());
    return labels;
  }

  // The action's handlers run inside activate(), dialogs included, so a test that expects a dialog
  // queues its answers before calling this. The flush then lets pending events settle before the
  // checks.
  void activate(const char *action) {
    window->actions.at(action)->activate();
    flush_events();
  }
};

TEST_F(SurveyWindowTest, FreshWindowShowsTheStartPageWithOnlyNextSensitive) {
  EXPECT_EQ(tab_titles(),
            (std::vector<std::string>{"Start/Open Survey", "Member Info", "Survey Info Part 1",
                                      "Survey Info Part 2", "Listed Species", "Unlisted Species",
                                      "Confirmation"}));
  EXPECT_EQ(window->notebook->get_current_page(), 0);
  // A page's own page_number has to agree with its tab position: seven tabs, numbered 0 to 6.
  EXPECT_EQ(window->start_page->page_number, 0);
  EXPECT_EQ(window->confirm_page->page_number, 6);
  for (Gtk::Button *button :
       {window->save_button, window->ready_button, window->upload_button, window->back_button})
    EXPECT_FALSE(button->get_sensitive()) << button->get_label();
  EXPECT_TRUE(window->next_button->get_sensitive());
  int width = 0, height = 0;
  window->get_size(width, height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(window->get_title(), window->base_title);
  // Without this check the title comparison above would also hold for two blank strings.
  EXPECT_FALSE(window->base_title.empty());
  EXPECT_EQ(window->abundance_target_species, -1);
  EXPECT_EQ(window->current_abundance_menu, nullptr);
}

// The scroller of each tab and, inside it, the page itself.
Gtk::Widget *page_in_tab(Gtk::Notebook *notebook, int number) {
  // A null result covers both a tab without a scroller and a scroller that is still empty; the
  // wait loop in the next test relies on the latter.
  auto *scroller = dynamic_cast<Gtk::ScrolledWindow *>(notebook->get_nth_page(number));
  if (!scroller || !scroller->get_child()) return nullptr;
  // GTK puts a child that cannot scroll by itself into a viewport of its own making, so the page
  // may sit one level deeper than the scroller's child.
  auto *viewport = dynamic_cast<Gtk::Viewport *>(scroller->get_child());
  return viewport ? viewport->get_child() : scroller->get_child();
}

// Pages other than the first join their tabs later, but every tab shows its
// page when shown, and all hold them once the window has been on screen.
TEST_F(SurveyWindowTest, EveryTabHoldsItsPageWhenShownAndOnceTheWindowIsOnScreen) {
  // Listed in tab order, because the index is used as the tab number below.
  const std::vector<Gtk::Widget *> pages = {
      window->start_page,   window->member_page,   window->location_page,
      window->conditions_page, window->listed_page, window->unlisted_page,
      window->confirm_page};
  EXPECT_EQ(page_in_tab(window->notebook, 0), pages[0]);
  window->go_to_page(4);
  // No event loop turn is made here between the switch and this check, so a page that joined its
  // tab only from a later callback would fail it.
  EXPECT_EQ(page_in_tab(window->notebook, 4), pages[4]);
  window->show();
  // Waits for the last tab to fill, for at most 200 turns with a millisecond's pause each. The
  // iteration does not block when nothing is pending, so the loop ends even if the page never
  // comes, and the checks below then name the tabs that are empty.
  for (int i = 0; i < 200 && !page_in_tab(window->notebook, 6); ++i) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  for (int number = 0; number < 7; ++number)
    EXPECT_EQ(page_in_tab(window->notebook, number), pages[number]) << "tab " << number;
}

TEST_F(SurveyWindowTest, UntouchedWindowHasItsDocumentAsBothBaselines) {
  // Looking for real content first keeps the two equalities below from passing on three empty
  // texts.
  EXPECT_NE(window->survey.saved_text.find("<member_id"), std::string::npos);
  EXPECT_EQ(window->survey.saved_text, window->survey.saved_text_no_member);
  EXPECT_EQ(window->survey.saved_text, window->survey.document_text);
}

TEST_F(SurveyWindowTest, BackAndNextFollowThePage) {
  window->next_button->clicked();
  flush_events();
  EXPECT_EQ(window->notebook->get_current_page(), 1);
  EXPECT_TRUE(window->back_button->get_sensitive());
  EXPECT_TRUE(window->next_button->get_sensitive());

  // This goes straight to the notebook, past the window's buttons, so their sensitivity has to
  // follow the page switch itself. Page 6 is the last, which leaves Next with nowhere to go.
  window->notebook->set_current_page(6); // as a click on the tab does
  flush_events();
  EXPECT_TRUE(window->back_button->get_sensitive());
  EXPECT_FALSE(window->next_button->get_sensitive());

  window->back_button->clicked();
  flush_events();
  EXPECT_EQ(window->notebook->get_current_page(), 5);
  EXPECT_TRUE(window->next_button->get_sensitive());

  window->notebook->set_current_page(0);
  flush_events();
  EXPECT_FALSE(window->back_button->get_sensitive());
  EXPECT_TRUE(window->next_button->get_sensitive());
}

TEST_F(SurveyWindowTest, ShowingTheConfirmationPageValidatesFirst) {
  // Only the number is filled in, so the confirmation page has to show a real value beside a
  // "Required" and the survey as a whole stays invalid.
  member().member_id_entry->set_text("10482");
  window->notebook->set_current_page(window->confirm_page->page_number);
  flush_events();
  EXPECT_EQ(window->confirm_page->member_id.value->get_text(), "10482");
  EXPECT_EQ(window->confirm_page->last_name.value->get_text(), "Required");
  EXPECT_FALSE(window->survey.is_valid);
  EXPECT_FALSE(window->ready_button->get_sensitive());

  // The entry is cleared while the confirmation page is up. Back (6 to 5) and Next (5 to 6) show
  // the page again, and "10482" turns into "Required" only if this second showing validates anew.
  member().member_id_entry->set_text("");
  window->back_button->clicked();
  window->next_button->clicked();
  flush_events();
  EXPECT_EQ(window->confirm_page->member_id.value->get_text(), "Required");
}

TEST_F(SurveyWindowTest, TitleCombinesDateDiveStartAndZone) {
  SurveyPanel1 &place = location();
  // A copy taken before any edit, to which each expected title below is prefixed.
  const Glib::ustring base = window->base_title;
  choose(place.subregion_box, "Pacific Northwest");
  // Only the code is entered; the three place names in the title have to be found from it.
  place.zonecode_entry->set_text("34010001");
  flush_events();
  EXPECT_EQ(window->get_title(), "Oregon, Depoe Bay, Whale Cove - " + base);

  // With no year chosen the date still appears, with 0000 in the year's place; July becomes 07 and
  // the 4 is padded to 04.
  choose(place.month_box, "July");
  choose(place.mday_box, "4");
  EXPECT_EQ(window->get_title(), "0000-07-04 - Oregon, Depoe Bay, Whale Cove - " + base);

  place.year_box->set_active(0);
  choose(place.dive_start_box, "d9");
  // The label is read back rather than written out, so the test holds whatever year the first
  // entry shows.
  Glib::ustring year = place.year_box->active_label();
  EXPECT_EQ(window->get_title(), year + "-07-04 d9 - Oregon, Depoe Bay, Whale Cove - " + base);

  // Clearing the code must remove the place together with its separator, while the date and dive
  // start stay.
  place.zonecode_entry->set_text("");
  flush_events();
  EXPECT_EQ(window->get_title(), year + "-07-04 d9 - " + base);
}

TEST_F(SurveyWindowTest, OnlyFileViewAndHelpMenusShowAndTheToolbarIsHidden) {
  EXPECT_EQ(visible_menus(), (std::vector<std::string>{"_File", "_View", "_Help"}));
  ASSERT_NE(window->toolbar, nullptr);
  EXPECT_FALSE(window->toolbar->get_visible());
  EXPECT_FALSE(window->toggle_actions.at("ViewToolbar")->get_active());
  EXPECT_EQ(window->toggle_actions.size(), 1u);
  // Menu bar above toolbar above the layout's own content.
  std::vector<Gtk::Widget *> rows = window->window_box->get_children();
  // Has to be an assertion that stops the test, since the rows are indexed next. The third row
  // stands for the layout's own content below menu bar and toolbar.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], window->menubar);
  EXPECT_EQ(rows[1], window->toolbar);
}

TEST_F(SurveyWindowTest, ViewToolbarTogglesTheToolbar) {
  // Capturing starts before the first toggle, so the messages of both changes are in the text
  // compared at the end.
  StdoutCapture out(0);
  window->toggle_actions.at("ViewToolbar")->set_active(true);
  flush_events();
  EXPECT_TRUE(window->toolbar->get_visible());
  window->toggle_actions.at("ViewToolbar")->set_active(false);
  flush_events();
  EXPECT_FALSE(window->toolbar->get_visible());
  // The comparison is exact, down to the upper-case TRUE and the lower-case false.
  EXPECT_EQ(out.text(), "ViewToolbar() - now TRUE\nViewToolbar() - now false\n");
}

TEST_F(SurveyWindowTest, EditActionsOnlySayTheyAreUnimplemented) {
  StdoutCapture out(0);
  for (const char *action : {"EditCut", "EditCopy", "EditPaste"})
    activate(action);
  // Each message carries the action's name, so this also checks that the three ran in the order
  // given.
  EXPECT_EQ(out.text(), "unimplemented menu action EditCut\nunimplemented menu action "
                        "EditCopy\nunimplemented menu action EditPaste\n");
}

TEST_F(SurveyWindowTest, StockActionsCarryTheirStandardAccelerators) {
  struct Case {
    const char *action;
    const char *accelerator;
  };
  for (const Case &c : {Case{"FileNew", "<Primary>n"}, Case{"FileOpen", "<Primary>o"},
                        Case{"FileSaveForLater", "<Primary>s"}, Case{"FileQuit", "<Primary>q"},
                        Case{"FileClose", "<Primary>w"}, Case{"HelpInstructions", "F1"}}) {
    Gtk::AccelKey key;
    // Accelerators live in a global map under the action's path. Without an entry the key would
    // stay blank, so the test stops here.
    ASSERT_TRUE(Gtk::AccelMap::lookup_entry(window->actions.at(c.action)->get_accel_path(), key))
        << c.action;
    guint expected_key = 0;
    Gdk::ModifierType expected_mods;
    // GTK parses the expected string too, which resolves <Primary> to the platform's modifier,
    // Control on Linux, instead of fixing a mask here.
    Gtk::AccelGroup::parse(c.accelerator, expected_key, expected_mods);
    EXPECT_EQ(key.get_key(), expected_key) << c.action;
    EXPECT_EQ(key.get_mod(), expected_mods) << c.action;
  }
}

TEST_F(SurveyWindowTest, InstructionsAndReleaseNotesShowInTheSharedDialog) {
  DialogAnswerer dialogs;
  // One answer for each dialog, used in the order the two actions run.
  dialogs.answer("Close").answer("Close");
  activate("HelpInstructions");
  activate("HelpReleaseNotes");
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(dialogs.seen()[0].title, "Instructions for survey data entry");
  EXPECT_EQ(dialogs.seen()[1].title, "Release notes - Version 1.1203.1006");
  EXPECT_FALSE(window->instructions_dialog->get_visible());
  // The second showing used the same dialog, so the instructions label is searched for the version
  // that the release notes carry.
  EXPECT_NE(window->instructions_label->get_text().raw().find("1.1203.1006"), std::string::npos);
}

// Help texts are read from the working directory at the moment they are shown.
class HelpFilesTest : public SurveyWindowTest {
protected:
  // The base SetUp runs before the move, so anything it reads by relative path still comes from
  // the original directory. The tests then start with an empty resources folder and create just
  // the files they need.
  void SetUp() override {
    SurveyWindowTest::SetUp();
    // A writable array, because mkdtemp replaces the six X characters in place.
    char made[] = "/tmp/marola-help-XXXXXX";
    folder = mkdtemp(made);
    ASSERT_EQ(system(("mkdir -p " + folder + "/resources").c_str()), 0);
    original = Glib::get_current_dir();
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  // Leaves the folder before deleting it. The working directory belongs to the whole process, so
  // later tests depend on its return. EXPECT rather than ASSERT lets the remaining steps run when
  // one fails.
  void TearDown() override {
    EXPECT_EQ(chdir(original.c_str()), 0);
    EXPECT_EQ(system(("rm -rf " + folder).c_str()), 0);
    SurveyWindowTest::TearDown();
  }
  // The temporary directory the tests run in, and the directory to go back to.
  std::string folder, original;
};

TEST_F(HelpFilesTest, BrokenMarkupLeavesTheParsingErrorVisible) {
  // The unnamed stream is destroyed at the end of this statement, so the text is written and the
  // file closed before the action reads it. The unclosed tag and the bare ampersand are each
  // invalid in Pango markup.
  std::ofstream("resources/release-notes.txt") << "<b>unclosed bold & stray ampersand\n";
  DialogAnswerer dialogs;
  dialogs.answer("Close");
  activate("HelpReleaseNotes");
  EXPECT_EQ(dialogs.last().text, "error parsing markup in resources/release-notes.txt");
}

TEST_F(HelpFilesTest, MissingFileIsReportedAndNothingElseShows) {
  DialogAnswerer dialogs;
  // These are the error dialogs' OK buttons, not the help dialogs' Close. Exactly two dialogs seen
  // means that no help dialog followed either error.
  dialogs.answer("OK").answer("OK");
  activate("HelpInstructions");
  activate("HelpReleaseNotes");
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(dialogs.seen()[0].text, "Failed to read instructions file resources/instructions.txt");
  EXPECT_EQ(dialogs.seen()[1].text,
            "Failed to read release notes file resources/release-notes.txt");
  EXPECT_EQ(dialogs.seen()[0].title, "Error occurred");
}

TEST_F(SurveyWindowTest, AboutShowsTheVersionAndHidesAgain) {
  EXPECT_EQ(window->about_dialog->get_version(),
            "Version 1.1203.1006\nBuilt 2019-01-03 20:01:33");
  DialogAnswerer dialogs;
  dialogs.answer("Close");
  activate("HelpAbout");
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_NE(dialogs.last().text.find("Version 1.1203.1006"), std::string::npos);
  EXPECT_FALSE(window->about_dialog->get_visible());
}

TEST_F(SurveyWindowTest, ContactRunsItsDialogAndHidesIt) {
  DialogAnswerer dialogs;
  dialogs.answer("Close");
  activate("HelpContact");
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_FALSE(window->contact_dialog->get_visible());
}

TEST_F(SurveyWindowTest, AbundanceMenusFollowTheChoiceLists) {
  // All the slots, 0 to 99, exist from the start, but each stays null until abundance_menu() is
  // asked for its survey type.
  ASSERT_EQ(window->abundance_menus.size(), 100u);
  // None is made before its survey type is needed.
  for (const auto &menu : window->abundance_menus) EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(window->abundance_menu(0), nullptr);
  EXPECT_EQ(window->abundance_menu(4), nullptr); // the species-only type has no choices
  // One past the last slot: the lookup has to check its range and answer null.
  EXPECT_EQ(window->abundance_menu(100), nullptr);
  ASSERT_NE(window->abundance_menu(1), nullptr);
  // The returned pointer is the one held by the slot, so the window keeps ownership and callers
  // only borrow the menu.
  EXPECT_EQ(window->abundance_menu(1), window->abundance_menus[1].get()); // made once
  std::vector<std::string> labels;
  for (Gtk::Widget *item : window->abundance_menu(1)->get_children())
    labels.push_back(static_cast<Gtk::MenuItem *>(item)->get_label());
  EXPECT_EQ(labels, (std::vector<std::string>{"None", "Single (1)", "Few (2-10)", "Many (11-100)"}));
  ASSERT_NE(window->abundance_menu(99), nullptr);
  EXPECT_EQ(window->abundance_menu(99)->get_children().size(), 2u); // None, Present
}

TEST_F(SurveyWindowTest, UploadingAnUploadedSurveyIsRefused) {
  window->set_read_only();
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  activate("FileUploadThis");
  EXPECT_EQ(dialogs.last().title, "ERROR: Survey Already Uploaded!!!");
  EXPECT_EQ(dialogs.last().text, "This survey was already uploaded and cannot be changed offline.");
  // A refusal leaves the user on the current page, unlike an invalid survey, which moves to the
  // confirmation page.
  EXPECT_EQ(window->notebook->get_current_page(), 0);
}

TEST_F(SurveyWindowTest, UploadingAnInvalidSurveyShowsTheConfirmationPage) {
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  // Nothing has been filled in and the confirmation page has not been visited, so the upload
  // action itself has to find the survey invalid.
  activate("FileUploadThis");
  EXPECT_EQ(dialogs.last().title, "Can't upload yet");
  EXPECT_EQ(dialogs.last().text, "Survey data is missing or invalid.");
  EXPECT_EQ(window->notebook->get_current_page(), window->confirm_page->page_number);
}

TEST_F(SurveyWindowTest, ReadOnlyFreezesTheSurveyButLeavesZonesBrowsable) {
  // Chosen before the freeze, because the box is insensitive afterwards and the last step needs a
  // California zone in the tree.
  choose(location().subregion_box, "California");
  window->set_read_only();
  EXPECT_TRUE(window->survey.is_uploaded);
  // The list type is spelled out because the members are pointers to different widget classes,
  // from which a plain braced list could not deduce one type.
  for (Gtk::Widget *frozen : std::initializer_list<Gtk::Widget *>{
           window->save_button, window->ready_button, window->upload_button,
           member().member_id_entry, member().last_name_entry, location().subregion_box,
           location().survey_subtype_box, location().year_box, location().zonecode_entry,
           conditions().surface_temp_entry, conditions().bottom_time_entry,
           conditions().habitat_box, window->confirm_page->confirm_bottom_time})
    EXPECT_FALSE(frozen->get_sensitive()) << frozen->get_name();
  for (Gtk::Widget *readable : std::initializer_list<Gtk::Widget *>{
           location().zone_search_entry, location().geog_tree_view,
           conditions().instructions_label, conditions().habitat_descr_label})
    EXPECT_TRUE(readable->get_sensitive()) << readable->get_name();
  EXPECT_TRUE(window->next_button->get_sensitive());

  // Picking a zone of an uploaded survey changes nothing.
  put_cursor_on(location().geog_tree_view, location().geog_columns.display.index(),
                "42010001: Lovers Point");
  EXPECT_EQ(location().zonecode_entry->get_text(), "");
}

TEST_F(SurveyWindowTest, CloseAndQuitHideTheWindow) {
  // Nothing was changed, so the window closes without a question and no answer is prepared.
  activate("FileClose");
  EXPECT_FALSE(window->get_visible());
  // Shown again so that Quit has a visible window to hide.
  window->show();
  activate("FileQuit");
  EXPECT_FALSE(window->get_visible());
}

TEST_F(SurveyWindowTest, ClosingFromTheTitleBarAsksFirstWhenThereAreChanges) {
  // Sends the delete event that a window manager's close button causes and returns whether a
  // handler stopped it: true means the window is kept. gtk_widget_event() only reports the answer
  // and does not destroy the window, so the lambda can be called repeatedly.
  auto close_from_title_bar = [this] {
    GdkEvent *event = gdk_event_new(GDK_DELETE);
    // gdk_event_free() drops a reference to the event's window, so the event needs one of its own;
    // otherwise the live window would lose a reference.
    event->any.window = GDK_WINDOW(g_object_ref(window->get_window()->gobj()));
    bool kept = gtk_widget_event(GTK_WIDGET(window->gobj()), event);
    gdk_event_free(event);
    return kept;
  };
  {
    // No answers are queued, and the scope ends this answerer before the next one is made.
    DialogAnswerer no_dialogs;
    EXPECT_FALSE(close_from_title_bar()); // untouched: closes without a word
  }
  choose(location().subregion_box, "California");
  DialogAnswerer dialogs;
  // Cancel keeps the window, so the first call returns true; No gives up the changes, so the
  // second returns false.
  dialogs.answer("gtk-cancel").answer("gtk-no");
  EXPECT_TRUE(close_from_title_bar());
  EXPECT_FALSE(close_from_title_bar());
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(dialogs.seen()[0].title, "Survey Not Saved Yet!");
  EXPECT_NE(dialogs.seen()[0].text.find("Save it before closing this survey?"), std::string::npos);
}

TEST_F(SurveyWindowTest, CloseAndQuitAskTheSaveQuestionWithTheirOwnReasons) {
  struct Case {
    const char *action, *question;
  };
  choose(location().subregion_box, "California");
  for (const Case &c : {Case{"FileClose", "Save it before closing this survey?"},
                        Case{"FileQuit", "Save it before exiting this program?"}}) {
    // The first round ends with the window hidden, so it is shown again for Quit. Answering No
    // there does not clear the unsaved change, which is why the second round is asked again.
    window->show();
    // A new answerer in each round, so the count of two dialogs covers that round alone.
    DialogAnswerer dialogs;
    dialogs.answer("gtk-cancel").answer("gtk-no");
    activate(c.action);
    EXPECT_TRUE(window->get_visible()) << c.action;
    activate(c.action);
    EXPECT_FALSE(window->get_visible()) << c.action;
    ASSERT_EQ(dialogs.seen().size(), 2u) << c.action;
    EXPECT_NE(dialogs.seen()[0].text.find(c.question), std::string::npos) << c.action;
  }
}

TEST_F(SurveyWindowTest, ClipboardKeysInAnEntryEditTheEntryAndOtherKeysReachTheMenus) {
  window->go_to_page(member().page_number);
  flush_events();
  Gtk::Entry *entry = member().member_id_entry;
  entry->set_text("10482");
  entry->grab_focus();
  // Selects the whole text, giving Ctrl+C something to copy.
  entry->select_region(0, -1);
  // Builds a key press by hand and delivers it as the main loop would. It takes a key value and
  // its modifiers; no release is sent.
  auto press = [this](guint key, GdkModifierType mods) {
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    // The event owns a reference to its window and releases it when freed, so one is added here.
    event->key.window = GDK_WINDOW(g_object_ref(window->get_window()->gobj()));
    event->key.keyval = key;
    event->key.state = mods;
    GdkKeymapKey *keys = nullptr;
    gint n_keys = 0;
    // GTK translates key presses through the hardware code as well as the key value, so the code
    // is looked up in the current keymap. The array is allocated by GDK and freed below; it starts
    // as null, which g_free() accepts if nothing is found.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          key, &keys, &n_keys) && n_keys > 0)
      event->key.hardware_keycode = keys[0].keycode;
    g_free(keys);
    // GTK expects input events to name their device, so the seat's keyboard is attached.
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(
                                    gdk_display_get_default())));
    // Goes through GTK's normal dispatch, and so through the window's own key handling, where the
    // choice between the entry and the menu accelerators is made.
    gtk_main_do_event(event);
    gdk_event_free(event);
    flush_events();
  };
  StdoutCapture out(0);
  press(GDK_KEY_c, GDK_CONTROL_MASK);
  // End drops the selection and puts the cursor after the last digit. The paste then appends,
  // giving 10482 twice; with the selection still in place it would replace the text and leave a
  // single 10482.
  press(GDK_KEY_End, GdkModifierType(0));
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  std::string printed = out.text();
  EXPECT_EQ(std::string(entry->get_text()), "1048210482");
  // The Edit menu actions print a line when they run, so empty output shows that the keys did not
  // reach them.
  EXPECT_EQ(printed, "");
  // Keys a text field has no use for still reach the menus.
  DialogAnswerer dialogs;
  dialogs.answer("Close");
  // F1 is the accelerator of the instructions, so the one dialog seen is proof that the key got to
  // the menu.
  press(GDK_KEY_F1, GdkModifierType(0));
  EXPECT_EQ(dialogs.seen().size(), 1u);
}

} // namespace

namespace {

// What a screen reader does: it reads the name of every accessible whose
// state changes, and has asked for every accessible of the window.
gboolean read_name_on_state_change(GSignalInvocationHint *, guint, const GValue *params,
                                   gpointer) {
  // The first signal parameter is the object that emitted it. Returning TRUE keeps the hook
  // installed; FALSE would remove it after the first state change.
  atk_object_get_name(ATK_OBJECT(g_value_get_object(&params[0])));
  return TRUE;
}

// Goes depth first through the tree, and asking for each child makes the toolkit create its
// accessible. Every child comes with a new reference that has to be released after its subtree is
// read; a null child is skipped.
void read_everything(AtkObject *object) {
  atk_object_get_name(object);
  for (int i = 0; i < atk_object_get_n_accessible_children(object); i++) {
    if (AtkObject *child = atk_object_ref_accessible_child(object, i)) {
      read_everything(child);
      g_object_unref(child);
    }
  }
}

// Replaced windows are taken apart while a screen reader listens: the
// notebook's pages go one by one, and nothing may ask for the tab of a
// page that is no longer there (toolkit criticals fail the test).
TEST_F(SurveyWindowTest, TakingTheWindowApartWhileAScreenReaderListensIsQuiet) {
  const guint listener =
      atk_add_global_event_listener(read_name_on_state_change, "Gtk:AtkObject:state-change");
  // Zero means the listener was not registered, and the test would then pass without anything
  // listening.
  ASSERT_NE(listener, 0u);
  // A second window, so the fixture's own stays whole for its teardown.
  std::unique_ptr<SurveyWindow> other = make_window();
  read_everything(gtk_widget_get_accessible(GTK_WIDGET(other->gobj())));
  other.reset();
  // Events left over from the destruction run while the listener is still in place.
  flush_events();
  // The listener is global to the process and would otherwise go on reading names in later tests.
  atk_remove_global_event_listener(listener);
}

}  // namespace
