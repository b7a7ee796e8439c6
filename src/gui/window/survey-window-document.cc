// The survey document of the window: its values gathered from the pages and
// handed to the document writer.
#include "core/survey/survey-info-rules.h"
#include "core/app/my-app.h"
#include "gui/pages/confirm-panel.h"
#include "core/survey/survey-writer.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/window/survey-window.h"

// Collects the entries as they stand, without checking them. Most values come from the widgets of
// the pages, while the subregion, the species view and the abundances come from `survey`, so those
// must be kept current while the user works.
SurveyValues SurveyWindow::gather_survey_values() const {
  SurveyValues values;
  values.member_id = member_page->member_id_entry->get_text();
  values.last_name = member_page->last_name_entry->get_text();
  values.subregion_code = survey.subregion_code;
  const SurveyPanel1 &place = *location_page;
  values.survey_subtype = place.survey_subtype_box->active_id();
  values.year = place.year_box->active_id();
  values.month = place.month_box->active_id();
  values.mday = place.mday_box->active_id();
  values.dive_start = place.dive_start_box->active_id();
  values.zonecode = place.zonecode_entry->get_text();
  const SurveyPanel2 &conditions = *conditions_page;
  values.surface_temp = conditions.surface_temp_entry->get_text();
  values.bottom_temp = conditions.bottom_temp_entry->get_text();
  // The drop-down yields an id, but the document values carry the unit's label, so it is
  // translated here.
  values.temp_units_label = temp_unit_label_of_id(conditions.temp_units_box->active_id());

  values.bottom_time = conditions.bottom_time_entry->get_text();
  values.confirmed = confirm_page->confirm_bottom_time->get_active();
  values.visibility = conditions.visibility_box->active_id();
  values.avg_depth = conditions.avg_depth_box->active_id();
  values.max_depth = conditions.max_depth_box->active_id();
  values.current = conditions.current_box->active_id();
  values.habitat = conditions.habitat_box->active_id();
  // Every rebuild of the listed page takes the view from its drop-down.
  values.species_view = survey.active_view_id;
  // Taken from the survey, where abun_menu records each choice, and not from the rows of the
  // lists.
  values.species_abundance = survey.species_abundance;
  return values;
}

// The leading `::` picks the free function; without it the name would find this method, whose
// parameters differ. The values are gathered anew on each call, so the document reflects the pages
// at that moment.
int SurveyWindow::build_survey_xml(std::string &error_text, bool without_member) {
  return ::build_survey_xml(*app, gather_survey_values(), without_member, survey.document_text,
                            error_text);
}
