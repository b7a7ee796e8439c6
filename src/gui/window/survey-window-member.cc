// The member remembered from the last save: a new survey in a later run
// starts with the member id and last name filled in.
#include "core/app/remembered-member.h"
#include "core/survey/trim-blanks.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/window/survey-window.h"

bool SurveyWindow::fill_remembered_member() {
  Gtk::Entry &id = *member_page->member_id_entry;
  Gtk::Entry &name = *member_page->last_name_entry;
  if (!remembering_member() || !id.get_text().empty() || !name.get_text().empty()) return false;
  const std::optional<RememberedMember> member = read_remembered_member(remembered_member_path());
  if (!member) return false;
  id.set_text(member->member_id);
  name.set_text(member->last_name);
  // Filled in by the program, so the survey still counts as unchanged.
  std::string error_text;
  build_survey_xml(error_text, true);
  survey.saved_text_no_member = survey.document_text;
  build_survey_xml(error_text, false);
  survey.saved_text = survey.document_text;
  return true;
}

void SurveyWindow::remember_saved_member() {
  if (!remembering_member()) return;
  const RememberedMember member{trim_blanks(member_page->member_id_entry->get_text()).raw(),
                                trim_blanks(member_page->last_name_entry->get_text()).raw()};
  if (member.member_id.empty() && member.last_name.empty()) return;
  const std::string path = remembered_member_path();
  const std::optional<RememberedMember> known = read_remembered_member(path);
  if (known && known->member_id == member.member_id && known->last_name == member.last_name) return;
  write_remembered_member(path, member);
}

Gtk::Widget &SurveyWindow::first_empty_member_field() {
  if (member_page->member_id_entry->get_text().empty()) return *member_page->member_id_entry;
  if (member_page->last_name_entry->get_text().empty()) return *member_page->last_name_entry;
  return *location_page->subregion_box;
}
