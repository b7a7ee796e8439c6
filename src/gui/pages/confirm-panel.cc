/*
 * Checks the survey and shows the result next to a read-only summary. Values are read afresh from
 * the other pages' widgets and the shared survey state, judged by validate_survey_values, and the
 * verdict is then spread over caption and value labels, the two species trees and the send
 * buttons. A full validation redraws the page; once one has run, follow_validity can refresh the
 * buttons alone. Labels are coloured from remembered markup, so marks can be added and removed
 * again. setup_page must come first, as the other methods use the widgets it looks up.
 */
#include "core/survey/survey-info-rules.h"
#include "core/base/i18n.h"
#include "gui/pages/confirm-panel.h"

#include "core/base/debug.h"
#include "core/app/my-app.h"
#include "core/data/data-params.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "core/species/abundance.h"
#include "core/species/row-colours.h"
#include "core/species/survey-validation.h"
#include "core/survey/trim-blanks.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"

ConfirmPanel::ConfirmPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

// Builds both widget names from one item name: "member_id" finds the caption
// "conf_label_member_id" and the value "conf_member_id". The names in the UI file must keep this
// pattern.
ConfirmPanel::Line ConfirmPanel::look_up_line(const Glib::RefPtr<Gtk::Builder> &builder,
                                              const char *item) {
  const std::string caption = std::string("conf_label_") + item;
  const std::string value = std::string("conf_") + item;
  Line line;
  line.caption = lookup_widget<Gtk::Label>(builder, caption.c_str());
  line.value = lookup_widget<Gtk::Label>(builder, value.c_str());
  return line;
}

void ConfirmPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
  keep_window(owner);
  confirm_instructions = lookup_widget<Gtk::Label>(builder, "confirm_instructions");
  member_id = look_up_line(builder, "member_id");
  last_name = look_up_line(builder, "last_name");
  survey_type = look_up_line(builder, "survey_type");
  survey_date = look_up_line(builder, "survey_date");
  dive_start = look_up_line(builder, "dive_start");
  zone_code = look_up_line(builder, "zone_code");
  conf_zone_name = lookup_widget<Gtk::Label>(builder, "conf_zone_name");
  surface_temp = look_up_line(builder, "surface_temp");
  bottom_temp = look_up_line(builder, "bottom_temp");
  bottom_time = look_up_line(builder, "bottom_time");
  confirm_bottom_time = lookup_widget<Gtk::CheckButton>(builder, "confirm_bottom_time");
  visibility = look_up_line(builder, "visibility");
  avg_depth = look_up_line(builder, "avg_depth");
  max_depth = look_up_line(builder, "max_depth");
  current = look_up_line(builder, "current");
  habitat = look_up_line(builder, "habitat");
  total_species = look_up_line(builder, "total_species");
  conf_listed_box = lookup_widget<Gtk::Box>(builder, "conf_listed_box");
  conf_listed_species = lookup_widget<Gtk::Label>(builder, "conf_listed_species");
  Gtk::TreeView *listed_tree = lookup_widget<Gtk::TreeView>(builder, "conf_listed_tree");
  conf_unlisted_box = lookup_widget<Gtk::Box>(builder, "conf_unlisted_box");
  conf_unlisted_species = lookup_widget<Gtk::Label>(builder, "conf_unlisted_species");
  Gtk::TreeView *unlisted_tree = lookup_widget<Gtk::TreeView>(builder, "conf_unlisted_tree");

  // The tick is one of the values that gather_values collects, so changing it calls for a new
  // verdict.
  confirm_bottom_time->signal_toggled().connect(
      sigc::mem_fun(*this, &ConfirmPanel::validate_survey));
  // Both boxes stay hidden until show_summary has a count above zero for them.
  conf_listed_box->hide();
  conf_unlisted_box->hide();

  // The views filter lists owned by the window through rules that are members of this panel. Only
  // pointers to the rules are passed, so the rules must last as long as the filters.
  prepare_summary(conf_listed_tree, listed_tree, window->listed_list, &listed_marked);
  listed_filter = conf_listed_tree.refilter();
  prepare_summary(conf_unlisted_tree, unlisted_tree, window->unlisted_list, &unlisted_marked);
  unlisted_filter = conf_unlisted_tree.refilter();
}

void ConfirmPanel::prepare_summary(SpeciesTreeView &view, Gtk::TreeView *tree, SpeciesList &list,
                                   SpeciesRule *rule) {
  view.prepare(window, tree);
  // The summary shares the page with the survey's items; names wrap to fit.
  view.wrap_names_to_fit();
  view.filter_by(list, rule);
  tree->signal_cursor_changed().connect(
      sigc::bind(sigc::mem_fun(*this, &ConfirmPanel::on_summary_cursor_changed), &view));
  // The first handler runs before the toolkit's own focus handling and the second after it. A
  // cursor change made in between finds taking_focus set, and on_summary_cursor_changed ignores
  // it.
  tree->signal_grab_focus().connect([this] { taking_focus = true; }, false);
  tree->signal_grab_focus().connect([this] { taking_focus = false; }, true);
}

void ConfirmPanel::detach_filters() {
  conf_listed_tree.detach();
  conf_unlisted_tree.detach();
}

// Rewrites the label only when taking the marks away changes something. The raw bytes are compared
// because Glib::ustring's own comparison goes by the locale's collation, which may treat different
// texts as equal.
void ConfirmPanel::unmark_label(Gtk::Label *label) {
  const Glib::ustring text = written_markup(label);
  const Glib::ustring plain = unmarked_text(text);
  if (plain.raw() != text.raw()) show_markup(label, plain);
}

void ConfirmPanel::mark_label(Gtk::Label *label) {
  show_markup(label, marked_text(written_markup(label)));
}

// A label that show_markup has not touched yet has no entry, so its current text, as set by the UI
// file, is the starting point. Later the label itself holds the recoloured markup and must not be
// read back.
Glib::ustring ConfirmPanel::written_markup(Gtk::Label *label) const {
  const auto it = written.find(label);
  return it == written.end() ? label->get_label() : it->second;
}

void ConfirmPanel::show_markup(Gtk::Label *label, const Glib::ustring &markup) {
  written[label] = markup;
  label->set_markup(red_in_colour(markup.raw(), error_colour()));
}

namespace {

Rgb rgb_of(const GdkRGBA &c) { return {c.red, c.green, c.blue}; }

}  // namespace

// Takes the theme's error colour and hands it to readable_colour together with the text and
// background colours. It is worked out anew at each call, so a theme change shows at the next
// redraw of a label.
std::string ConfirmPanel::error_colour() const {
  // The labels stand on the window's own background.
  GtkWidget *self = const_cast<GtkWidget *>(GTK_WIDGET(gobj()));
  GtkStyleContext *page = gtk_widget_get_style_context(self);
  GtkStyleContext *ground = gtk_widget_get_style_context(gtk_widget_get_toplevel(self));
  // These values stand when the theme defines no "error_color": a dark red, with black text.
  GdkRGBA error{0.8, 0, 0, 1}, text{0, 0, 0, 1};
  gtk_style_context_lookup_color(page, "error_color", &error);
  gtk_style_context_get_color(page, gtk_style_context_get_state(page), &text);
  GdkRGBA *back = nullptr;
  // The style context hands out an allocated copy of the colour, which has to be freed below.
  gtk_style_context_get(ground, gtk_style_context_get_state(ground),
                        GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &back, nullptr);
  Rgb behind{1, 1, 1};
  if (back) {
    // A fully transparent background says nothing about what is seen behind the text, so white is
    // kept.
    if (back->alpha > 0) behind = rgb_of(*back);
    gdk_rgba_free(back);
  }
  return hex_colour(readable_colour(rgb_of(error), rgb_of(text), behind));
}

namespace {

// The document's rule, so that what passes here is what the file holds.
std::string trimmed(const Gtk::Entry *entry) { return trim_blanks(entry->get_text()).raw(); }

}  // namespace

// Takes a snapshot of the fields as they are now; nothing is cached between calls. Typed entries
// are trimmed, while drop-downs give their active label, their id, or both where the rules need
// both, as for the depths. The member, location and conditions pages must be set up before this
// runs.
ValidationValues ConfirmPanel::gather_values() const {
  const SurveyState &survey = window->survey;
  const MemberPanel *member = window->member_page;
  const SurveyPanel1 *location = window->location_page;
  const SurveyPanel2 *conditions = window->conditions_page;
  ValidationValues v;
  v.member_id = trimmed(member->member_id_entry);
  v.last_name = trimmed(member->last_name_entry);
  v.survey_type = location->survey_subtype_box->active_label();
  v.year = location->year_box->active_id();
  v.month = location->month_box->active_id();
  v.mday = location->mday_box->active_id();
  v.dive_start = location->dive_start_box->active_label();
  v.zone_code = trimmed(location->zonecode_entry);
  v.zone_name = location->zone_name;
  v.surface_temp = trimmed(conditions->surface_temp_entry);
  v.bottom_temp = trimmed(conditions->bottom_temp_entry);
  v.temp_units = temp_unit_label_of_id(conditions->temp_units_box->active_id());

  v.bottom_time = trimmed(conditions->bottom_time_entry);
  v.bottom_time_confirmed = confirm_bottom_time->get_active();
  v.visibility = conditions->visibility_box->active_label();
  v.avg_depth = conditions->avg_depth_box->active_label();
  v.avg_depth_id = conditions->avg_depth_box->active_id();
  v.max_depth = conditions->max_depth_box->active_label();
  v.max_depth_id = conditions->max_depth_box->active_id();
  v.current = conditions->current_box->active_label();
  v.habitat = conditions->habitat_box->active_label();
  v.has_survey_type = survey.survey_type != nullptr;
  // The type is tested first because no survey type may have been chosen yet.
  v.type_has_abundance = survey.survey_type && survey.survey_type->has_abundance;

  const SpeciesViews *views = app->species_views;
  const int view = survey.active_view_id;
  // Guards the index below: with 5 views the ids 0 to 4 pass, while -1 and 5 do not. For an
  // unknown view the count gets a null member set instead.
  const bool known = views && view >= 0 && view < static_cast<int>(views->view_members.size());
  const MarkedCounts counts =
      count_marked_species(survey.species_abundance, known ? &views->view_members[view] : nullptr);
  v.listed_count = counts.listed;
  v.unlisted_count = counts.unlisted;
  return v;
}

// Marks or unmarks the caption on every call, so a caption marked by an earlier validation loses
// its mark once the item is right.
void ConfirmPanel::show_line(const Line &line, const ItemVerdict &verdict) {
  if (verdict.marked) {
    mark_label(line.caption);
  } else {
    unmark_label(line.caption);
  }
  if (verdict.plain) {
    // Plain text goes through set_text, so a "<" or "&" typed by the user appears as it is. The
    // remembered markup is dropped, or written_markup would later return a text the label no
    // longer shows.
    written.erase(line.value);
    line.value->set_text(verdict.value);
  } else {
    show_markup(line.value, verdict.value);
  }
}

// Stores the verdict in the shared survey state as well as setting the buttons. A survey already
// uploaded stays valid but cannot be sent again: valid and uploaded gives two insensitive buttons.
void ConfirmPanel::set_send_buttons(bool valid) {
  SurveyState &survey = window->survey;
  survey.is_valid = valid;
  const bool can_send = survey.is_valid && !survey.is_uploaded;
  window->ready_button->set_sensitive(can_send);
  window->upload_button->set_sensitive(can_send);
}

void ConfirmPanel::follow_validity() {
  // Before the first full validation the page has shown no verdict, so the buttons are left as
  // they are.
  if (!checked) return;
  const DataParams *params = app->data_params;
  set_send_buttons(
      validate_survey_values(
          gather_values(),
          [params](const std::string &name) { return params ? params->param(name) : 0; },
          std::time(nullptr))
          .valid);
}

// Runs the full check and redraws the page from it. The values are gathered once, so the verdict
// and the species counts shown below come from the same snapshot.
void ConfirmPanel::validate_survey() {
  checked = true;
  const ValidationValues values = gather_values();
  const DataParams *params = app->data_params;
  const SurveyVerdict verdict = validate_survey_values(
      values, [params](const std::string &name) { return params ? params->param(name) : 0; },
      std::time(nullptr));

  show_line(member_id, verdict.member_id);
  show_line(last_name, verdict.last_name);
  show_line(survey_type, verdict.survey_type);
  show_line(survey_date, verdict.survey_date);
  show_line(dive_start, verdict.dive_start);
  show_line(zone_code, verdict.zone_code);
  show_markup(conf_zone_name, verdict.zone_name);
  show_line(surface_temp, verdict.surface_temp);
  show_line(bottom_temp, verdict.bottom_temp);
  show_line(bottom_time, verdict.bottom_time);
  // The verdict may carry no label, in which case the check button keeps the one it has.
  if (verdict.confirm_label) confirm_bottom_time->set_label(*verdict.confirm_label);
  confirm_bottom_time->set_visible(verdict.confirm_visible);
  show_line(visibility, verdict.visibility);
  show_line(avg_depth, verdict.avg_depth);
  show_line(max_depth, verdict.max_depth);
  show_line(current, verdict.current);
  show_line(habitat, verdict.habitat);
  show_line(total_species, verdict.total_species);

  set_send_buttons(verdict.valid);
  show_markup(confirm_instructions, verdict.instructions);
  show_summary(values.listed_count, values.unlisted_count);
  // Must follow show_summary, which has removed the columns of both trees; without this the
  // summary lists would stay blank.
  update_columns();
}

// Filters both species lists again and shows their counts. The columns are left off for
// update_columns to put back, so do not call this on its own.
void ConfirmPanel::show_summary(int listed, int unlisted) {
  // Without columns, re-filtering redraws nothing.
  conf_listed_tree.tree->remove_all_columns();
  conf_unlisted_tree.tree->remove_all_columns();
  listed_filter = conf_listed_tree.refilter();
  conf_listed_tree.tree->expand_all();
  conf_listed_species->set_text(Glib::ustring::compose(_("Listed Species: %1"), listed));
  // A list without marked species disappears together with its heading.
  conf_listed_box->set_visible(listed > 0);
  unlisted_filter = conf_unlisted_tree.refilter();
  conf_unlisted_tree.tree->expand_all();
  conf_unlisted_species->set_text(Glib::ustring::compose(_("Unlisted Species: %1"), unlisted));
  conf_unlisted_box->set_visible(unlisted > 0);
}

// Folds or unfolds a heading row when the cursor lands on it, by click or by key. The view is
// bound in by prepare_summary, so one handler serves both trees.
void ConfirmPanel::on_summary_cursor_changed(SpeciesTreeView *view) {
  if (taking_focus) return;
  Gtk::TreeModel::iterator it = view->selection->get_selected();
  if (!it) return;
  const SpeciesTreeColumns &c = window->species_columns;
  const int id = (*it)[c.species_id];
  if (debug_level > 29) {
    const Glib::ustring name = (*it)[c.common_name_markup];
    debug_printf(29, "species selected: id %d: %s\n", id, name.c_str());
  }
  // Only rows with a negative id fold; a row with id 0 or above is left alone.
  if (id >= 0) return;
  const Gtk::TreeModel::Path path = view->tree->get_model()->get_path(it);
  if (view->tree->row_expanded(path)) {
    view->tree->collapse_row(path);
  } else {
    view->tree->expand_row(path, false);
  }
}

// Rebuilds the columns of both trees, then opens the rows again. Names are fitted last because
// that needs the new columns in place.
void ConfirmPanel::update_columns() {
  update_species_columns(window, {&conf_listed_tree, &conf_unlisted_tree}, _("Number seen"));
  conf_listed_tree.tree->expand_all();
  conf_unlisted_tree.tree->expand_all();
  conf_listed_tree.fit_names();
  conf_unlisted_tree.fit_names();
}
