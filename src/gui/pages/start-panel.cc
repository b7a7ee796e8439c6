/*
 * Builds a tree of saved survey files from three state folders and runs commands on the row at the
 * tree's cursor. A rebuild reads each folder, describes its files and groups them by member under
 * a state heading. Mouse and keyboard handlers meet in survey_row_chosen, which sets the buttons
 * to suit the row's state. The commands read the cursor again when clicked, so the cursor and the
 * store's path and state columns are the state they share. Rebuilding clears the store, so the
 * buttons need resetting after it.
 */
#include "gui/pages/start-panel.h"

#include <ctime>
#include <functional>
#include <map>
#include <vector>

#include <giomm/file.h>
#include <glib/gstdio.h>

#include "core/base/bounded-file.h"
#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "core/survey/survey-parser.h"
#include "core/net/upload-receipt.h"
#include "core/net/upload.h"
#include "core/app/survey-catalogue.h"
#include "core/survey/survey-file-write.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"

namespace {

// The regular files of one state folder, whatever their names, except what
// an unfinished save is still writing. A FIFO or device there is no survey
// and would hang or flood whoever reads it.
std::vector<std::string> folder_entries(const std::string &folder) {
  // Runs before the listing, so that the leftovers it removes do not turn up as surveys.
  remove_stale_save_files(folder, std::time(nullptr));
  std::vector<std::string> paths;
  try {
    auto children =
        Gio::File::create_for_path(folder)->enumerate_children("standard::name,standard::type");
    while (auto info = children->next_file()) {
      // Checked before the file type, so a save in progress is passed over without a log line.
      if (is_unfinished_save_name(info->get_name())) continue;
      if (info->get_file_type() != Gio::FILE_TYPE_REGULAR) {
        debug_printf(0, "skipped %s/%s: not a regular file\n", folder.c_str(),
                     info->get_name().c_str());
        continue;
      }
      paths.push_back(folder + "/" + info->get_name());
    }
  } catch (const Glib::Error &e) {
    // An error does not discard the paths gathered before it; a folder that cannot be opened
    // simply gives an empty list.
    std::printf("Cannot list %s: %s\n", folder.c_str(), e.what().c_str());
  }
  return paths;
}

// File name -> date of its last accepted upload, from the receipt log.
std::map<std::string, std::string> known_upload_dates(MyApp &app) {
  // The dates are an extra: if the log cannot be read, the empty map still lets the list be built,
  // just without upload dates.
  try {
    return upload_dates(read_upload_receipts(upload_receipt_log_path(app)));
  } catch (const Glib::ustring &why) {
    std::printf("Cannot read the upload receipts: %s\n", why.c_str());
    return {};
  }
}

// What the list says of a file that describes no survey.
std::string unreadable_label(const std::string &path) {
  // Called once describing the file has failed. Only a file whose size can be read and exceeds the
  // limit gets the size message; a failed stat falls through to the general label.
  GStatBuf info;
  if (g_stat(path.c_str(), &info) == 0 &&
      static_cast<std::uint64_t>(info.st_size) > MAX_SURVEY_FILE_BYTES)
    return Glib::ustring::compose(_("(too large to be a survey file: %1)"),
                                  size_text(static_cast<std::uint64_t>(info.st_size)));
  return "(corrupted survey file)";
}

} // namespace

StartPanel::StartPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void StartPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
  // Comes first, because building the list below needs app to find the state folders.
  keep_window(owner);
  survey_tree_view = lookup_widget<Gtk::TreeView>(builder, "survey_tree");
  updates_button = lookup_widget<Gtk::Button>(builder, "startp_updates_button");
  new_survey_button = lookup_widget<Gtk::Button>(builder, "startp_new_survey_button");
  upload_all_button = lookup_widget<Gtk::Button>(builder, "startp_upload_all_button");
  edit_view_button = lookup_widget<Gtk::Button>(builder, "startp_edit_view_button");
  mark_button = lookup_widget<Gtk::Button>(builder, "startp_mark_button");
  upload_button = lookup_widget<Gtk::Button>(builder, "startp_upload_button");
  delete_button = lookup_widget<Gtk::Button>(builder, "startp_delete_button");
  export_button = lookup_widget<Gtk::Button>(builder, "startp_export_button");
  my_dives_button = lookup_widget<Gtk::Button>(builder, "startp_my_dives_button");
  connect_buttons();

  // The store must exist and be set as the tree's model before refresh_survey_list fills it and
  // expands rows by path.
  survey_store = Gtk::TreeStore::create(survey_columns);
  survey_tree_view->set_model(survey_store);
  survey_tree_view->append_column("Survey", survey_columns.label);
  // False connects ahead of the tree's own handler, so returning true from ours replaces GTK's
  // handling of the click or key.
  survey_tree_view->signal_button_press_event().connect(
      sigc::mem_fun(*this, &StartPanel::on_survey_tree_button_press), false);
  survey_tree_view->signal_key_press_event().connect(
      sigc::mem_fun(*this, &StartPanel::on_survey_tree_key_press), false);
  survey_tree_view->signal_popup_menu().connect(
      sigc::mem_fun(*this, &StartPanel::on_survey_tree_popup_menu));
  survey_selection = survey_tree_view->get_selection();

  refresh_survey_list();
  reset_buttons();
}

void StartPanel::connect_buttons() {
  updates_button->signal_clicked().connect([this] {
    // The update check starts only if the open survey's unsaved state has been settled; otherwise
    // the click does nothing more.
    if (window->check_file_save_okay("checking for updates")) window->check_for_updates(CHOICE_NONE);
  });
  upload_all_button->signal_clicked().connect([this] { window->upload_all_ready(); });
  upload_button->signal_clicked().connect(sigc::mem_fun(*this, &StartPanel::on_upload_clicked));
  new_survey_button->signal_clicked().connect([this] { window->start_new_survey(); });
  edit_view_button->signal_clicked().connect(sigc::mem_fun(*this, &StartPanel::open_selected_survey));
  mark_button->signal_clicked().connect(sigc::mem_fun(*this, &StartPanel::on_mark_clicked));
  delete_button->signal_clicked().connect(sigc::mem_fun(*this, &StartPanel::on_delete_clicked));
  export_button->signal_clicked().connect([this] { window->export_surveys_dialog(); });
  my_dives_button->signal_clicked().connect([this] { window->show_my_dives(); });
}

// The order of the three calls fixes the top-level paths: "0" in progress, "1" ready, "2"
// uploaded. Code that expands rows by path relies on it. Uploaded surveys start folded.
void StartPanel::refresh_survey_list() {
  survey_store->clear();
  add_state_rows(MyApp::IN_PROGRESS, "In Progress");
  add_state_rows(MyApp::READY_TO_UPLOAD, "Ready To Upload");
  add_state_rows(MyApp::UPLOADED, "Uploaded");
  survey_tree_view->expand_row(Gtk::TreeModel::Path("0"), false);
  survey_tree_view->expand_row(Gtk::TreeModel::Path("1"), false);
}

// Collects the whole folder before adding rows, since the heading text and the member level depend
// on how many members there are.
void StartPanel::add_state_rows(MyApp::WhichDir state, const char *heading) {
  // member id -> path -> description; both keys keep the list's order.
  std::map<int, std::map<std::string, std::string>> by_member;
  const std::map<std::string, std::string> uploaded_on =
      state == MyApp::UPLOADED ? known_upload_dates(*app) : std::map<std::string, std::string>();
  for (const std::string &path : folder_entries(app->survey_dir(state))) {
    debug_printf(0, "child filename = %s\n", path.c_str());
    // Stays -1 for a file whose description sets no member, so such files form a group of their
    // own, sorted ahead of positive ids.
    int member_id = -1;
    std::string description = describe_survey_file(*app, path, &member_id);
    if (description.empty()) description = unreadable_label(path);
    // Receipts are keyed by bare file name, so the folder is cut off: "dir/a.xml" is looked up as
    // "a.xml". For the other two states the map is empty and nothing is added.
    const auto date = uploaded_on.find(path.substr(path.rfind('/') + 1));
    if (date != uploaded_on.end()) description += " - uploaded on " + date->second;
    by_member[member_id][path] = description;
  }

  Gtk::TreeModel::Row state_row = *survey_store->append();
  state_row[survey_columns.state] = HEADING_ROW;
  // No path is set on heading rows; the empty path is how other methods tell them from files.
  state_row[survey_columns.label] = by_member.empty() ? std::string(heading) + " (none)" : heading;
  for (const auto &[member_id, files] : by_member) {
    Gtk::TreeModel::Row parent = state_row;
    // The member level appears only when it separates something. Files of members 12 and 40 go
    // under two "Member ID" rows; files of member 12 alone hang directly under the state heading.
    if (by_member.size() > 1) {
      parent = *survey_store->append(state_row.children());
      parent[survey_columns.state] = HEADING_ROW;
      parent[survey_columns.label] = "Member ID " + std::to_string(member_id);
    }
    for (const auto &[path, description] : files) add_file_row(parent, path, state, description);
  }
}

// The row carries its full path and the state of its folder, which is all the commands need to act
// on it.
void StartPanel::add_file_row(const Gtk::TreeModel::Row &parent, const std::string &path,
                              MyApp::WhichDir state, const std::string &label) {
  Gtk::TreeModel::Row row = *survey_store->append(parent.children());
  row[survey_columns.file_path] = path;
  row[survey_columns.state] = state;
  row[survey_columns.label] = label;
}

std::vector<std::string> StartPanel::chosen_survey_paths() const {
  std::vector<std::string> paths;
  // Visits a row and then everything below it, adding only rows with a path. On a state heading it
  // passes through the member rows to their files; on a file row it takes just that file.
  std::function<void(const Gtk::TreeModel::Row &)> take = [&](const Gtk::TreeModel::Row &row) {
    const std::string path = row[survey_columns.file_path];
    if (!path.empty()) paths.push_back(path);
    for (const Gtk::TreeModel::Row &child : row.children()) take(child);
  };
  Gtk::TreeModel::Path cursor;
  Gtk::TreeViewColumn *column = nullptr;
  survey_tree_view->get_cursor(cursor, column);
  // An empty cursor path has no row to look up, so it becomes an invalid iterator, which leads to
  // taking the whole list.
  Gtk::TreeModel::iterator at = cursor.empty() ? Gtk::TreeModel::iterator() : survey_store->get_iter(cursor);
  if (at) {
    take(*at);
  } else {
    for (const Gtk::TreeModel::Row &row : survey_store->children()) take(row);
  }
  return paths;
}

// Matches a cursor on no survey: everything that acts on a single survey is disabled, while new
// survey, export and the other general buttons are left alone.
void StartPanel::reset_buttons() {
  edit_view_button->set_label("Edit");
  edit_view_button->set_sensitive(false);
  mark_button->set_label("Mark For Upload");
  mark_button->set_sensitive(false);
  mark_button->hide();
  upload_button->set_sensitive(false);
  delete_button->set_sensitive(false);
}

void StartPanel::set_row_buttons(MyApp::WhichDir state) {
  if (state == HEADING_ROW) {
    reset_buttons();
    return;
  }
  // Ready rows can be uploaded or un-marked, and only they show the mark button. Uploaded rows
  // open as "View" instead of "Edit" but can still be deleted.
  const bool ready = state == MyApp::READY_TO_UPLOAD;
  const bool uploaded = state == MyApp::UPLOADED;
  edit_view_button->set_label(uploaded ? "View" : "Edit");
  edit_view_button->set_sensitive(true);
  mark_button->set_label(ready ? "Un-Mark For Upload" : "Mark For Upload");
  mark_button->set_sensitive(!uploaded);
  mark_button->set_visible(ready);
  upload_button->set_sensitive(ready);
  delete_button->set_sensitive(true);
}

// Goes by the tree's cursor, not its selection. An invalid row gives the same answer as a heading:
// no path and HEADING_ROW.
std::pair<std::string, MyApp::WhichDir> StartPanel::selected_survey() const {
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn *column = nullptr;
  survey_tree_view->get_cursor(path, column);
  Gtk::TreeModel::iterator row = path.empty() ? Gtk::TreeModel::iterator()
                                              : survey_store->get_iter(path);
  if (!row) return {std::string(), HEADING_ROW};
  return {(*row)[survey_columns.file_path], (*row)[survey_columns.state]};
}

std::string StartPanel::selected_survey_path() const { return selected_survey().first; }

// The button is 1 or 3 from the mouse and 0 from the keyboard. True means the path named a row,
// headings included, and the event handlers return it to say that the event is used up.
bool StartPanel::survey_row_chosen(const Gtk::TreeModel::Path &path, guint button) {
  Gtk::TreeModel::iterator row = path.empty() ? Gtk::TreeModel::iterator()
                                              : survey_store->get_iter(path);
  if (!row) return false;
  const std::string file_path = (*row)[survey_columns.file_path];
  const MyApp::WhichDir state = (*row)[survey_columns.state];
  debug_printf(29, "survey selected: %s\n", file_path.c_str());
  set_row_buttons(state);
  // Only a left click folds or unfolds a heading; a right click or a key just updates the buttons.
  if (state == HEADING_ROW && button == 1) {
    if (survey_tree_view->row_expanded(path))
      survey_tree_view->collapse_row(path);
    else
      survey_tree_view->expand_row(path, false);
  }
  return true;
}

bool StartPanel::on_survey_tree_button_press(GdkEventButton *event) {
  // A double click also arrives as an event of another type, which is left to GTK here.
  if (event->type != GDK_BUTTON_PRESS || (event->button != 1 && event->button != 3))
    return false;
  GdkWindow *drawing = survey_tree_view->get_bin_window()->gobj();
  // The position lookup below expects coordinates of the window the rows are drawn in, so a click
  // in another window, such as a column header, is not looked up.
  if (event->window != drawing) {
    std::printf("hmm, survey click in some other window? %p vs. %p\n",
                static_cast<void *>(event->window), static_cast<void *>(drawing));
    return false;
  }
  survey_tree_view->grab_focus();
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn *column = nullptr;
  int cell_x = 0, cell_y = 0;
  if (!survey_tree_view->get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y),
                                         path, column, cell_x, cell_y))
    return false;
  // GTK's own handler will not run once this returns true, so the cursor is moved here. The
  // command buttons later read the survey from it.
  survey_tree_view->set_cursor(path, *survey_tree_view->get_column(0), false);
  debug_printf(9, "got path: %s\n", path.to_string().c_str());
  return survey_row_chosen(path, event->button);
}

bool StartPanel::on_survey_tree_key_press(GdkEventKey *event) {
  if (event->type == GDK_KEY_PRESS &&
      (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_Right)) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn *column = nullptr;
    survey_tree_view->get_cursor(path, column);
    // Button 0 marks a keyboard choice. With no cursor row the result is false and GTK handles the
    // key.
    return survey_row_chosen(path, 0);
  }
  debug_printf(39, "ignoring key %d\n", static_cast<int>(event->keyval));
  return false;
}

// The keyboard's menu key counts as choosing the cursor row; no menu is opened here.
bool StartPanel::on_survey_tree_popup_menu() {
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn *column = nullptr;
  survey_tree_view->get_cursor(path, column);
  return survey_row_chosen(path, 0);
}

void StartPanel::open_selected_survey() {
  const std::string path = selected_survey_path();
  if (path.empty()) return;
  // The survey now open gets its chance to be saved first; if that check fails, it stays open and
  // the selected file is not touched.
  if (window->check_file_save_okay("closing it to open the selected survey"))
    window->open_survey_in_new_window(path);
}

void StartPanel::on_mark_clicked() {
  auto [path, state] = selected_survey();
  // Only a ready survey goes back to In Progress. The state is checked again here, not left to the
  // button's visibility.
  if (path.empty() || state != MyApp::READY_TO_UPLOAD) return;
  // The move gives path its new value, so the old one is kept to see whether the moved file is the
  // open survey. If it is, the survey must follow, or it would still name the old place.
  const std::string old_path = path;
  app->move_survey_file(MyApp::IN_PROGRESS, path);
  if (window->survey.file_path == old_path) window->survey.file_path = path;
  refresh_survey_list();
  reset_buttons();
}

void StartPanel::on_upload_clicked() {
  const std::string path = selected_survey_path();
  if (path.empty()) return;
  // The survey open in this window goes through the window's own upload command; any other file is
  // uploaded by its path. The list is rebuilt afterwards whatever the outcome, as the file may
  // have changed folders.
  if (path == window->survey.file_path)
    window->on_upload_this("startp_upload_button");
  else
    window->upload_and_report(path);
  refresh_survey_list();
  reset_buttons();
}

void StartPanel::on_delete_clicked() {
  const std::string path = selected_survey_path();
  // Nothing changes for a heading, an empty cursor or a deletion that did not go through.
  if (path.empty() || !window->confirm_and_delete(path)) return;
  // The open survey's file is gone, so the window moves on to a new survey and the row handling
  // below is skipped.
  if (path == window->survey.file_path) {
    window->start_new_survey();
    return;
  }
  reset_buttons();
  // Path "2" is the Uploaded heading, which a rebuild of the list leaves folded.
  survey_tree_view->expand_row(Gtk::TreeModel::Path("2"), false);
}
