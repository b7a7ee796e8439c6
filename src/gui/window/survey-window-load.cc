// Loading a saved survey into a new, still hidden window: the file's
// elements go through the real widgets, in file order, so that every page
// reacts as it would to the user's own choices.
#include <cstdio>

#include <glibmm/markup.h>

#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/status.h"
#include "core/data/region-info.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "core/survey/survey-file-write.h"
#include "core/survey/survey-reader.h"
#include "core/survey/survey-writer.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "core/survey/survey-info-rules.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/window/survey-window.h"

namespace {

// A year the drop-down does not offer (an old survey, one from a later
// year) becomes an extra item of this window, so nothing of the file is lost.
void select_year(DropDownBox *box, const Glib::ustring &text) {
  const int year = loaded_year(text);
  if (year == 0) {
    box->select_id(box->none_id);
    return;
  }
  if (!box->select_id(year)) {
    box->add_item(year, Glib::ustring::format(year));
    box->select_id(year);
  }
}

// The legacy single depth: the other depth is left with its empty choice.
void apply_legacy_depth(SurveyPanel2 &conditions, const SurveyElement &e) {
  DropDownBox *kept = e.depth_is_max ? conditions.max_depth_box : conditions.avg_depth_box;
  DropDownBox *cleared = e.depth_is_max ? conditions.avg_depth_box : conditions.max_depth_box;
  cleared->select_label("");
  kept->select_id(e.number);
}

const char *const CANNOT_SAVE_TITLE = N_("Survey Cannot Be Saved As It Is");

bool is_in_folder(const std::string &path, const std::string &folder) {
  const std::string prefix = folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void SurveyWindow::apply_loaded_element(const SurveyElement &e) {
  SurveyPanel1 &place = *location_page;
  SurveyPanel2 &conditions = *conditions_page;
  switch (e.field) {
    case SurveyField::member_id: member_page->member_id_entry->set_text(e.text); break;
    case SurveyField::last_name: member_page->last_name_entry->set_text(e.text); break;
    case SurveyField::subregion:
      debug_printf(0, "loading subregion %s\n", e.text.c_str());
      place.setup_for_subregion(e.text);
      break;
    case SurveyField::survey_subtype: place.select_loaded_survey_type(e.subregion, e.number); break;
    case SurveyField::year: select_year(place.year_box, e.text); break;
    case SurveyField::month: place.month_box->select_id(e.number); break;
    case SurveyField::mday: place.mday_box->select_id(e.number); break;
    case SurveyField::dive_start: place.dive_start_box->select_id(e.number); break;
    case SurveyField::zonecode: place.zonecode_entry->set_text(e.text); break;
    case SurveyField::surface_temp: conditions.surface_temp_entry->set_text(e.text); break;
    case SurveyField::bottom_temp: conditions.bottom_temp_entry->set_text(e.text); break;
    case SurveyField::temp_units: conditions.set_temp_units(e.text); break;
    case SurveyField::bottom_time:
      // The text first: a changed bottom time clears the confirmation.
      conditions.bottom_time_entry->set_text(e.text);
      confirm_page->confirm_bottom_time->set_active(e.confirmed);
      break;
    case SurveyField::visibility: conditions.visibility_box->select_id(e.number); break;
    case SurveyField::depth: apply_legacy_depth(conditions, e); break;
    case SurveyField::avg_depth: conditions.avg_depth_box->select_id(e.number); break;
    case SurveyField::max_depth: conditions.max_depth_box->select_id(e.number); break;
    case SurveyField::current: conditions.current_box->select_id(e.number); break;
    case SurveyField::habitat: conditions.habitat_box->select_id(e.number); break;
    case SurveyField::species_view: listed_page->select_view(e.number); break;
    case SurveyField::ids:
      for (const auto &[id, code] : e.species) {
        debug_printf(2, "loading: species id %d abun %d\n", id, code);
        survey.species_abundance[id] = code;
      }
      break;
  }
}

// A mark the data set cannot record would make every save fail; the diver
// hears which species it is while there is still time to mark it again.
void SurveyWindow::say_why_survey_cannot_be_saved() {
  const std::string text = unwritable_species_text(*app, gather_survey_values());
  if (text.empty()) return;
  show_error_titled(_(CANNOT_SAVE_TITLE), "%s", Glib::Markup::escape_text(text).c_str());
}

int SurveyWindow::load_survey(const std::string &path) {
  try {
    // Taken before reading: a change made after it makes the next save
    // refuse rather than overwrite it.
    const std::string etag = survey_file_etag(path);
    const std::vector<SurveyElement> elements = read_survey_file(path, app->contact_email);
    survey = SurveyState();
    for (const SurveyElement &element : elements) apply_loaded_element(element);

    std::string error_text;
    const int generated = build_survey_xml(error_text, false);
    survey.saved_text_no_member = survey.document_text;
    survey.saved_text = survey.document_text;
    refresh_all_abundances();
    listed_page->expand_marked_families();
    unlisted_page->refresh_species_lists();
    go_to_page(confirm_page->page_number);
    if (is_in_folder(path, app->survey_dir(MyApp::UPLOADED))) set_read_only();
    survey.file_path = path;
    survey.file_etag = etag;
    if (generated != STATUS_OK) say_why_survey_cannot_be_saved();
    return STATUS_OK;
  } catch (...) {
    return report_survey_load_failure(path);
  }
}
