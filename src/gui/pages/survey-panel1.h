#pragma once

#include "gui/pages/survey-page.h"

class DropDownBox;

// Column record of the geographic zone tree.
class GeogTreeColumns : public Gtk::TreeModel::ColumnRecord {
public:
  GeogTreeColumns() {
    add(geog_id);
    add(name);
    add(display);
  }
  Gtk::TreeModelColumn<int> geog_id;
  Gtk::TreeModelColumn<Glib::ustring> name;
  Gtk::TreeModelColumn<Glib::ustring> display;
};

// "Survey Info Part 1": location, survey type, date, dive start and zone.
// Its subregion and survey-type handlers drive the other pages.
class SurveyPanel1 : public SurveyPage {
public:
  SurveyPanel1(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) override;
  void lock();
  void go_to_page_with_focus(Gtk::Widget *widget);

  // Cross-page cascade (survey-panel1-cascade.cc).
  void on_subregion_changed();
  void setup_for_subregion(const Glib::ustring &code);
  void on_survey_subtype_changed();
  void survey_subtype_changed();
  // Loading: selects a saved survey type, offering it again when the data
  // set now hides it.
  void select_loaded_survey_type(const Glib::ustring &subregion, int type_id);

  // Zones (survey-panel1-zones.cc).
  void on_zonecode_changed();
  void on_zone_search_changed();
  void on_geog_cursor_changed();
  void fill_zone_tree();

  Glib::ustring zone_name;
  bool zone_known = false;
  // Set while the program itself changes the location widgets, so their
  // handlers leave the cascade to whoever is making the change.
  bool triggers_suppressed = true;

  GeogTreeColumns geog_columns;
  Glib::RefPtr<Gtk::TreeStore> geog_store;

  DropDownBox *subregion_box = nullptr;
  DropDownBox *survey_subtype_box = nullptr;
  DropDownBox *month_box = nullptr;
  DropDownBox *mday_box = nullptr;
  DropDownBox *year_box = nullptr;
  DropDownBox *dive_start_box = nullptr;
  Gtk::Entry *zonecode_entry = nullptr;
  Gtk::Label *zone_name_status_label = nullptr;
  Gtk::Label *zone_name_label = nullptr;
  Gtk::Entry *zone_search_entry = nullptr;
  Gtk::Label *no_geog_matches_label = nullptr;
  Gtk::TreeView *geog_tree_view = nullptr;
  Glib::RefPtr<Gtk::TreeSelection> geog_selection;

private:
  void look_up_widgets(const Glib::RefPtr<Gtk::Builder> &builder);
  void fill_date_lists();
  void set_up_zone_tree();
  // Trigger suppression: true (after a debug line) when the handler must
  // not react.
  bool suppressed(const char *handler) const;
  void suppress_triggers(const char *by);
  void release_triggers(const char *by);
  void reset_survey_for(const Glib::ustring &code);
  bool species_loss_accepted(int count);
  // Asks before a new survey type hides marked species; on Yes drops them.
  bool type_change_accepted(int id);
};
