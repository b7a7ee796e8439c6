#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtkmm.h>

#include "gui/species/species-host.h"
#include "gui/species/species-list.h"

class StartPanel;
class MemberPanel;
class SurveyPanel1;
class SurveyPanel2;
class ListedPanel;
class UnlistedPanel;
class ConfirmPanel;

// The survey window as its pages see it: the other pages, the window's
// buttons and species lists, and the operations a page asks the window for.
// SurveyWindow is the one implementation; the pages know no more of it.
class PageHost : public SpeciesHost {
 public:
  explicit PageHost(BaseObjectType *cobject) : SpeciesHost(cobject) {}

  virtual void update_title() = 0;
  virtual void start_new_survey() = 0;
  virtual bool check_file_save_okay(const Glib::ustring &reason) = 0;
  // New rows for a species list, each species with the code the survey gives it.
  virtual void fill_species_list(SpeciesList &list,
                                 const std::vector<struct SpeciesListEntry> &entries) = 0;
  virtual bool on_species_activated(Gtk::TreeView *tree, const Glib::RefPtr<Gtk::TreeModel> &model,
                                    const Gtk::TreeModel::Path &path, guint button,
                                    guint32 event_time) = 0;
  virtual void abun_menu(int code) = 0;
  // The abundance menu of a survey type, made when first asked for; null
  // where the type has no choices.
  virtual Gtk::Menu *abundance_menu(int subtype) = 0;
  virtual int upload_and_report(const std::string &path) = 0;
  virtual void upload_all_ready() = 0;
  virtual void on_upload_this(const Glib::ustring &action_name) = 0;
  virtual int check_for_updates(int choice) = 0;
  virtual int open_survey_in_new_window(const std::string &path) = 0;
  virtual bool confirm_and_delete(const std::string &path) = 0;
  virtual int export_surveys_dialog() = 0;
  // Shows "My Dives" over the window, read afresh.
  virtual void show_my_dives() = 0;

  Gtk::Notebook *notebook = nullptr;
  Gtk::Button *save_button = nullptr;
  Gtk::Button *ready_button = nullptr;
  Gtk::Button *upload_button = nullptr;
  Gtk::Button *back_button = nullptr;
  Gtk::Button *next_button = nullptr;

  StartPanel *start_page = nullptr;
  MemberPanel *member_page = nullptr;
  SurveyPanel1 *location_page = nullptr;
  SurveyPanel2 *conditions_page = nullptr;
  ListedPanel *listed_page = nullptr;
  UnlistedPanel *unlisted_page = nullptr;
  ConfirmPanel *confirm_page = nullptr;

  // The species the active view lists, and every species the survey type admits.
  SpeciesList listed_list;
  SpeciesList unlisted_list;
  // Every row of each.
  Glib::RefPtr<Gtk::TreeModel> listed_store = listed_list.all();
  Glib::RefPtr<Gtk::TreeModel> unlisted_store = unlisted_list.all();

  // Indexed by survey subtype id; null where a subtype has no choices or its
  // menu was not needed yet (abundance_menu makes it).
  std::vector<std::unique_ptr<Gtk::Menu>> abundance_menus;
  Gtk::Menu *current_abundance_menu = nullptr;
  int abundance_target_species = -1;
};
