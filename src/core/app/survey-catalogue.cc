/*
 * Turns saved survey files into one-line descriptions and finds files in the survey folders.
 * describe_survey_file() parses and checks a document, read_header() copies the few header values,
 * and describe_header() joins them with names from the region and choice tables. Problems on that
 * path are thrown and end in one handler, which prints the reason and returns an empty text;
 * describe_survey_list() then shows the bare path. The folder functions go by file names and do
 * not parse the surveys.
 */
#include "core/app/survey-catalogue.h"
#include "core/base/i18n.h"
#include "core/survey/survey-file-write.h"

#include <giomm/file.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/markup.h>
#include <libxml++/document.h>
#include <libxml++/nodes/element.h>
#include <libxml++/parsers/domparser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/base/debug.h"
#include "core/app/my-app.h"
#include "core/base/report.h"
#include "core/data/data-defs.h"
#include "core/data/from-csv.h"
#include "core/data/region-info.h"
#include "core/survey/node-reading.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-parser.h"

namespace {

// The header values a description needs, with their values for absent elements.
struct SurveyHeader {
  bool has_member_id = false;
  Glib::ustring member_id;
  Glib::ustring subregion;
  int survey_subtype = 0;
  Glib::ustring year = "0000";
  int month = 0;
  int mday = 0;
  int dive_start = 0;
  int zonecode = 0;
};

// Looks at the direct children of the survey only. A repeated element overwrites the earlier
// value, and an absent one keeps its default.
SurveyHeader read_header(const xmlpp::Element *survey) {
  SurveyHeader header;
  for (const xmlpp::Node *node : survey->get_children()) {
    const auto *element = dynamic_cast<const xmlpp::Element *>(node);
    // Whitespace and comments between elements are nodes too; the cast gives null for them.
    if (element == nullptr) continue;
    // Compared as bytes: a ustring comparison would collate.
    const std::string name = element->get_name().raw();
    const Glib::ustring text = element_text(element);
    if (name == "member_id") {
      header.has_member_id = true;
      header.member_id = text;
    } else if (name == "subregion") {
      header.subregion = text;
    } else if (name == "survey_subtype") {
      header.survey_subtype = leading_int(text.raw());
    } else if (name == "year") {
      header.year = text;
    } else if (name == "month") {
      header.month = leading_int(text.raw());
    } else if (name == "mday") {
      header.mday = element_int(element);
    } else if (name == "dive_start") {
      header.dive_start = element_int(element);
    } else if (name == "zonecode") {
      header.zonecode = element_int(element);
    }
  }
  return header;
}

// Pads with a zero, so 7 becomes "07"; a longer number keeps its digits.
std::string two_digits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

std::string dive_start_label(const DataDefs &defs, int value) {
  const ChoiceList &group = defs.group("divestart");
  // Values and labels are parallel lists, so the index is held to the shorter one. A value without
  // a label gives an empty text.
  for (std::size_t i = 0; i < group.values.size() && i < group.labels.size(); ++i) {
    if (group.values[i] == value) return group.labels[i].raw();
  }
  return std::string();
}

std::string type_or_place(const RegionInfo &regions, const SurveyHeader &header) {
  // A negative subtype is described by the name of the subregion, any other by the name of the
  // subtype.
  if (header.survey_subtype < 0) return regions.subregion_name(header.subregion).raw();
  const std::string name = regions.subtype(header.survey_subtype).name;
  // This throws a std::string, which describe_survey_file() turns into its "File scan: " line.
  if (name.empty()) throw "Bad subtype " + std::to_string(header.survey_subtype);
  return name;
}

std::string describe_header(const MyApp &app, const SurveyHeader &header, bool with_member) {
  const RegionInfo &regions = *app.region_info;
  const RegionFishInfo &fish = regions.fish_info(regions.region_code(header.subregion));
  // A subregion whose fish lists are not loaded ends the description here, so its file counts as
  // unreadable.
  if (!fish.lists_loaded) throw std::string("Bad subregion");
  std::string text;
  if (with_member && !header.member_id.empty())
    text = format_message(_("Member %s - "), header.member_id.c_str());
  text += type_or_place(regions, header);
  // The default year is "0000", so a header without date elements still adds " - 0000-00-00". The
  // date is left out only when the year is an empty text and month and day are both 0.
  if (!header.year.empty() || header.month != 0 || header.mday != 0)
    text +=
        " - " + header.year.raw() + "-" + two_digits(header.month) + "-" + two_digits(header.mday);
  if (header.dive_start > 0)
    text += format_message(_(" at %s"), dive_start_label(*app.data_defs, header.dive_start).c_str());
  // A zone code that is not in the table of this subregion leaves the zone out and is no error.
  const auto zone = fish.zones.find(header.zonecode);
  if (zone != fish.zones.end()) text += " - " + zone->second.raw();
  return text;
}

}  // namespace

std::string describe_survey_file(MyApp &app, const std::string &path, int *member_id) {
  // Set before the first return, so a missing or unparsable file leaves -1 as well.
  if (member_id != nullptr) *member_id = -1;
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return std::string();
  try {
    const auto parser = parse_survey_file(path);
    const auto *survey = check_survey_document(parser->get_document(), app.contact_email);
    const SurveyHeader header = read_header(survey);
    // Assigned before the description is built: a header that fails there, say for an unnamed
    // subtype, still delivers its number along with an empty text.
    if (member_id != nullptr && header.has_member_id)
      *member_id = leading_int(header.member_id.raw());
    return describe_header(app, header, member_id == nullptr);
  } catch (...) {
    // The helpers throw plain strings as well as exception objects, so the handler takes
    // everything and leaves it to capture_error_text() to find the text.
    const std::string why = capture_error_text("Unknown error", "Unknown error");
    std::printf("File scan: %s: %s\n", path.c_str(), why.c_str());
    return std::string();
  }
}

std::vector<std::string> list_ready_to_upload(MyApp &app) {
  const std::string folder = app.survey_dir(MyApp::READY_TO_UPLOAD);
  // Runs before the listing, so that files it removes do not turn up in the result.
  remove_stale_save_files(folder, std::time(nullptr));
  std::vector<std::string> paths;
  try {
    auto entries = Gio::File::create_for_path(folder)->enumerate_children("standard::name");
    while (auto info = entries->next_file()) {
      if (is_unfinished_save_name(info->get_name())) continue;
      paths.push_back(folder + "/" + info->get_name());
      debug_printf(0, "child filename = %s\n", paths.back().c_str());
    }
  } catch (const Glib::Error &error) {
    // Entries read before the failure stay in the list and are still sorted and returned.
    show_error(_("Failed to list the surveys in %s:\n%s"), Glib::Markup::escape_text(folder).c_str(),
               Glib::Markup::escape_text(error.what()).c_str());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string describe_survey_list(MyApp &app, const std::vector<std::string> &paths,
                                 const std::string &current_path) {
  std::string text;
  for (const std::string &path : paths) {
    const std::string description = describe_survey_file(app, path);
    text += description.empty() ? path : description;
    // Compared as exact text, so current_path has to be spelled as it is in paths.
    if (path == current_path) text += _(" (current survey)");

    text += "\n";
  }
  return text;
}

std::string find_moved_survey(MyApp &app, const std::string &origin, MyApp::WhichDir &where) {
  const std::string::size_type slash = origin.rfind('/');
  if (origin.empty() || slash == std::string::npos) return std::string();
  GStatBuf info;
  // Anything still at the old path ends the search. g_lstat() does not follow links, so even a
  // dangling link counts as being there.
  if (g_lstat(origin.c_str(), &info) == 0) return std::string();
  // name keeps its leading slash: "/a/b.xml" splits into "/a" and "/b.xml", ready to be appended
  // to another folder.
  const std::string folder = origin.substr(0, slash), name = origin.substr(slash);
  if (folder != app.survey_dir(MyApp::IN_PROGRESS) &&
      folder != app.survey_dir(MyApp::READY_TO_UPLOAD))
    return std::string();
  // The folder the survey came from is skipped, so one from the upload folder is sought only among
  // the uploaded. `where` stays untouched unless a file is found.
  for (MyApp::WhichDir state : {MyApp::READY_TO_UPLOAD, MyApp::UPLOADED}) {
    const std::string moved = app.survey_dir(state) + name;
    if (app.survey_dir(state) != folder && g_lstat(moved.c_str(), &info) == 0) {
      where = state;
      return moved;
    }
  }
  return std::string();
}
