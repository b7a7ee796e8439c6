/*
 * Sets up the survey location page and connects its widgets to the handlers that carry the user's
 * choices onward. setup_page has to run before the page is used, since it stores the window, looks
 * up the widgets and fills the lists. Location, type and zone changes go to the page's own
 * handlers, while the date and dive start boxes only refresh the window title. One shared flag
 * holds the guarded handlers back until the setup is finished.
 */
#include "gui/pages/survey-panel1.h"

#include "core/app/my-app.h"
#include "core/data/data-defs.h"
#include "core/data/region-info.h"
#include "core/data/data-lookup.h"
#include "gui/base/drop-down-box.h"
#include "core/survey/survey-info-rules.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"

SurveyPanel1::SurveyPanel1(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

// The date, dive start and subregion lists are filled before their signals are connected, so the
// first fill runs no handler.
void SurveyPanel1::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
  keep_window(owner);
  look_up_widgets(builder);
  // Dive starts begin with the seventh definition, the usual morning dive.
  ChoiceList dive_starts = find_or_empty(app->data_defs->groups, "divestart");
  dive_start_box->fill(dive_starts.values, dive_starts.labels, -1, 6);
  fill_date_lists();
  for (DropDownBox *box : {month_box, mday_box, year_box, dive_start_box})
    box->signal_changed().connect(sigc::mem_fun(*window, &PageHost::update_title));

  const ChoiceList &subregions = app->region_info->subregion_choices;
  subregion_box->fill(subregions.values, subregions.labels, -1, 0);
  subregion_box->signal_changed().connect(sigc::mem_fun(*this, &SurveyPanel1::on_subregion_changed));
  // This box is connected while still empty; setup_for_subregion fills it.
  survey_subtype_box->signal_changed().connect(
      sigc::mem_fun(*this, &SurveyPanel1::on_survey_subtype_changed));

  // Survey types and zones depend on the subregion, so these three stay off until
  // setup_for_subregion turns them on.
  survey_subtype_box->set_sensitive(false);
  zonecode_entry->set_sensitive(false);
  zone_search_entry->set_sensitive(false);
  zone_name_label->set_text("");
  zone_name_status_label->set_text("");
  zonecode_entry->signal_changed().connect(sigc::mem_fun(*this, &SurveyPanel1::on_zonecode_changed));
  zone_search_entry->signal_changed().connect(
      sigc::mem_fun(*this, &SurveyPanel1::on_zone_search_changed));
  // The tree is empty at this point because no region is set, not because a search failed.
  no_geog_matches_label->hide();
  set_up_zone_tree();
  // The flag starts out true, and clearing it last keeps the guarded handlers quiet through the
  // whole setup.
  triggers_suppressed = false;
}

void SurveyPanel1::look_up_widgets(const Glib::RefPtr<Gtk::Builder> &builder) {
  subregion_box = lookup_derived<DropDownBox>(builder, "subregion");
  survey_subtype_box = lookup_derived<DropDownBox>(builder, "survey_subtype");
  month_box = lookup_derived<DropDownBox>(builder, "month");
  mday_box = lookup_derived<DropDownBox>(builder, "mday");
  year_box = lookup_derived<DropDownBox>(builder, "year");
  dive_start_box = lookup_derived<DropDownBox>(builder, "dive_start");
  zonecode_entry = lookup_widget<Gtk::Entry>(builder, "zonecode");
  zone_name_status_label = lookup_widget<Gtk::Label>(builder, "zone_name_status");
  zone_name_label = lookup_widget<Gtk::Label>(builder, "zone_name");
  zone_search_entry = lookup_widget<Gtk::Entry>(builder, "zone_search");
  no_geog_matches_label = lookup_widget<Gtk::Label>(builder, "no_geog_matches");
  geog_tree_view = lookup_widget<Gtk::TreeView>(builder, "geog_tree");
}

// The year list is worked out from the current year once, when the page is set up.
void SurveyPanel1::fill_date_lists() {
  month_box->fill_pairs(month_choices(), 0);
  month_box->choose_digits_by_id(true);
  mday_box->fill_pairs(day_choices(), 0);
  year_box->fill_pairs(year_choices(current_local_year()), 0);
}

// Only the display text gets a visible column. The id and name are stored in each row for
// on_geog_cursor_changed to read.
void SurveyPanel1::set_up_zone_tree() {
  geog_store = Gtk::TreeStore::create(geog_columns);
  geog_tree_view->set_model(geog_store);
  geog_tree_view->append_column("Geographic Zone", geog_columns.display);
  geog_tree_view->signal_cursor_changed().connect(
      sigc::mem_fun(*this, &SurveyPanel1::on_geog_cursor_changed));
  geog_selection = geog_tree_view->get_selection();
}

// setup_for_subregion makes the type box and the zone entry usable again, so a page that is to
// stay locked must be locked after it.
void SurveyPanel1::lock() {
  for (Gtk::Widget *widget : std::initializer_list<Gtk::Widget *>{
           subregion_box, survey_subtype_box, month_box, mday_box, year_box, dive_start_box,
           zonecode_entry, zone_name_status_label, zone_name_label, zone_search_entry,
           no_geog_matches_label, geog_tree_view})
    widget->set_sensitive(false);
  // Zones stay browsable; picking one no longer changes an uploaded survey.
  zone_search_entry->set_sensitive(true);
  geog_tree_view->set_sensitive(true);
}

// The page is brought to the front first, so the widget is on view when it takes the focus.
void SurveyPanel1::go_to_page_with_focus(Gtk::Widget *widget) {
  window->notebook->set_current_page(page_number);
  widget->grab_focus();
}
