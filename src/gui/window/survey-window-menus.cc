// The window's actions, menu bar, hidden toolbar and help dialogs.
#include <cstdio>

#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/version.h"
#include "core/net/upload.h"
#include "gui/pages/confirm-panel.h"
#include "gui/window/survey-window.h"

namespace {

// Builds the window's menu bar and toolbar from named actions and answers the user's choices. The
// layout text refers to actions by name, so a name here must match one registered in build_menus,
// which fills the action group, hands it to the UI manager and then places the finished bars in
// the window. Each command's handler receives the name of its action, and most handlers pass
// straight on to a survey operation of the window. The help handlers instead run dialogs that are
// kept and reused, and a key press is offered to a focused text field before the menu shortcuts.
const char *const MENU_DEFINITION = R"(<ui>
  <menubar name='MenuBar'>
    <menu action='FileMenu'>
      <menuitem action='FileNew'/>
      <menuitem action='FileDelete'/>
      <menuitem action='FileOpen'/>
      <menuitem action='FileExport'/>
      <separator/>
      <menuitem action='FileSaveForLater'/>
      <menuitem action='FileSaveForUpload'/>
      <separator/>
      <menuitem action='FileUploadThis'/>
      <menuitem action='FileUploadAll'/>
      <separator/>
      <menuitem action='FileClose'/>
      <menuitem action='FileQuit'/>
    </menu>
    <menu action='EditMenu'>
      <menuitem action='EditCut'/>
      <menuitem action='EditCopy'/>
      <menuitem action='EditPaste'/>
    </menu>
    <menu action='ViewMenu'>
      <menuitem action='ViewMyDives'/>
      <menuitem action='ViewToolbar'/>
    </menu>
    <menu action='HelpMenu'>
      <menuitem action='HelpInstructions'/>
      <menuitem action='HelpContact'/>
      <menuitem action='HelpCheckForUpdates'/>
      <menuitem action='HelpReleaseNotes'/>
      <menuitem action='HelpAbout'/>
    </menu>
  </menubar>
  <toolbar name='ToolBar'>
    <toolitem action='FileNew'/>
    <toolitem action='FileOpen'/>
    <toolitem action='FileSaveForLater'/>
    <toolitem action='FileSaveForUpload'/>
    <toolitem action='FileQuit'/>
    <toolitem action='FileUploadThis'/>
    <toolitem action='FileUploadAll'/>
  </toolbar>
</ui>)";

// Marks an action without a stock icon; the add functions compare against it to choose the form of
// create() that takes no stock item.
const Gtk::StockID NO_STOCK;

} // namespace

// A menu title only opens its submenu, so no handler is connected. It is still entered in the
// actions map, through which build_menus later hides the Edit menu.
void SurveyWindow::add_menu_action(const Glib::ustring &name, const Glib::ustring &label) {
  auto action = Gtk::Action::create(name, label);
  actions[name] = action;
  action_group->add(action);
}

// The name is bound as the handler's argument, so one handler can serve several actions and tell
// them apart, as on_unimplemented_action does for Cut, Copy and Paste.
void SurveyWindow::add_action(const Glib::ustring &name, const Glib::ustring &label,
                              const Glib::ustring &tooltip, ActionHandler handler,
                              const Gtk::StockID &stock) {
  auto action = stock == NO_STOCK ? Gtk::Action::create(name, label, tooltip)
                                  : Gtk::Action::create(name, stock, label, tooltip);
  action->signal_activate().connect(sigc::bind(sigc::mem_fun(*this, handler), name));
  actions[name] = action;
  // No accelerator given: a stock item brings its standard one.
  action_group->add(action);
}

// The action starts switched off, so whatever it controls must start off too. It is stored twice:
// toggle_actions keeps the toggle type, which lets a handler ask for its state without a cast.
void SurveyWindow::add_toggle_action(const Glib::ustring &name, const Glib::ustring &label,
                                     const Glib::ustring &tooltip, ActionHandler handler,
                                     const Gtk::StockID &stock) {
  auto action = stock == NO_STOCK ? Gtk::ToggleAction::create(name, label, tooltip, false)
                                  : Gtk::ToggleAction::create(name, stock, label, tooltip, false);
  // GTK flips the state before connected handlers run, so a handler reads the new state, not the
  // old one.
  action->signal_activate().connect(sigc::bind(sigc::mem_fun(*this, handler), name));
  actions[name] = action;
  toggle_actions[name] = action;
  action_group->add(action);
}

// Needs window_box to exist already. Returns false when the layout text cannot be parsed, and then
// neither bar is added to the window.
bool SurveyWindow::build_menus() {
  action_group = Gtk::ActionGroup::create("");
  using W = SurveyWindow;
  // An underscore in a label marks the letter used with Alt, so this menu opens with Alt+F.
  add_menu_action("FileMenu", "_File");
  add_action("FileOpen", "_Open existing survey...", "Open saved survey file", &W::on_file_open,
             Gtk::Stock::OPEN);
  add_action("FileDelete", "_Delete saved survey...", "Delete a saved survey", &W::on_file_delete,
             Gtk::Stock::DELETE);
  add_action("FileExport", "_Export Surveys…", "Save surveys as a table for a spreadsheet",
             &W::on_export_surveys, NO_STOCK);
  add_action("FileNew", "_New survey...", "Start new survey", &W::on_file_new, Gtk::Stock::NEW);
  add_action("FileSaveForLater", "_Save survey for later", "Save survey to finish later",
             &W::on_save_for_later, Gtk::Stock::SAVE);
  add_action("FileSaveForUpload", "Mark as _ready to upload", "Save survey for later uploading",
             &W::on_save_for_upload, NO_STOCK);
  add_action("FileUploadThis", "_Upload this survey", "Upload only this survey now",
             &W::on_upload_this, Gtk::Stock::NETWORK);
  add_action("FileUploadAll", "Upload _all ready surveys", "Upload all surveys marked ready now",
             &W::on_upload_all, Gtk::Stock::NETWORK);
  add_action("FileClose", "_Close Survey", "Close current survey", &W::on_file_close,
             Gtk::Stock::CLOSE);
  add_action("FileQuit", "_Quit", "Quit program and close all windows", &W::on_file_quit,
             Gtk::Stock::QUIT);
  add_menu_action("EditMenu", "_Edit");
  add_action("EditCut", "Cut", "Cut", &W::on_unimplemented_action, Gtk::Stock::CUT);
  add_action("EditCopy", "Copy", "Copy", &W::on_unimplemented_action, Gtk::Stock::COPY);
  add_action("EditPaste", "Paste", "Paste", &W::on_unimplemented_action, Gtk::Stock::PASTE);
  add_menu_action("ViewMenu", "_View");
  add_action("ViewMyDives", _("_My Dives"), _("Your surveys month by month and every species you have seen"),
             &W::on_view_my_dives, NO_STOCK);
  add_toggle_action("ViewToolbar", "_Toolbar", "View toolbar", &W::on_view_toolbar, NO_STOCK);
  add_menu_action("WindowMenu", "_Window");
  add_menu_action("HelpMenu", "_Help");
  add_action("HelpInstructions", "_Instructions", "Show information about how to use this program",
             &W::on_help_instructions, Gtk::Stock::HELP);
  add_action("HelpContact", "_Contact MAROLA", "How to contact Nautiren", &W::on_help_contact,
             NO_STOCK);
  add_action("HelpCheckForUpdates", "Check For _Updates",
             "Check MAROLA web site for updated program or data files", &W::on_check_for_updates,
             NO_STOCK);
  add_action("HelpReleaseNotes", "_Release Notes",
             "Show what has been changed recently in this program", &W::on_help_release_notes,
             NO_STOCK);
  add_action("HelpAbout", "_About MAROLA Survey...", "About MAROLA Survey", &W::on_help_about,
             Gtk::Stock::ABOUT);

  ui_manager = Gtk::UIManager::create();
  ui_manager->insert_action_group(action_group, 0);
  // The manager only collects the shortcuts; without this line the window would not react to them.
  add_accel_group(ui_manager->get_accel_group());
  try {
    ui_manager->add_ui_from_string(MENU_DEFINITION);
  } catch (const Glib::Error &e) {
    printf("SurveyWindow: building menus failed: %s\n", e.what().c_str());
    return false;
  }
  toolbar = ui_manager->get_widget("/ToolBar");
  if (toolbar) {
    // Both bars are moved to position 0, the toolbar first, so the menu bar ends up on top: pages,
    // then toolbar and pages, then menu bar, toolbar and pages.
    window_box->pack_start(*toolbar, Gtk::PACK_SHRINK);
    window_box->reorder_child(*toolbar, 0);
  }
  menubar = ui_manager->get_widget("/MenuBar");
  if (menubar) {
    window_box->pack_start(*menubar, Gtk::PACK_SHRINK);
    window_box->reorder_child(*menubar, 0);
    menubar->show();
  }
  // Agrees with ViewToolbar, which starts switched off. Were the toolbar visible at first, the
  // first click would switch the action on and seem to do nothing.
  if (toolbar)
    toolbar->hide();
  // Hides the menu title only. Cut, Copy and Paste stay in the group with their shortcuts, which
  // is why on_key_press_event has to let text fields go first.
  actions["EditMenu"]->set_visible(false);
  return true;
}

bool SurveyWindow::on_key_press_event(GdkEventKey *event) {
  // A text field keeps its own editing keys: the hidden Edit actions would
  // otherwise take Ctrl+X, Ctrl+C and Ctrl+V away from it.
  if (dynamic_cast<Gtk::Editable *>(get_focus()) && gtk_window_propagate_key_event(gobj(), event))
    return true;
  // Reached when no text field has the focus or the field had no use for the key, so Ctrl+S still
  // saves while the user is typing in an entry.
  return Gtk::Window::on_key_press_event(event);
}

void SurveyWindow::on_unimplemented_action(const Glib::ustring &action_name) {
  printf("unimplemented menu action %s\n", action_name.c_str());
}

void SurveyWindow::on_view_toolbar(const Glib::ustring &action_name) {
  // The name must belong to an action made by add_toggle_action: for any other, the map would add
  // an empty entry and the call would go through a null pointer.
  bool visible = toggle_actions[action_name]->get_active();
  printf("%s() - now %s\n", action_name.c_str(), visible ? "TRUE" : "false");
  if (toolbar)
    toolbar->set_visible(visible);
}

// One dialog and one label serve both help texts, so title and text are set anew on each call. The
// file is read each time as well; if that fails, an error is shown and the dialog does not open.
// missing_format needs a single %s, for the path.
void SurveyWindow::show_help_text(const char *path, const char *missing_format,
                                  const Glib::ustring &title) {
  std::string text;
  try {
    text = Glib::file_get_contents(path);
  } catch (const Glib::Error &) {
    show_error(missing_format, path);
    return;
  }
  // Broken markup in the file leaves this first text showing.
  instructions_label->set_markup(Glib::ustring("error parsing markup in ") + path);
  instructions_label->set_markup(text);
  instructions_dialog->set_title(title);
  instructions_dialog->run();
  // run() returns with the dialog still on screen. It is hidden rather than destroyed because the
  // next call runs the same dialog again.
  instructions_dialog->hide();
}

// The path is relative, so the file is found only when the program's working directory holds the
// resources folder.
void SurveyWindow::on_help_instructions(const Glib::ustring &) {
  show_help_text("resources/instructions.txt", "Failed to read instructions file %s",
                 "Instructions for survey data entry");
}

void SurveyWindow::on_help_release_notes(const Glib::ustring &) {
  show_help_text("resources/release-notes.txt", "Failed to read release notes file %s",
                 Glib::ustring("Release notes - Version ") + PROGRAM_VERSION);
}

void SurveyWindow::on_help_contact(const Glib::ustring &) {
  contact_dialog->run();
  contact_dialog->hide();
}

void SurveyWindow::on_help_about(const Glib::ustring &) {
  about_dialog->run();
  about_dialog->hide();
}

void SurveyWindow::on_file_open(const Glib::ustring &) { open_survey_dialog(); }

void SurveyWindow::on_file_delete(const Glib::ustring &) { delete_survey_dialog(); }

void SurveyWindow::on_file_new(const Glib::ustring &) { start_new_survey(); }

void SurveyWindow::on_save_for_later(const Glib::ustring &) {
  // No validation comes first, unlike in on_save_for_upload, as a survey put aside for later may
  // be incomplete.
  save_survey(MyApp::IN_PROGRESS, SAVE_INTERACTIVE);
}

// The survey is checked as it is now: the ready button's state is from the
// last visit to the confirmation page, and the menu item is always there.
void SurveyWindow::on_save_for_upload(const Glib::ustring &) {
  // Leaves its verdict in survey.is_valid, so it must come before the test. An invalid survey is
  // not saved; the user is taken to the confirmation page instead.
  confirm_page->validate_survey();
  if (!survey.is_valid) {
    go_to_page(confirm_page->page_number);
    return;
  }
  save_survey(MyApp::READY_TO_UPLOAD, SAVE_INTERACTIVE);
}

void SurveyWindow::on_upload_all(const Glib::ustring &) { upload_all_ready(); }

void SurveyWindow::on_check_for_updates(const Glib::ustring &) {
  if (check_file_save_okay("checking for updates")) check_for_updates(CHOICE_NONE);
}

void SurveyWindow::on_file_close(const Glib::ustring &) { close_survey(); }

void SurveyWindow::on_file_quit(const Glib::ustring &) { quit_program(); }
