#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm.h>

#include "core/app/my-app.h"
#include "gui/pages/page-host.h"
#include "core/survey/save-mode.h"
#include "core/survey/survey-file-name.h"
#include "core/survey/survey-values.h"

class MyApp;
class StartPanel;
class MemberPanel;
class SurveyPanel1;
class SurveyPanel2;
class ListedPanel;
class UnlistedPanel;
class ConfirmPanel;
class SurveyPage;
class HttpClient;
struct DiveKey;
struct SpeciesListEntry;
struct SurveyElement;
class WindowRecovery;
class MyDivesView;

// The document window: one survey on seven notebook pages.  Operations of
// other subsystems (saving, loading, species trees, uploads) are members
// too; each lives in a file beside its subsystem.
class SurveyWindow : public PageHost {
public:
  SurveyWindow(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);
  ~SurveyWindow() override;

  void setup_window(const Glib::RefPtr<Gtk::Builder> &builder, MyApp *application);

  void update_title() override;
  void set_read_only();
  void go_to_page(int number);
  int current_page() const;
  int page_count() const;

  void on_switch_page(Gtk::Widget *page, guint number);
  void on_back_clicked();
  void on_next_clicked();
  void on_upload_this(const Glib::ustring &action_name) override;

  // Uploads, the update check and the data update (net/survey-window-upload.cc).
  int upload_survey_file(const std::string &path);
  int upload_and_report(const std::string &path) override;
  void on_upload_clicked();
  void upload_all_ready() override;
  int upload_surveys(const std::vector<std::string> &paths);
  int check_for_updates(int choice) override;
  // Whether the dive may go (up or to "Ready To Upload"): true when no
  // earlier upload of it is known or the diver answers Yes to sending it
  // again. `naming`, when not empty, names the survey above the question
  // (survey-window-duplicates.cc).
  bool may_send_dive(const DiveKey &dive, const std::string &path, const std::string &naming);
  bool may_upload_file(const std::string &path, bool name_it);
  int download_and_install_data(HttpClient &client, const std::string &address);
  void rebuild_on_new_data();

  // The survey document from the pages' values into survey.document_text
  // (survey-window-document.cc).
  SurveyValues gather_survey_values() const;
  int build_survey_xml(std::string &error_text, bool without_member);

  // Abundance popup item chosen: the code is the choice's abun value.
  void abun_menu(int code) override;

  // Species stores and trees (species/species-selection.cc, species-activation.cc).
  void fill_species_list(SpeciesList &list,
                         const std::vector<SpeciesListEntry> &entries) override;
  void refresh_all_abundances();
  bool on_species_activated(Gtk::TreeView *tree, const Glib::RefPtr<Gtk::TreeModel> &model,
                            const Gtk::TreeModel::Path &path, guint button,
                            guint32 event_time) override;
  bool on_species_button_press(GdkEventButton *event, Gtk::TreeView *tree, const char *tree_name,
                               bool wide_debug) override;
  bool on_species_key_press(GdkEventKey *event, Gtk::TreeView *tree) override;
  bool on_species_popup_menu(Gtk::TreeView *tree) override;
  void read_name_display() override;
  void render_id_cell(Gtk::CellRenderer *renderer, const Gtk::TreeModel::iterator &row) override;

  // Menus and actions (survey-window-menus.cc).
  bool build_menus();
  void add_menu_action(const Glib::ustring &name, const Glib::ustring &label);
  using ActionHandler = void (SurveyWindow::*)(const Glib::ustring &);
  void add_action(const Glib::ustring &name, const Glib::ustring &label,
                  const Glib::ustring &tooltip, ActionHandler handler,
                  const Gtk::StockID &stock);
  void add_toggle_action(const Glib::ustring &name, const Glib::ustring &label,
                         const Glib::ustring &tooltip, ActionHandler handler,
                         const Gtk::StockID &stock);
  void on_unimplemented_action(const Glib::ustring &action_name);
  void on_view_toolbar(const Glib::ustring &action_name);
  void on_help_instructions(const Glib::ustring &action_name);
  void on_help_release_notes(const Glib::ustring &action_name);
  void on_help_contact(const Glib::ustring &action_name);
  void on_help_about(const Glib::ustring &action_name);

  // Commands whose work comes with the survey files, uploads and updates.
  void on_file_open(const Glib::ustring &action_name);
  void on_file_delete(const Glib::ustring &action_name);
  void on_file_new(const Glib::ustring &action_name);
  void on_save_for_later(const Glib::ustring &action_name);
  void on_save_for_upload(const Glib::ustring &action_name);
  void on_upload_all(const Glib::ustring &action_name);
  void on_file_close(const Glib::ustring &action_name);
  void on_file_quit(const Glib::ustring &action_name);
  void on_check_for_updates(const Glib::ustring &action_name);
  // Exporting saved surveys to a spreadsheet table (survey/survey-window-export.cc):
  // the start page's chosen survey, heading, or all; STATUS_CANCELLED when
  // the save dialog was cancelled or there was nothing to export.
  void on_export_surveys(const Glib::ustring &action_name);
  int export_surveys_dialog() override;
  // "My Dives" (survey-window-records.cc): one view per window, made when
  // first shown and read afresh each time.
  void show_my_dives() override;
  void on_view_my_dives(const Glib::ustring &action_name);
  std::unique_ptr<MyDivesView> my_dives_view;
  // Loading, saving, opening and closing surveys (survey/survey-window-*.cc).
  bool survey_has_changes();
  int load_survey(const std::string &path);
  void apply_loaded_element(const SurveyElement &element);
  void say_why_survey_cannot_be_saved();
  bool check_file_save_okay(const Glib::ustring &reason) override;
  int save_survey(MyApp::WhichDir folder, SaveMode mode);
  void write_survey_file(MyApp::WhichDir folder, std::string tied_path, std::string &target,
                         bool as_new = false);
  int offer_save_as_new(MyApp::WhichDir folder, SaveMode mode, const std::string &refused);
  // Saves into `folder` as a new file, whatever file the window was tied to.
  int save_as_new_survey(MyApp::WhichDir folder, SaveMode mode);
  SurveyNameParts survey_name_parts() const;
  // The member of the last save in any run (survey-window-member.cc): fills
  // empty member entries, keeping the survey unchanged; true when it did.
  bool fill_remembered_member();
  void remember_saved_member();
  // The member id entry, else the last name entry while empty, else the
  // location page's first field.
  Gtk::Widget &first_empty_member_field();
  void record_saved_file(const std::string &path, const std::string &etag);
  void remove_moved_copy(const std::string &old_path, const std::string &old_etag,
                         const std::string &new_path);
  void show_saved_dialog(SaveMode mode);
  int open_survey_dialog();
  int open_survey_in_new_window(const std::string &path) override;
  Gtk::Menu *abundance_menu(int subtype) override;
  void start_new_survey() override;
  void carry_over_into(SurveyWindow &fresh);
  void close_survey();
  void quit_program();
  void delete_survey_dialog();
  bool confirm_and_delete(const std::string &path) override;

  // Recovery copies of unsaved changes (survey/survey-window-recovery.cc):
  // written shortly after the last change, on a page switch and before a
  // question that may end the window; removed once nothing is unsaved.
  void setup_recovery();
  void write_recovery_copy();
  void forget_recovery_copy();
  void forget_recovery_copies_of(const std::string &path);
  std::shared_ptr<WindowRecovery> recovery;

  // The ready and upload buttons follow every change of the pages once the
  // confirmation page has checked the survey (one check per idle moment).
  void follow_validity_of(Gtk::Widget &widget);
  void note_validity_change();
  void check_validity();
  bool validity_pending = false;

  // Says in a debug line that an operation is not part of this build yet.
  void not_available_yet(const char *operation);


  std::unique_ptr<Gtk::AboutDialog> about_dialog;
  std::unique_ptr<Gtk::Dialog> contact_dialog;
  std::unique_ptr<Gtk::Dialog> instructions_dialog;
  Gtk::Box *window_box = nullptr;
  Gtk::Label *instructions_label = nullptr;

  Glib::ustring base_title;


  std::map<Glib::ustring, Glib::RefPtr<Gtk::Action>> actions;
  std::map<Glib::ustring, Glib::RefPtr<Gtk::ToggleAction>> toggle_actions;
  Glib::RefPtr<Gtk::ActionGroup> action_group;
  Glib::RefPtr<Gtk::UIManager> ui_manager;
  Gtk::Widget *menubar = nullptr;
  Gtk::Widget *toolbar = nullptr;


  // Puts every page into its tab now, for code that reaches into the widgets
  // of a window that has not been shown.
  void fill_all_pages() {
    while (fill_next_page()) {
    }
  }

protected:
  bool on_delete_event(GdkEventAny *event) override;
  bool on_key_press_event(GdkEventKey *event) override;

private:
  template <class Page>
  void attach_page(const Glib::RefPtr<Gtk::Builder> &builder, Page *&page, const char *id,
                   const char *title);
  void add_page(SurveyPage *page, const Glib::RefPtr<Gtk::Builder> &builder, const char *title);
  void look_up_dialogs(const Glib::RefPtr<Gtk::Builder> &builder);
  void build_abundance_menus();
  void connect_buttons(const Glib::RefPtr<Gtk::Builder> &builder);
  void attach_pages(const Glib::RefPtr<Gtk::Builder> &builder);
  void set_version();
  void give_icons();
  void record_baselines();
  // Puts a page's content into its tab's scroller, once.
  void fill_page(int number);
  bool fill_next_page();
  void show_help_text(const char *path, const char *missing_format, const Glib::ustring &title);

  // The pages belong to the builder's widgets; keep it as long as they live.
  Glib::RefPtr<Gtk::Builder> layout;
  // Set once the destructor runs: the widgets' own teardown emits signals
  // (page switches, focus moves) that must find nothing to do.
  bool taking_down = false;
  // By page number: the scroller and the page still to go into it.
  std::vector<std::pair<Gtk::ScrolledWindow *, SurveyPage *>> unfilled_pages;
};

// Builds a hidden, fully set up window from the layout file; any problem
// with the layout ends the program.
SurveyWindow *create_survey_window(MyApp &app);
