/*
 * Runs the page for dive conditions: temperatures, bottom time, visibility, depths, current and
 * habitat. setup_page looks up the widgets, fills the lists that need no region and connects the
 * signals. The habitat list and the instructions come later, once the shared survey holds a region
 * and a survey type. The two depth boxes watch each other so that a snorkel entry in one is
 * carried over to the other, and an edit of the bottom time withdraws its confirmation on another
 * page.
 */
#include "gui/pages/survey-panel2.h"
#include "core/base/i18n.h"

#include "core/base/debug.h"
#include "core/app/my-app.h"
#include "core/data/data-defs.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/base/status.h"
#include "gui/pages/confirm-panel.h"
#include "core/data/data-lookup.h"
#include "gui/base/drop-down-box.h"
#include "core/survey/survey-info-rules.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"

SurveyPanel2::SurveyPanel2(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void SurveyPanel2::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
  keep_window(owner);
  look_up_widgets(builder);
  temp_units_box->fill_pairs(temp_unit_choices(), -1);
  temp_units_box->set_active(0);
  fill_from_group(visibility_box, "visibility");
  fill_from_group(avg_depth_box, "depth");
  fill_from_group(max_depth_box, "depth");
  fill_from_group(current_box, "current");
  habitat_box->set_active(0);
  habitat_descr_label->set_markup(
      _("<i>Please select a survey location on the Survey Info Part 1 tab.</i>"));
  // Connected after the lists are filled, so the first fill does not set off the depth handlers.
  avg_depth_box->signal_changed().connect(sigc::mem_fun(*this, &SurveyPanel2::on_avg_depth_changed));
  max_depth_box->signal_changed().connect(sigc::mem_fun(*this, &SurveyPanel2::on_max_depth_changed));
  bottom_time_entry->signal_changed().connect(
      sigc::mem_fun(*this, &SurveyPanel2::on_bottom_time_changed));
}

void SurveyPanel2::look_up_widgets(const Glib::RefPtr<Gtk::Builder> &builder) {
  instructions_label = lookup_widget<Gtk::Label>(builder, "sp2_instructions");
  surface_temp_entry = lookup_widget<Gtk::Entry>(builder, "surface_temp");
  optional1_label = lookup_widget<Gtk::Label>(builder, "optional1");
  bottom_temp_entry = lookup_widget<Gtk::Entry>(builder, "bottom_temp");
  optional2_label = lookup_widget<Gtk::Label>(builder, "optional2");
  temp_units_box = lookup_derived<DropDownBox>(builder, "temp_units");
  bottom_time_entry = lookup_widget<Gtk::Entry>(builder, "bottom_time");
  visibility_box = lookup_derived<DropDownBox>(builder, "visibility");
  avg_depth_label = lookup_widget<Gtk::Label>(builder, "label_avg_depth");
  avg_depth_box = lookup_derived<DropDownBox>(builder, "avg_depth");
  max_depth_label = lookup_widget<Gtk::Label>(builder, "label_max_depth");
  max_depth_box = lookup_derived<DropDownBox>(builder, "max_depth");
  current_box = lookup_derived<DropDownBox>(builder, "current");
  habitat_box = lookup_derived<DropDownBox>(builder, "habitat");
  habitat_descr_label = lookup_widget<Gtk::Label>(builder, "habitat_descr");
}

// Both depth boxes are filled from the same group, so a label found in one can be selected in the
// other, as the snorkel pairing needs. An unknown group gives an empty list.
void SurveyPanel2::fill_from_group(DropDownBox *box, const char *group) {
  ChoiceList choices = find_or_empty(app->data_defs->groups, group);
  box->fill(choices.values, choices.labels, -1, 0);
}

// The argument is not used; the region comes from the shared survey, so the survey must hold its
// region code before this is called. Without a region the list and the legend stay as they were.
int SurveyPanel2::set_region_habitats(const Glib::ustring &) {
  const Glib::ustring &region = window->survey.region_code;
  if (region.empty())
    return STATUS_INTERNAL_ERROR;
  const HabitatInfo &habitats = *app->habitat_info;
  ChoiceList choices = find_or_empty(habitats.habitat_choices_by_region, region);
  habitat_box->fill(choices.values, choices.labels, -1, 0);
  habitat_descr_label->set_markup(habitat_legend(find_or_empty(habitats.habitats_by_region, region),
                                                 habitats.habitat_names,
                                                 habitats.habitat_descriptions));
  return STATUS_OK;
}

// No survey type counts as one without abundance, so the optional labels are hidden in both cases.
void SurveyPanel2::update_for_survey_type() {
  const SurveySubtype *type = window->survey.survey_type;
  bool has_abundance = type && type->has_abundance;
  instructions_label->set_text(conditions_instructions(has_abundance));
  optional1_label->set_visible(has_abundance);
  optional2_label->set_visible(has_abundance);
}

void SurveyPanel2::set_temp_units(const Glib::ustring &unit) {
  temp_units_box->select_id(temp_unit_id(unit));

}

// lock goes by this list, so a widget added to the page must be added here too or it stays
// editable. The pointers are null until look_up_widgets has run.
std::vector<Gtk::Widget *> SurveyPanel2::all_widgets() const {
  return {instructions_label, surface_temp_entry, optional1_label, bottom_temp_entry,
          optional2_label,    temp_units_box,     bottom_time_entry, visibility_box,
          avg_depth_label,    avg_depth_box,      max_depth_label,  max_depth_box,
          current_box,        habitat_box,        habitat_descr_label};
}

// Everything is switched off first, then the two texts are switched back on.
void SurveyPanel2::lock() {
  for (Gtk::Widget *widget : all_widgets())
    widget->set_sensitive(false);
  // Still readable on an uploaded survey.
  instructions_label->set_sensitive(true);
  habitat_descr_label->set_sensitive(true);
}

// Choosing snorkel as the average depth sets the maximum to snorkel as well and greys it out. The
// average box stays usable and is the way back: picking another depth there frees the maximum
// again.
void SurveyPanel2::on_avg_depth_changed() {
  Glib::ustring avg = avg_depth_box->active_label();
  debug_printf(1, "avg_depth: %s\n", avg.c_str());
  if (avg != snorkel_label) {
    // The greyed-out box is the sign of an earlier snorkel pairing. While it is usable, a new
    // average depth leaves the maximum alone.
    if (!max_depth_box->get_sensitive()) {
      max_depth_box->select_label("");
      max_depth_box->set_sensitive(true);
    }
    return;
  }
  Glib::ustring max = max_depth_box->active_label();
  // Ends the round trip when on_max_depth_changed has just set the average: both boxes say snorkel
  // already, and that handler greys out the maximum itself.
  if (max == snorkel_label)
    return;
  debug_printf(1, "\tmax_depth: %s; setting to %s\n", max.c_str(), snorkel_label);
  max_depth_box->select_label(snorkel_label);
  max_depth_box->set_sensitive(false);
}

// The mirror image of on_avg_depth_changed, for a user who picks snorkel as the maximum first.
// Leaving snorkel is handled only there, so other labels are ignored here.
void SurveyPanel2::on_max_depth_changed() {
  Glib::ustring max = max_depth_box->active_label();
  debug_printf(1, "max_depth: %s\n", max.c_str());
  if (max != snorkel_label)
    return;
  Glib::ustring avg = avg_depth_box->active_label();
  // True when the average box started the change. Without this test and its twin, the two handlers
  // would keep answering each other.
  if (avg == snorkel_label)
    return;
  debug_printf(1, "\tavg_depth: %s; setting to %s\n", avg.c_str(), snorkel_label);
  avg_depth_box->select_label(snorkel_label);
  max_depth_box->set_sensitive(false);
}

// The entry's signal does not tell typing from text set by the program, so both withdraw the
// confirmation.
void SurveyPanel2::on_bottom_time_changed() {
  // An unusual bottom time must be confirmed again after every edit.
  window->confirm_page->confirm_bottom_time->set_active(false);
}
