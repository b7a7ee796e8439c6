#pragma once

#include <gtkmm.h>

#include <string>

#include "core/records/dive-records.h"
#include "gui/base/month-chart.h"

class MyApp;
class PageHost;

// "My Dives": the diver's totals, surveys per month as a bar chart, the life
// list of every species seen and the places surveyed, from the saved surveys
// on this computer. A window of its own over the survey window, not a
// question to answer: it stays while the diver looks around. A survey chosen
// in it opens in the survey window as from the start page.
class MyDivesView : public Gtk::Window {
 public:
  MyDivesView(PageHost &window, MyApp &app);

  // Reads what changed among the saved surveys and shows them all again.
  void refresh();
  // Opens the survey at the cursor of the species' survey list.
  void open_chosen_survey();
  // Asks where and writes the life list; STATUS_CANCELLED when cancelled.
  int export_life_list();

  class LifeColumns : public Gtk::TreeModel::ColumnRecord {
   public:
    LifeColumns() {
      add(name), add(family), add(times_seen), add(first_seen), add(last_seen);
      add(highest), add(region), add(index), add(scientific_name), add(tooltip);
    }
    Gtk::TreeModelColumn<Glib::ustring> name, family, first_seen, last_seen, highest, region;
    Gtk::TreeModelColumn<int> times_seen, index;
    Gtk::TreeModelColumn<Glib::ustring> scientific_name;
    Gtk::TreeModelColumn<Glib::ustring> tooltip;  // the scientific name, as markup
  };
  class SurveyColumns : public Gtk::TreeModel::ColumnRecord {
   public:
    SurveyColumns() { add(date), add(place), add(type), add(state), add(path); }
    Gtk::TreeModelColumn<Glib::ustring> date, place, type, state;
    Gtk::TreeModelColumn<std::string> path;
  };
  class PlaceColumns : public Gtk::TreeModel::ColumnRecord {
   public:
    PlaceColumns() { add(place), add(code), add(surveys), add(species); }
    Gtk::TreeModelColumn<Glib::ustring> place, code;
    Gtk::TreeModelColumn<int> surveys, species;
  };

  DiveRecords records;
  Gtk::Label totals_label;
  Gtk::Label left_out_label;
  MonthChart chart;
  Gtk::SearchEntry search_entry;
  Gtk::TreeView life_tree;
  Gtk::TreeView surveys_tree;
  Gtk::TreeView places_tree;
  Gtk::Label surveys_heading;
  Gtk::Button *open_button = nullptr;
  Gtk::Button export_button;
  Gtk::Button close_button;
  LifeColumns life_columns;
  SurveyColumns survey_columns;
  PlaceColumns place_columns;
  Glib::RefPtr<Gtk::ListStore> life_store;
  Glib::RefPtr<Gtk::TreeModelFilter> life_filter;
  Glib::RefPtr<Gtk::TreeModelSort> life_sorted;
  Glib::RefPtr<Gtk::ListStore> survey_store;
  Glib::RefPtr<Gtk::TreeStore> place_store;

 private:
  void build_layout();
  Gtk::Widget &build_life_page();
  Gtk::Widget &build_places_page();
  void add_life_columns();
  void sort_models(int column, Gtk::SortType order);
  void show_totals();
  void show_chart();
  void show_life_list();
  void show_places();
  void show_species_surveys();
  bool life_row_visible(const Gtk::TreeModel::const_iterator &row) const;
  bool on_key_press_event(GdkEventKey *event) override;

  PageHost &window;
  MyApp &app;
  Glib::ustring search_folded;
};
