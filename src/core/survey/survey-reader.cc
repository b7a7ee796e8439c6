/*
 * Turns a survey document into a flat list of elements in file order, checking each one on the
 * way, and builds the message shown when loading fails. read_survey_file parses and checks the
 * file, then read_survey_elements walks the parser's nodes once and matches each tag against
 * field_names. The subregion read so far is carried from one element to the next, since survey
 * types and old depth values depend on it, so the order of elements in the file matters.
 */
#include "core/survey/survey-reader.h"
#include "core/base/i18n.h"

#include <glibmm/markup.h>
#include <libxml++/document.h>
#include <libxml++/nodes/element.h>
#include <libxml++/parsers/domparser.h>

#include <cstdio>
#include <cstring>

#include "core/base/report.h"
#include "core/data/from-csv.h"
#include "core/survey/node-reading.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-parser.h"

namespace {

struct FieldName {
  SurveyField field;
  const char *name;
};

// Searched in both directions, by name when reading and by field in survey_field_name. A
// SurveyField without a row here would have its tag refused as unknown and its name given as an
// empty string.
constexpr FieldName field_names[] = {
    {SurveyField::member_id, "member_id"},
    {SurveyField::last_name, "last_name"},
    {SurveyField::subregion, "subregion"},
    {SurveyField::survey_subtype, "survey_subtype"},
    {SurveyField::year, "year"},
    {SurveyField::month, "month"},
    {SurveyField::mday, "mday"},
    {SurveyField::dive_start, "dive_start"},
    {SurveyField::zonecode, "zonecode"},
    {SurveyField::surface_temp, "surface_temp"},
    {SurveyField::bottom_temp, "bottom_temp"},
    {SurveyField::temp_units, "temp_units"},
    {SurveyField::bottom_time, "bottom_time"},
    {SurveyField::visibility, "visibility"},
    {SurveyField::depth, "depth"},
    {SurveyField::avg_depth, "avg_depth"},
    {SurveyField::max_depth, "max_depth"},
    {SurveyField::current, "current"},
    {SurveyField::habitat, "habitat"},
    {SurveyField::species_view, "species_view"},
    {SurveyField::ids, "ids"},
};

// Names are compared as bytes: a ustring comparison would collate.
bool find_field(const char *name, SurveyField &field) {
  for (const auto &entry : field_names) {
    if (std::strcmp(name, entry.name) == 0) {
      field = entry.field;
      return true;
    }
  }
  return false;
}

Glib::ustring number_text(int value) { return Glib::ustring(std::to_string(value)); }

// An abundance of 0 must be written as "0": a missing or non-numeric
// attribute also reads as 0 and is refused.
std::pair<int, int> read_species(const xmlNode *node) {
  const int id = node_attribute_int(node, "id");
  const int code = node_attribute_int(node, "abun");
  // abun="0" passes through the second half; abun="" or abun="x" also gives 0 but fails the text
  // comparison, and a negative code fails both halves.
  const bool code_ok = code > 0 || (code == 0 && node_attribute(node, "abun") == "0");
  if (id < 1 || !code_ok)
    throw Glib::ustring::compose(
        _("MAROLA Survey has invalid id (%1) or abundance (%2) for species"), number_text(id),
        number_text(code));
  return {id, code};
}

// Every survey file has hundreds of these: read from the parser's nodes.
std::vector<std::pair<int, int>> read_ids(const xmlNode *ids) {
  std::vector<std::pair<int, int>> species;
  for (const xmlNode *child = ids->children; child; child = child->next) {
    if (node_is_blank_text(child)) continue;
    if (std::strcmp(node_name(child), "species") != 0)
      throw Glib::ustring::compose(_("MAROLA Survey has a problem - unknown tag \"%1\" in ids section"),
                                   Glib::ustring(node_name(child)));
    // Repeated ids are not merged: two entries for one species both reach the caller, in file
    // order.
    species.push_back(read_species(child));
  }
  return species;
}

// Setting up a subregion decides which survey types exist, so a type read
// before any subregion has nothing to be looked up in. The file is refused
// rather than half loaded.
void check_subtype_has_subregion(bool subregion_seen, const std::string &subregion) {
  // A subregion that was never read and one that was read but empty both leave the string empty;
  // the flag keeps their messages apart.
  if (!subregion_seen)
    throw Glib::ustring(
        _("Can't load survey - the survey type (survey_subtype) comes before "
          "the location (subregion)"));
  if (subregion.empty()) throw Glib::ustring(_("Can't load survey - empty subregion!"));
}

}  // namespace

bool legacy_depth_is_max(const std::string &subregion) {
  return subregion == "PNW" || subregion == "CAL";
}

const char *survey_field_name(SurveyField field) {
  for (const auto &entry : field_names) {
    if (entry.field == field) return entry.name;
  }
  return "";
}

std::vector<SurveyElement> read_survey_elements(const xmlpp::Element *survey) {
  std::vector<SurveyElement> elements;
  bool subregion_seen = false;
  std::string subregion;
  for (const xmlNode *element = survey->cobj()->children; element; element = element->next) {
    if (node_is_blank_text(element)) continue;
    SurveyElement value;
    // The node type is tested first because a processing instruction also has a name, its target,
    // and could otherwise pass for a field.
    if (element->type != XML_ELEMENT_NODE || !find_field(node_name(element), value.field))
      throw Glib::ustring::compose(_("MAROLA Survey has unknown tag '%1'"),
                                   Glib::ustring(node_name(element)));
    value.text = node_text(element);
    value.number = leading_int(value.text.raw());
    switch (value.field) {
      case SurveyField::subregion:
        subregion_seen = true;
        // A later subregion replaces this one for the elements that follow it; those already read
        // keep what they were given.
        subregion = value.text.raw();
        break;
      case SurveyField::survey_subtype:
        check_subtype_has_subregion(subregion_seen, subregion);
        value.subregion = subregion;
        break;
      case SurveyField::bottom_time:
        value.confirmed = node_attribute_int(element, "confirmed") != 0;
        break;
      case SurveyField::depth:
        // With no subregion read yet the string is empty and this is false; unlike a survey type,
        // a depth in that position is not refused.
        value.depth_is_max = legacy_depth_is_max(subregion);
        break;
      case SurveyField::ids:
        value.species = read_ids(element);
        break;
      default:
        break;
    }
    elements.push_back(std::move(value));
  }
  return elements;
}

std::vector<SurveyElement> read_survey_file(const std::string &path,
                                            const Glib::ustring &contact_email) {
  // The parser owns the document and its nodes, so it has to stay alive until the elements are
  // read. The returned elements hold their own strings and numbers and do not need it.
  const auto parser = parse_survey_file(path);
  return read_survey_elements(check_survey_document(parser->get_document(), contact_email));
}

int report_survey_load_failure(const std::string &path) {
  const std::string why =
      capture_error_text(_("Unknown error (sorry!)"), _("Unknown error (sorry!)"));
  // Path and reason are passed as arguments, not as part of the format, so a '%' in either is
  // shown as it is.
  return show_error_titled(_("ERROR: Survey NOT loaded!"), "%s: %s",
                           Glib::Markup::escape_text(path).c_str(),
                           Glib::Markup::escape_text(why).c_str());
}
