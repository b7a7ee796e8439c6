/*
 * Shows a diver's saved surveys as totals, a monthly bar chart, a searchable life list and a tree
 * of places. Data enters through refresh(): it reads the surveys, computes one result into
 * `records`, and the show methods redraw from that shared result. Life list rows pass from a store
 * through a filter and a sorted model to the tree, and a selected row leads by its stored index
 * back to `records`, from which the lower survey list is filled. The constructor builds widgets
 * only, so the view has no data until refresh() runs.
 */
#include "gui/pages/my-dives-view.h"

#include <glib.h>
#include <glibmm/markup.h>

#include "core/app/my-app.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "core/data/from-csv.h"
#include "core/data/region-info.h"
#include "core/export/survey-export.h"
#include "core/records/life-list-export.h"
#include "core/records/record-cache.h"
#include "core/survey/survey-info-rules.h"
#include "gui/base/icons.h"
#include "gui/dialogs/net-dialogs.h"
#include "gui/dialogs/table-file-dialog.h"
#include "gui/pages/page-host.h"

namespace {

// The current month counts as one of these, so show_chart() steps back CHART_MONTHS - 1, or 23, to
// name the first month.
constexpr int CHART_MONTHS = 24;

struct LocalDate {
  int year, month, day;
};

LocalDate today() {
  GDateTime *now = g_date_time_new_now_local();
  const LocalDate date{g_date_time_get_year(now), g_date_time_get_month(now),
                       g_date_time_get_day_of_month(now)};
  g_date_time_unref(now);
  return date;
}

// The month's name in the interface's language, by a strftime format.
// Month names from the catalogue, like the date drop-down's: the C
// library's would stay English wherever the Spanish locale is not installed.
Glib::ustring month_year_text(int year, int month) {
  // TRANSLATORS: a month name and a year, "March 2026".
  return Glib::ustring::compose(_("%1 %2"), month_name(month), year);
}

// A count in the sentence the catalogue chose for it.
Glib::ustring count_text(const char *sentence, int n) { return Glib::ustring::compose(sentence, n); }

// Surveys and dives each pick their own singular or plural before the line is put together: 1
// survey and 3 dives in March 2026 give "March 2026: 1 survey, 3 dives" in English.
Glib::ustring month_counts(int year, int month, const MonthCount &count) {
  return Glib::ustring::compose(_("%1: %2, %3"), month_year_text(year, month),
                                count_text(P_("%1 survey", "%1 surveys", count.surveys), count.surveys),
                                count_text(P_("%1 dive", "%1 dives", count.dives), count.dives));
}

// The scroller is managed, so the caller has to add it to a container, which then deletes it. The
// trees passed in are members of the view and stay owned by it.
Gtk::ScrolledWindow &scrolled(Gtk::Widget &child) {
  auto *scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroll->set_shadow_type(Gtk::SHADOW_IN);
  scroll->add(child);
  return *scroll;
}

// A column of `width` pixels at first (0: as wide as its rows), which the
// user can sort by and resize.
template <typename T>
void add_sorted_column(Gtk::TreeView &tree, const Glib::ustring &title,
                       const Gtk::TreeModelColumn<T> &column, bool expand, int width = 0) {
  // append_column returns the new number of columns, so the one just added sits one below: the
  // first call returns 1 and its column is at 0.
  const int at = tree.append_column(title, column) - 1;
  Gtk::TreeViewColumn *view = tree.get_column(at);
  view->set_sort_column(column);
  view->set_resizable(true);
  view->set_expand(expand);
  if (width > 0) {
    view->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    view->set_fixed_width(width);
  }
}

// "California - Lovers Point": the subregion (its code when the data set
// no longer has it) and the zone when the region's list names it.
Glib::ustring place_text(const RegionInfo &regions, const SurveyRecord &survey) {
  const Glib::ustring subregion = regions.subregion_name(survey.subregion);
  Glib::ustring text = subregion.empty() ? Glib::ustring(survey.subregion) : subregion;
  if (survey.zone_code.empty()) return text;
  // Zone names are kept per region, so the subregion code is first turned into its region's code;
  // the zone code's leading number is then the key into that region's zones.
  const RegionFishInfo &fish = regions.fish_info(regions.region_code(survey.subregion));
  const auto zone = fish.zones.find(leading_int(survey.zone_code));
  return zone == fish.zones.end() ? text : text + " - " + zone->second;
}

}  // namespace

MyDivesView::MyDivesView(PageHost &window, MyApp &app)
    : export_button(_("_Export Life List…"), true),
      close_button(_("_Close"), true),
      window(window),
      app(app) {
  set_title(_("My Dives"));
  set_transient_for(window);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  give_app_icons(*this);
  set_default_size(900, 700);
  build_layout();
}

void MyDivesView::build_layout() {
  export_button.set_tooltip_text(_("Save the life list as a table for a spreadsheet"));
  export_button.signal_clicked().connect([this] { export_life_list(); });
  close_button.signal_clicked().connect([this] { hide(); });
  auto *buttons = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
  buttons->set_layout(Gtk::BUTTONBOX_END);
  buttons->set_spacing(6);
  buttons->pack_start(export_button);
  buttons->pack_start(close_button);
  auto *box_made = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Box &box = *box_made;
  box.set_border_width(12);
  add(box);
  totals_label.set_xalign(0);
  left_out_label.set_xalign(0);
  left_out_label.set_line_wrap(true);
  // Keeps the show_all() below from revealing this label while it is empty; show_totals() shows
  // and hides it.
  left_out_label.set_no_show_all(true);
  chart.get_accessible()->set_name(_("Surveys per month"));
  auto *notebook = Gtk::make_managed<Gtk::Notebook>();
  notebook->append_page(build_life_page(), _("_Life List"), true);
  notebook->append_page(build_places_page(), _("_Places"), true);
  box.pack_start(totals_label, Gtk::PACK_SHRINK);
  box.pack_start(left_out_label, Gtk::PACK_SHRINK);
  box.pack_start(chart, Gtk::PACK_SHRINK);
  box.pack_start(*notebook, Gtk::PACK_EXPAND_WIDGET);
  box.pack_start(*buttons, Gtk::PACK_SHRINK);
  box.show_all();
}

Gtk::Widget &MyDivesView::build_life_page() {
  life_store = Gtk::ListStore::create(life_columns);
  // life_store has to exist first, since sort_models() builds the filter and the sorted model over
  // it and hands the result to the tree.
  sort_models(life_columns.name.index(), Gtk::SORT_ASCENDING);
  add_life_columns();
  life_tree.set_search_column(life_columns.name);
  life_tree.set_tooltip_column(life_columns.tooltip.index());
  life_tree.get_accessible()->set_name(_("Life list"));
  life_tree.get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &MyDivesView::show_species_surveys));
  search_entry.set_placeholder_text(_("Search species, families or regions"));
  search_entry.get_accessible()->set_name(_("Search the life list"));
  search_entry.signal_stop_search().connect([this] { search_entry.set_text(""); });
  search_entry.signal_search_changed().connect([this] {
    // The search text is folded once per change and kept, so life_row_visible() folds only the
    // row's side. life_filter is looked up at each change, which matters because show_life_list()
    // replaces it.
    search_folded = search_entry.get_text().casefold();
    life_filter->refilter();
  });

  survey_store = Gtk::ListStore::create(survey_columns);
  surveys_tree.set_model(survey_store);
  add_sorted_column(surveys_tree, _("Date"), survey_columns.date, false);
  add_sorted_column(surveys_tree, _("Place"), survey_columns.place, true);
  add_sorted_column(surveys_tree, _("Survey type"), survey_columns.type, false);
  add_sorted_column(surveys_tree, _("State"), survey_columns.state, false);
  surveys_tree.get_accessible()->set_name(_("Surveys of the chosen species"));
  surveys_tree.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path &, Gtk::TreeViewColumn *) { open_chosen_survey(); });
  surveys_heading.set_xalign(0);
  surveys_heading.set_text(_("Choose a species to see the surveys where you saw it."));
  open_button = Gtk::make_managed<Gtk::Button>(_("_Open Survey"), true);
  open_button->set_sensitive(false);
  open_button->signal_clicked().connect(sigc::mem_fun(*this, &MyDivesView::open_chosen_survey));
  surveys_tree.get_selection()->signal_changed().connect([this] {
    open_button->set_sensitive(static_cast<bool>(surveys_tree.get_selection()->get_selected()));
  });

  auto *lower = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto *row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  row->pack_start(surveys_heading, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*open_button, Gtk::PACK_SHRINK);
  lower->pack_start(*row, Gtk::PACK_SHRINK);
  lower->pack_start(scrolled(surveys_tree), Gtk::PACK_EXPAND_WIDGET);
  auto *paned = Gtk::make_managed<Gtk::Paned>(Gtk::ORIENTATION_VERTICAL);
  paned->pack1(scrolled(life_tree), true, false);
  paned->pack2(*lower, true, false);
  paned->set_position(230);
  auto *page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  page->set_border_width(6);
  page->pack_start(search_entry, Gtk::PACK_SHRINK);
  page->pack_start(*paned, Gtk::PACK_EXPAND_WIDGET);
  return *page;
}

void MyDivesView::add_life_columns() {
  // Fixed widths and row heights: a life list of hundreds of species is laid
  // out without measuring every row first.
  add_sorted_column(life_tree, _("Species"), life_columns.name, true, 220);
  add_sorted_column(life_tree, _("Family"), life_columns.family, true, 150);
  add_sorted_column(life_tree, _("Times seen"), life_columns.times_seen, false, 90);
  add_sorted_column(life_tree, _("First seen"), life_columns.first_seen, false, 95);
  add_sorted_column(life_tree, _("Last seen"), life_columns.last_seen, false, 95);
  add_sorted_column(life_tree, _("Highest abundance"), life_columns.highest, false, 140);
  add_sorted_column(life_tree, _("Region"), life_columns.region, false, 150);
  // Has to come after the columns: GTK accepts this mode only when every column is already fixed
  // in size, so each call above passes a width above 0.
  life_tree.set_fixed_height_mode(true);
}

Gtk::Widget &MyDivesView::build_places_page() {
  place_store = Gtk::TreeStore::create(place_columns);
  places_tree.set_model(place_store);
  add_sorted_column(places_tree, _("Region and subregion"), place_columns.place, true);
  add_sorted_column(places_tree, _("Code"), place_columns.code, false);
  add_sorted_column(places_tree, _("Surveys"), place_columns.surveys, false);
  add_sorted_column(places_tree, _("Species"), place_columns.species, false);
  places_tree.get_accessible()->set_name(_("Places surveyed"));
  Gtk::ScrolledWindow &scroll = scrolled(places_tree);
  scroll.set_border_width(6);
  return scroll;
}

// Matches part of the name, family, scientific name or region without regard to case: "ROCK" is
// folded to "rock" and found in "Blue Rockfish". The scientific name counts although it has no
// column, so a row may match by text seen only in its tooltip.
bool MyDivesView::life_row_visible(const Gtk::TreeModel::const_iterator &row) const {
  if (search_folded.empty()) return true;
  const Glib::ustring texts[] = {(*row)[life_columns.name], (*row)[life_columns.family],
                                 (*row)[life_columns.scientific_name], (*row)[life_columns.region]};
  for (const Glib::ustring &text : texts)
    if (text.casefold().find(search_folded) != Glib::ustring::npos) return true;
  return false;
}

// `records` is replaced before the show methods run, as all four read it. Indexes stored in the
// old life list rows belong to the old records, so show_life_list() must follow each new
// computation.
void MyDivesView::refresh() {
  const std::vector<const SurveyRecord *> read =
      app.survey_records.records(saved_survey_paths(app), app.contact_email);
  records = compute_dive_records(
      app, read, interface_is_spanish() ? NameLanguage::SPANISH : NameLanguage::ENGLISH);
  show_totals();
  show_chart();
  show_life_list();
  show_places();
  // Opened, the view takes the keys in its search field.
  if (!get_visible()) search_entry.grab_focus();
}

void MyDivesView::show_totals() {
  const int species = static_cast<int>(records.life_list.size());
  const int regions = static_cast<int>(records.regions.size());
  const int surveys = static_cast<int>(records.surveys.size());
  totals_label.set_markup(
      "<span size=\"large\">" +
      Glib::Markup::escape_text(Glib::ustring::compose(
          _("%1  ·  %2  ·  %3  ·  %4"),
          count_text(P_("%1 survey", "%1 surveys", surveys), surveys),
          count_text(P_("%1 dive", "%1 dives", records.dives), records.dives),
          count_text(P_("%1 species", "%1 species", species), species),
          count_text(P_("%1 region", "%1 regions", regions), regions))) +
      "</span>");
  const int damaged = static_cast<int>(records.damaged.size());
  if (damaged == 0) {
    left_out_label.hide();
    return;
  }
  Glib::ustring text = count_text(
      P_("%1 damaged file was left out:", "%1 damaged files were left out:", damaged), damaged);
  Glib::ustring reasons;
  // damaged and damaged_reasons run in step by index. The label gets the names under its heading,
  // and the tooltip gets each name with its reason.
  for (int i = 0; i < damaged; ++i) {
    text += "\n" + records.damaged[i];
    reasons += (i ? "\n" : "") + records.damaged[i] + ": " + records.damaged_reasons[i];
  }
  left_out_label.set_text(text);
  left_out_label.set_tooltip_text(reasons);
  left_out_label.show();
}

void MyDivesView::show_chart() {
  const LocalDate now = today();
  std::vector<MonthChart::Bar> bars;
  Glib::ustring counted;
  int in_range = 0;
  for (const auto &[month, count] : recent_months(records, now.year, now.month, CHART_MONTHS)) {
    const bool first = bars.empty();
    MonthChart::Bar bar;
    bar.value = count.surveys;
    bar.label = short_month_name(month.second);
    // The year goes on a second line under the first bar and each January only: with 24 months
    // ending in March 2026 those are April 2024, January 2025 and January 2026.
    if (first || month.second == 1) bar.label += "\n" + Glib::ustring::format(month.first);
    bar.tooltip = month_counts(month.first, month.second, count);
    // Only months with surveys are listed, parted by semicolons; the closing phrase below covers
    // the rest, and "none" stands alone when in_range stays 0.
    if (count.surveys > 0) counted += (counted.empty() ? "" : "; ") + bar.tooltip;
    in_range += count.surveys;
    bars.push_back(bar);
  }
  const auto from = month_before(now.year, now.month, CHART_MONTHS - 1);
  Glib::ustring description = Glib::ustring::compose(
      _("Surveys per month from %1 to %2: %3."), month_year_text(from.first, from.second),
      month_year_text(now.year, now.month),
      in_range == 0 ? Glib::ustring(_("none")) : counted + "; " + _("no surveys in the other months"));
  chart.set_bars(std::move(bars), description);
}

// The filter and the sorted view are made anew over a list filled while no
// model listens, with the order the user chose: kept over a list refilled
// below them, they re-sorted at every value set and showed the rows in
// reverse.
void MyDivesView::sort_models(int column, Gtk::SortType order) {
  // Rows pass from store to filter to sorted model to tree. The filter is new each time, so it
  // needs its visible function again; search_folded is a member, so a search in progress still
  // applies to the new rows.
  life_filter = Gtk::TreeModelFilter::create(life_store);
  life_filter->set_visible_func(sigc::mem_fun(*this, &MyDivesView::life_row_visible));
  life_sorted = Gtk::TreeModelSort::create(life_filter);
  life_sorted->set_sort_column(column, order);
  life_tree.set_model(life_sorted);
}

void MyDivesView::show_life_list() {
  int column = life_columns.name.index();
  Gtk::SortType order = Gtk::SORT_ASCENDING;
  // The sorted model holds the user's choice of column and direction, so both are read before it
  // is dropped below and handed to sort_models() after the fill.
  life_sorted->get_sort_column_id(column, order);
  life_tree.unset_model();
  life_sorted.reset();
  life_filter.reset();
  life_store = Gtk::ListStore::create(life_columns);
  for (std::size_t i = 0; i < records.life_list.size(); ++i) {
    const LifeListEntry &entry = records.life_list[i];
    Gtk::TreeModel::Row row = *life_store->append();
    row[life_columns.name] = entry.name;
    row[life_columns.family] = entry.family;
    row[life_columns.times_seen] = entry.times_seen;
    row[life_columns.first_seen] = entry.first_seen.text();
    row[life_columns.last_seen] = entry.last_seen.text();
    // Takes the sixth element as the highest abundance, so this column depends on the order in
    // which life_list_fields() returns its fields.
    row[life_columns.highest] = life_list_fields(entry)[5];
    row[life_columns.region] = life_list_region(entry);
    // The position in records.life_list travels with the row, so a selection finds its entry
    // whatever the sort order or filter: the tree's first row may hold index 37.
    row[life_columns.index] = static_cast<int>(i);
    row[life_columns.scientific_name] = entry.scientific_name;
    // GTK reads a tooltip column as markup, so an unescaped ampersand or angle bracket would spoil
    // the tooltip.
    row[life_columns.tooltip] = Glib::Markup::escape_text(entry.scientific_name);
  }
  sort_models(column, order);
  show_species_surveys();
}

void MyDivesView::show_places() {
  place_store->clear();
  const RegionInfo &regions = *app.region_info;
  for (const PlaceRecord &region : records.regions) {
    Gtk::TreeModel::Row row = *place_store->append();
    row[place_columns.place] = region.name.empty() ? region.code : region.name;
    row[place_columns.code] = region.code;
    row[place_columns.surveys] = region.surveys;
    row[place_columns.species] = region.species;
    for (const PlaceRecord &sub : records.subregions) {
      const Glib::ustring of = regions.region_code(sub.code);
      // A subregion goes under the region its code maps to. One with no region code, say "X9", is
      // placed only under a region row whose own code is "X9", so a place unknown to the region
      // data can still appear.
      if (of.empty() ? sub.code != region.code : of.raw() != region.code) continue;
      Gtk::TreeModel::Row child = *place_store->append(row.children());
      child[place_columns.place] = sub.name.empty() ? sub.code : sub.name;
      child[place_columns.code] = sub.code;
      child[place_columns.surveys] = sub.surveys;
      child[place_columns.species] = sub.species;
    }
  }
  places_tree.expand_all();
}

// Runs on each selection change and after each refill of the life list. The list is cleared and
// the button disabled first, so the early return for no selection leaves nothing of the previous
// species.
void MyDivesView::show_species_surveys() {
  survey_store->clear();
  open_button->set_sensitive(false);
  const auto chosen = life_tree.get_selection()->get_selected();
  if (!chosen) {
    surveys_heading.set_text(_("Choose a species to see the surveys where you saw it."));
    return;
  }
  const LifeListEntry &entry = records.life_list[(*chosen)[life_columns.index]];
  surveys_heading.set_text(Glib::ustring::compose(
      P_("%1 was seen in %2 survey:", "%1 was seen in %2 surveys:", entry.times_seen), entry.name,
      entry.times_seen));
  const RegionInfo &regions = *app.region_info;
  for (int index : entry.surveys) {
    const SurveyRecord &survey = records.surveys[index];
    Gtk::TreeModel::Row row = *survey_store->append();
    row[survey_columns.date] = record_date_text(survey.year, survey.month, survey.mday);
    row[survey_columns.place] = place_text(regions, survey);
    row[survey_columns.type] =
        survey.survey_subtype < 0 ? std::string() : regions.subtype(survey.survey_subtype).name;
    // The folder name doubles as the message to translate. An empty one is kept from gettext,
    // which answers an empty message with the catalogue's header.
    row[survey_columns.state] = survey.state_folder.empty() ? Glib::ustring()
                                                            : Glib::ustring(_(survey.state_folder.c_str()));
    // Not shown in any column; open_chosen_survey() reads it to know which file to open.
    row[survey_columns.path] = survey.path;
  }
}

void MyDivesView::open_chosen_survey() {
  const auto chosen = surveys_tree.get_selection()->get_selected();
  if (!chosen) return;
  // Copied out of the row before the view hides and the save question is asked, so later changes
  // to the list cannot alter what is opened. If the answer is no, nothing is opened and the view
  // stays hidden.
  const std::string path = (*chosen)[survey_columns.path];
  hide();
  if (window.check_file_save_okay(_("closing it to open the selected survey")))
    window.open_survey_in_new_window(path);
}

// The whole of `records`, as last refreshed, goes into the file, so a search in the life list does
// not narrow the export. A failure returns what the error dialog returns.
int MyDivesView::export_life_list() {
  const LocalDate now = today();
  const std::string path = ask_table_file(*this, _("Export Life List"),
                                          life_list_file_name(now.year, now.month, now.day), nullptr);
  if (path.empty()) return STATUS_CANCELLED;
  try {
    write_export_file(path, life_list_file_bytes(records, path));
  } catch (...) {
    const std::string why = capture_error_text(_("Unknown error (sorry!)"), _("Unknown error (sorry!)"));
    // The text goes in through "%s", so a percent sign in the path is not taken for a format. Path
    // and reason are escaped before they join the message.
    return show_error_titled(_("Export Failed"), "%s",
                             Glib::ustring::compose(_("Could not export the life list to %1:\n%2"),
                                                    Glib::Markup::escape_text(path),
                                                    Glib::Markup::escape_text(why))
                                 .c_str());
  }
  const int species = static_cast<int>(records.life_list.size());
  run_info_dialog(*this, _("Life List Exported"),
                  Glib::Markup::escape_text(Glib::ustring::compose(
                      P_("Exported %1 species to %2.", "Exported %1 species to %2.", species),
                      species, path)),
                  true, true);
  return STATUS_OK;
}

// Escape has two stages. With text in the focused search field the key goes on to the field, whose
// stop-search signal clears it; a second Escape, or one pressed elsewhere in the view, hides the
// window. Hiding keeps the widgets and records.
bool MyDivesView::on_key_press_event(GdkEventKey *event) {
  // Escape in a search field with text clears the search first.
  const bool searching = search_entry.has_focus() && !search_entry.get_text().empty();
  if (event->keyval == GDK_KEY_Escape && !searching) {
    hide();
    return true;
  }
  return Gtk::Window::on_key_press_event(event);
}
