#pragma once

#include <glibmm/ustring.h>

#include <string>
#include <utility>
#include <vector>

namespace xmlpp {
class Element;
}

// The elements a `survey` element may hold, `depth` being the single depth
// value of older files.
enum class SurveyField {
  member_id,
  last_name,
  subregion,
  survey_subtype,
  year,
  month,
  mday,
  dive_start,
  zonecode,
  surface_temp,
  bottom_temp,
  temp_units,
  bottom_time,
  visibility,
  depth,
  avg_depth,
  max_depth,
  current,
  habitat,
  species_view,
  ids,
};

// One element of a saved survey, ready for a window to apply.
struct SurveyElement {
  SurveyField field = SurveyField::member_id;
  Glib::ustring text;      // element_text
  int number = 0;          // element_int
  bool confirmed = false;  // bottom_time: its `confirmed` attribute is not 0
  // depth: the subregion read before it keeps its maximum depth here.
  bool depth_is_max = false;
  // survey_subtype: the subregion the type belongs to.
  std::string subregion;
  // ids: (species id, abundance code) in document order.
  std::vector<std::pair<int, int>> species;
};

// Reads the children of a checked `survey` element in document order. Throws
// a Glib::ustring message for an unknown tag, a foreign node in `ids`, an
// invalid species, or a survey type that comes before its subregion (or
// after an empty one): that survey cannot be set up, and refusing the file
// keeps the program, and any survey open in it, alive.
// Nothing is applied anywhere, so a file that fails changes nothing; the
// debug lines of loading ("loading subregion", "loading: species id") belong
// to whoever applies the elements.
std::vector<SurveyElement> read_survey_elements(const xmlpp::Element *survey);

// Parses the file, runs the structural checks and reads its elements; throws
// what they throw (a Glib::ustring message, a Glib::FileError, or an error of
// the XML library).
std::vector<SurveyElement> read_survey_file(const std::string &path,
                                            const Glib::ustring &contact_email);

// Reports, inside a catch block, why loading `path` failed: title
// "ERROR: Survey NOT loaded!", text "<path>: <reason>" (escaped, since a
// reason may quote the file's own '<' or '&'). Returns STATUS_ERROR.
int report_survey_load_failure(const std::string &path);

// The subregion codes whose legacy `depth` is the maximum depth.
bool legacy_depth_is_max(const std::string &subregion);

// The element's name in the document.
const char *survey_field_name(SurveyField field);
