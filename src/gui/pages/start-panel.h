#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/app/my-app.h"
#include "gui/pages/survey-page.h"

// The state column's value on heading rows, which name no folder.
constexpr MyApp::WhichDir HEADING_ROW = static_cast<MyApp::WhichDir>(5);

// Column record of the survey list.
class SurveyTreeColumns : public Gtk::TreeModel::ColumnRecord {
public:
  SurveyTreeColumns() {
    add(file_path);
    add(state);
    add(label);
  }
  Gtk::TreeModelColumn<std::string> file_path; // empty on heading rows
  Gtk::TreeModelColumn<MyApp::WhichDir> state;
  Gtk::TreeModelColumn<Glib::ustring> label;
};

// "Start/Open Survey": the saved surveys by state and member, and the
// commands on them.
class StartPanel : public SurveyPage {
public:
  StartPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) override;
  // Rebuilds the list from the state folders; after every save, move,
  // upload and delete.
  void refresh_survey_list();
  // The buttons' state while no survey row is chosen.
  void reset_buttons();
  // Path of the survey at the list's cursor; empty for none or a heading.
  std::string selected_survey_path() const;
  // The surveys an export takes, in the list's order: the one at the cursor,
  // every one under the heading at the cursor, or all without a cursor row.
  std::vector<std::string> chosen_survey_paths() const;
  // Path and state of the cursor row; HEADING_ROW and no path for none.
  std::pair<std::string, MyApp::WhichDir> selected_survey() const;
  // Sets the buttons for the chosen row; false when the path names none.
  bool survey_row_chosen(const Gtk::TreeModel::Path &path, guint button);

  bool on_survey_tree_button_press(GdkEventButton *event);
  bool on_survey_tree_key_press(GdkEventKey *event);
  bool on_survey_tree_popup_menu();
  void open_selected_survey();
  void on_mark_clicked();
  void on_upload_clicked();
  void on_delete_clicked();

  Gtk::TreeView *survey_tree_view = nullptr;
  SurveyTreeColumns survey_columns;
  Glib::RefPtr<Gtk::TreeStore> survey_store;
  Glib::RefPtr<Gtk::TreeSelection> survey_selection;
  Gtk::Button *updates_button = nullptr;
  Gtk::Button *new_survey_button = nullptr;
  Gtk::Button *upload_all_button = nullptr;
  Gtk::Button *edit_view_button = nullptr;
  Gtk::Button *mark_button = nullptr;
  Gtk::Button *upload_button = nullptr;
  Gtk::Button *delete_button = nullptr;
  Gtk::Button *export_button = nullptr;
  Gtk::Button *my_dives_button = nullptr;

private:
  void connect_buttons();
  void add_state_rows(MyApp::WhichDir state, const char *heading);
  void add_file_row(const Gtk::TreeModel::Row &parent, const std::string &path,
                    MyApp::WhichDir state, const std::string &label);
  void set_row_buttons(MyApp::WhichDir state);
};
