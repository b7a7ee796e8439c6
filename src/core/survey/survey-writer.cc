/*
 * Builds the XML text of a survey from plain values and the data tables, and finds beforehand the
 * marks that would make that fail. generate assembles the tree in a fixed order: root attributes,
 * header, conditions, then species. build_survey_xml wraps it and turns anything thrown into a
 * status and a message. add_species and unwritable_species both go through written_code and
 * ResponseIds, so the check and the writer agree on which marks are refused; a change to one path
 * has to keep the other in step.
 */
#include "core/survey/survey-writer.h"
#include "core/base/i18n.h"

#include <libxml++/document.h>
#include <libxml++/nodes/element.h>

#include <cstdio>

#include "core/base/report.h"
#include "core/base/status.h"
#include "core/base/version.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-tables.h"
#include "core/data/region-fish-info.h"
#include "core/data/region-info.h"
#include "core/survey/survey-document.h"
#include "core/survey/trim-blanks.h"

namespace {

// Species of this invertebrate type take their response ids from the
// choices of this survey subtype, whatever the survey's own type.
constexpr int8_t SHARED_CHOICES_INVERT_TYPE = 2;
constexpr int SHARED_CHOICES_SUBTYPE = 99;

// The format must take exactly one int. Results longer than 31 bytes are cut, which leaves ample
// room for any plain number but limits a translated format such as the one in species_name.
Glib::ustring format_int(const char *format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// XML 1.0 has no way to hold most control characters; a survey whose text
// held one (pasted into an entry) would be saved but could never be opened
// again, so they are left out.
Glib::ustring xml_text(const Glib::ustring &text) {
  // The loop goes by Unicode character, not byte, so accented letters survive. Tab, line feed and
  // carriage return are the only characters below 0x20 that are kept.
  Glib::ustring kept;
  for (gunichar c : text) {
    if ((c >= 0x20 && c != 0xFFFE && c != 0xFFFF) || c == '\t' || c == '\n' || c == '\r')
      kept.push_back(c);
  }
  return kept;
}

void add_text_child(xmlpp::Element *parent, const char *name, const Glib::ustring &text) {
  parent->add_child(name)->add_child_text(xml_text(text));
}

// "Celsius" gives "C" and "Fahrenheit" gives "F"; with no unit chosen "F" is written, so a saved
// survey has a unit even when the user picked none.
Glib::ustring temp_units_text(const Glib::ustring &label) {
  return label.empty() ? Glib::ustring("F") : label.substr(0, 1);
}

void add_root_attributes(xmlpp::Element *root) {
  char version[32];
  std::snprintf(version, sizeof version, "%d.%d", SURVEY_FORMAT_MAJOR, SURVEY_FORMAT_MINOR);
  root->set_attribute("version", version);
  root->set_attribute("software_version", PROGRAM_VERSION);
  root->set_attribute("software_build", BUILD_STAMP);
  root->set_attribute("software_platform", SURVEY_SOFTWARE_PLATFORM);
}

void add_header_elements(xmlpp::Element *survey, const SurveyValues &v, bool without_member) {
  // Without the member both elements are still written, only empty, so the document keeps the same
  // structure either way.
  add_text_child(survey, "member_id", without_member ? "" : trim_blanks(v.member_id));
  add_text_child(survey, "last_name", without_member ? "" : trim_blanks(v.last_name));
  // The subregion has to come before survey_subtype: read_survey_elements refuses a file where the
  // type is met first.
  add_text_child(survey, "subregion", v.subregion_code);
  add_text_child(survey, "survey_subtype", format_int("%d", v.survey_subtype));
  // Padding gives fixed widths for ordinary dates: year 2024, month 3, day 7 become "2024", "03"
  // and "07". A date part left at 0 becomes "0000" or "00".
  add_text_child(survey, "year", format_int("%04d", v.year));
  add_text_child(survey, "month", format_int("%02d", v.month));
  add_text_child(survey, "mday", format_int("%02d", v.mday));
  add_text_child(survey, "dive_start", format_int("%d", v.dive_start));
  add_text_child(survey, "zonecode", trim_blanks(v.zonecode));
}

void add_condition_elements(xmlpp::Element *survey, const SurveyValues &v) {
  add_text_child(survey, "surface_temp", trim_blanks(v.surface_temp));
  add_text_child(survey, "bottom_temp", trim_blanks(v.bottom_temp));
  add_text_child(survey, "temp_units", temp_units_text(v.temp_units_label));
  // Built by hand because the element also needs an attribute; its text therefore has to go
  // through xml_text here, as add_text_child does for the others.
  xmlpp::Element *bottom_time = survey->add_child("bottom_time");
  bottom_time->add_child_text(xml_text(trim_blanks(v.bottom_time)));
  bottom_time->set_attribute("confirmed", v.confirmed ? "1" : "0");
  // From here on the values are drop-down codes, and one with no selection is written as "-1"
  // rather than left out.
  add_text_child(survey, "visibility", format_int("%d", v.visibility));
  add_text_child(survey, "avg_depth", format_int("%d", v.avg_depth));
  add_text_child(survey, "max_depth", format_int("%d", v.max_depth));
  add_text_child(survey, "current", format_int("%d", v.current));
  add_text_child(survey, "habitat", format_int("%d", v.habitat));
  add_text_child(survey, "species_view", format_int("%d", v.species_view));
}

// Where the response ids of the survey's species come from.
class ResponseIds {
 public:
  // The lists are looked up once and kept by reference, so the tables must outlive this object.
  ResponseIds(const DataTables &tables, const SurveyValues &v)
      : region_fish(tables.region_info->fish_info(
            tables.region_info->region_code(Glib::ustring(v.subregion_code)))),
        own_choices(tables.abundance_choices->choices(v.survey_subtype)),
        shared_choices(tables.abundance_choices->choices(SHARED_CHOICES_SUBTYPE)) {}

  // False when the tables hold no entry for the code.
  bool find(int species_id, int code, int &response_id) const {
    const bool shared =
        region_fish.species_by_id(species_id).invertebrate_type == SHARED_CHOICES_INVERT_TYPE;
    const auto &choices = shared ? shared_choices : own_choices;
    // The code is used as an index, so it is checked first: a list of size 5 accepts 0 to 4. On
    // false, response_id is left untouched. On true it may still be 0 or less, which the callers
    // have to test.
    if (code < 0 || code >= static_cast<int>(choices.size())) return false;
    response_id = choices[code].response_id;
    return true;
  }

 private:
  const RegionFishInfo &region_fish;
  const AbundanceChoiceList &own_choices;
  const AbundanceChoiceList &shared_choices;
};

// The code written for a mark: a survey type without abundance records
// every species as seen.
int written_code(const DataTables &tables, const SurveyValues &v, int marked_code) {
  const bool has_abundance = tables.region_info->subtype(v.survey_subtype).has_abundance;
  // For a type without abundance a mark of 3 is written as 1, while 0 and 1 stay as they are; for
  // a type with abundance 3 stays 3.
  return marked_code > 1 && !has_abundance ? 1 : marked_code;
}

void add_species(xmlpp::Element *survey, const DataTables &tables, const SurveyValues &v) {
  xmlpp::Element *ids = survey->add_child("ids");
  const ResponseIds responses(tables, v);
  // The map runs in ascending species id, whatever the order of marking, which helps equal values
  // give equal text.
  for (const auto &[species_id, marked_code] : v.species_abundance) {
    if (marked_code == 0) continue;
    const int code = written_code(tables, v, marked_code);
    xmlpp::Element *species = ids->add_child("species");
    species->set_attribute("id", format_int("%04d", species_id));
    species->set_attribute("abun", format_int("%d", code));
    int response_id = 0;
    // The id and abun attributes are already set at this point, so a code outside the list keeps
    // its mark and lacks only resp. The reader takes id and abun alone, so nothing is lost on
    // reopening.
    if (!responses.find(species_id, code, response_id)) continue;
    // Throwing here abandons the whole document, not just this species. unwritable_species uses
    // the same test to name such marks in advance.
    if (response_id <= 0)
      throw "Internal error: abun " + format_int("%d", code) + " -> resp " +
          format_int("%d", response_id) + "?!";
    species->set_attribute("resp", format_int("%d", response_id));
  }
}

Glib::ustring species_name(const DataTables &tables, const SurveyValues &v, int species_id) {
  const SpeciesEntry &entry =
      tables.region_info
          ->fish_info(tables.region_info->region_code(Glib::ustring(v.subregion_code)))
          .species_by_id(species_id);
  if (!entry.common_name.empty()) return entry.common_name;
  if (!entry.scientific_name.empty()) return entry.scientific_name;
  return format_int(_("species %d"), species_id);
}

std::string generate(const DataTables &tables, const SurveyValues &values, bool without_member) {
  xmlpp::Document document("1.0");
  xmlpp::Element *root = document.create_root_node(SURVEY_ROOT_NAME);
  add_root_attributes(root);
  xmlpp::Element *survey = root->add_child("survey");
  add_header_elements(survey, values, without_member);
  add_condition_elements(survey, values);
  add_species(survey, tables, values);
  // The formatted output puts white space between elements; the reader skips those blank text
  // nodes.
  return document.write_to_string_formatted("UTF-8").raw();
}

}  // namespace

int build_survey_xml(const DataTables &tables, const SurveyValues &values, bool without_member,
                     std::string &document_text, std::string &error_text) {
  error_text.clear();
  try {
    // The assignment happens only once generate has returned, so a failure part way leaves the
    // caller's previous text intact.
    document_text = generate(tables, values, without_member);
    return STATUS_OK;
  } catch (...) {
    error_text = capture_error_text(_("Unknown xml-generation error (sorry!)"),
                                    _("Unknown xml-generation exception (sorry!)"));
    return STATUS_ERROR;
  }
}

std::vector<int> unwritable_species(const DataTables &tables, const SurveyValues &values) {
  std::vector<int> found;
  const ResponseIds responses(tables, values);
  for (const auto &[species_id, marked_code] : values.species_abundance) {
    if (marked_code == 0) continue;
    int response_id = 0;
    // Both conditions are needed: when find returns false the mark can be written without resp, so
    // it is not reported.
    if (responses.find(species_id, written_code(tables, values, marked_code), response_id) &&
        response_id <= 0)
      found.push_back(species_id);
  }
  return found;
}

std::string unwritable_species_text(const DataTables &tables, const SurveyValues &values) {
  const std::vector<int> ids = unwritable_species(tables, values);
  if (ids.empty()) return std::string();
  Glib::ustring names;
  for (size_t i = 0; i < ids.size(); i++) {
    // With three names the separators are ", " and then " and ", giving "A, B and C"; with two it
    // is just "A and B".
    if (i > 0) names += i + 1 == ids.size() ? _(" and ") : ", ";
    names += species_name(tables, values, ids[i]);
  }
  const Glib::ustring type = tables.region_info->subtype(values.survey_subtype).name;
  // The number of species picks the singular or plural sentence; both must keep %1 for the names
  // and %2 for the survey type.
  return Glib::ustring::compose(
             P_("This survey cannot be saved as it is: the abundance marked for %1 is not one "
                "that the survey type \"%2\" can record with the data files now in use.\n\n"
                "Choose the abundance of this species again on the species pages (or clear it), "
                "then save the survey.",
                "This survey cannot be saved as it is: the abundances marked for %1 are not ones "
                "that the survey type \"%2\" can record with the data files now in use.\n\n"
                "Choose the abundance of these species again on the species pages (or clear it), "
                "then save the survey.",
                ids.size()),
             names, type)
      .raw();
}
