// A saved survey file from anywhere: parsed, checked, read, described, then
// written again; what is written reads back as the same survey and writes the
// same text.
#include <giomm/init.h>
#include <glibmm/error.h>
#include <glibmm/init.h>
#include <libxml++/exceptions/exception.h>
#include <libxml++/parsers/domparser.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/my-app.h"
#include "core/base/status.h"
#include "core/data/region-info.h"
#include "fuzz-support.h"
#include "core/app/survey-catalogue.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-parser.h"
#include "core/survey/survey-reader.h"
#include "core/survey/survey-values.h"
#include "core/survey/survey-writer.h"

namespace {

MyApp *app = nullptr;

// The survey the elements describe, as loading it into a window would set it.
SurveyValues values_of(const std::vector<SurveyElement> &elements) {
  SurveyValues v;
  for (const SurveyElement &e : elements) {
    switch (e.field) {
      case SurveyField::member_id: v.member_id = e.text; break;
      case SurveyField::last_name: v.last_name = e.text; break;
      case SurveyField::subregion: v.subregion_code = e.text.raw(); break;
      case SurveyField::survey_subtype: v.survey_subtype = e.number; break;
      case SurveyField::year: v.year = e.text == "0000" ? 0 : e.number; break;
      case SurveyField::month: v.month = e.number; break;
      case SurveyField::mday: v.mday = e.number; break;
      case SurveyField::dive_start: v.dive_start = e.number; break;
      case SurveyField::zonecode: v.zonecode = e.text; break;
      case SurveyField::surface_temp: v.surface_temp = e.text; break;
      case SurveyField::bottom_temp: v.bottom_temp = e.text; break;
      case SurveyField::temp_units: v.temp_units_label = e.text == "C" ? "Celsius" : "Fahrenheit"; break;
      case SurveyField::bottom_time:
        v.bottom_time = e.text;
        v.confirmed = e.confirmed;
        break;
      case SurveyField::visibility: v.visibility = e.number; break;
      case SurveyField::depth:
        (e.depth_is_max ? v.max_depth : v.avg_depth) = e.number;
        (e.depth_is_max ? v.avg_depth : v.max_depth) = -1;
        break;
      case SurveyField::avg_depth: v.avg_depth = e.number; break;
      case SurveyField::max_depth: v.max_depth = e.number; break;
      case SurveyField::current: v.current = e.number; break;
      case SurveyField::habitat: v.habitat = e.number; break;
      case SurveyField::species_view: v.species_view = e.number; break;
      case SurveyField::ids:
        for (const auto &[id, code] : e.species) v.species_abundance[id] = code;
        break;
    }
  }
  return v;
}

// The elements of a survey text; false when it is refused.
bool read_text(const std::string &text, std::vector<SurveyElement> &elements) {
  try {
    const auto parser = parse_survey_text(text);
    elements = read_survey_elements(check_survey_document(parser->get_document(), app->contact_email));
    return true;
  } catch (const Glib::ustring &) {
  } catch (const xmlpp::exception &) {
  } catch (const Glib::Error &) {
  } catch (const std::exception &) {
  }
  return false;
}

void describe(const std::string &path) {
  int member_id = 0;
  describe_survey_file(*app, path, &member_id);
  describe_survey_file(*app, path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  quiet_process();
  fuzz_dir();
  Glib::init();
  Gio::init();
  app = new MyApp(Glib::RefPtr<Gio::Application>(), fuzz_data_set());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::string path = fuzz_dir() + "input" + SURVEY_FILE_EXTENSION;
  write_bytes(path, data, size);
  describe(path);

  std::vector<SurveyElement> elements;
  if (!read_text(input, elements)) return 0;
  const SurveyValues first = values_of(elements);
  // A survey is saved only once it has a place; without one it is never written.
  if (first.subregion_code.empty()) return 0;
  std::string text, error;
  if (build_survey_xml(*app, first, false, text, error) != STATUS_OK) return 0;
  std::string without_member, ignored;
  FUZZ_CHECK(build_survey_xml(*app, first, true, without_member, ignored) == STATUS_OK);

  // What was written reads back, and writes the very same text again.
  std::vector<SurveyElement> again;
  FUZZ_CHECK(read_text(text, again));
  const SurveyValues second = values_of(again);
  std::string rewritten;
  FUZZ_CHECK(build_survey_xml(*app, second, false, rewritten, error) == STATUS_OK);
  FUZZ_CHECK(rewritten == text);

  // Every marked species is kept; a type without abundance keeps it as present.
  const bool has_abundance = app->region_info->subtype(first.survey_subtype).has_abundance;
  std::map<int, int> kept;
  for (const auto &[id, code] : first.species_abundance)
    if (code != 0) kept[id] = code > 1 && !has_abundance ? 1 : code;
  FUZZ_CHECK(second.species_abundance == kept);
  FUZZ_CHECK(second.subregion_code == first.subregion_code);
  FUZZ_CHECK(second.survey_subtype == first.survey_subtype);

  write_bytes(path, reinterpret_cast<const uint8_t *>(text.data()), text.size());
  describe(path);
  return 0;
}
