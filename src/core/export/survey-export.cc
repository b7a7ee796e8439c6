/*
 * Turns saved survey files into one flat table, written as CSV or as a workbook. A path is parsed
 * into a ReadSurvey, which holds either the survey's values or the reason it failed. ExportWriter
 * then turns those values into rows by looking up labels in the data tables, and passes them to a
 * TableWriter. It writes headings on construction, takes surveys through add(), and must be closed
 * with finish(), which hands back the counts. The "below" variants first walk folders and sort
 * their files. Place and species cells are cached inside one writer, so the data tables must
 * outlive it.
 */
#include "core/export/survey-export.h"

#include "core/base/i18n.h"

#include <dirent.h>
#include <libxml++/document.h>
#include <libxml++/nodes/element.h>
#include <libxml++/parsers/domparser.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <utility>

#include "core/base/report.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-file-info.h"
#include "core/data/data-defs.h"
#include "core/data/data-tables.h"
#include "core/data/from-csv.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/export/table-writer.h"
#include "core/export/xlsx-table.h"
#include "core/net/upload-history.h"
#include "core/net/upload-receipt.h"
#include "core/survey/csv-table.h"
#include "core/survey/node-reading.h"
#include "core/survey/survey-document.h"
#include "core/survey/survey-file-write.h"
#include "core/survey/survey-parser.h"
#include "core/survey/survey-reader.h"

namespace {

// The position in this array is the sort rank in folder_rank, whose loop bound of 3 and fallback
// rank of 3 must change with the number of entries. The text "Uploaded" is also compared in
// upload_date_of.
const char *const STATE_FOLDERS[] = {"In Progress", "Ready To Upload", "Uploaded"};

// What one survey file says, as loading it would set the pages; -1 stands
// for a drop-down with nothing chosen.
struct ExportedSurvey {
  std::string file_name;
  std::string state_folder;
  // Kept as the text in the file, so a value goes into its cell as written. Only the lookups and
  // the date turn zone_code and year into numbers.
  std::string member_id, last_name, subregion, year, zone_code;
  std::string surface_temp, bottom_temp, temp_units, bottom_time;
  // Zero is outside the ranges iso_date accepts for month and mday, so a survey without them gets
  // a shorter date, not a wrong one.
  int survey_subtype = -1, month = 0, mday = 0, dive_start = -1;
  int visibility = -1, avg_depth = -1, max_depth = -1, current = -1, habitat = -1;
  // (id, abundance code) by id, later duplicates winning
  std::vector<std::pair<int, int>> species;
};

// One file as read for the table: what the start page files it under, and
// the survey or why it was left out.
struct ReadSurvey {
  // Serves as the sort key in read_folder_files. It is set before the rows are read, so a file
  // that fails later still sorts under its member, while one that fails to parse stays at -1.
  int member_id = -1;
  std::string path;
  // Decides which other fields count: when true, survey is filled and reason is empty; when false,
  // survey is blank and reason says why.
  bool ok = false;
  ExportedSurvey survey;
  std::string reason;
};

std::string name_of(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the direct parent folder: "/data/Uploaded/a.xml" gives "Uploaded". A bare file name,
// or a file directly under "/", has no parent name and gives an empty string.
std::string folder_name_of(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::string();
  return name_of(path.substr(0, slash));
}

// Looks at the direct parent only. "/data/Uploaded/a.xml" gives "Uploaded", but
// "/data/Uploaded/2023/a.xml" gives an empty string, and with it an empty upload date.
std::string state_folder_of(const std::string &path) {
  const std::string folder = folder_name_of(path);
  for (const char *state : STATE_FOLDERS)
    if (folder == state) return folder;
  return std::string();
}

// Copies one element into the survey. A repeated element overwrites the earlier value, except for
// species, which pile up here and are reduced to one entry per id by settle_species afterwards.
void apply(ExportedSurvey &survey, const SurveyElement &element) {
  const std::string text = element.text.raw();
  switch (element.field) {
    case SurveyField::member_id:
      survey.member_id = text;
      break;
    case SurveyField::last_name:
      survey.last_name = text;
      break;
    case SurveyField::subregion:
      survey.subregion = text;
      break;
    case SurveyField::survey_subtype:
      survey.survey_subtype = leading_int(text);
      break;
    case SurveyField::year:
      survey.year = text;
      break;
    case SurveyField::month:
      survey.month = element.number;
      break;
    case SurveyField::mday:
      survey.mday = element.number;
      break;
    case SurveyField::dive_start:
      survey.dive_start = element.number;
      break;
    case SurveyField::zonecode:
      survey.zone_code = text;
      break;
    case SurveyField::surface_temp:
      survey.surface_temp = text;
      break;
    case SurveyField::bottom_temp:
      survey.bottom_temp = text;
      break;
    case SurveyField::temp_units:
      // Anything other than exactly "C", an empty text included, counts as "F".
      survey.temp_units = text == "C" ? "C" : "F";
      break;
    case SurveyField::bottom_time:
      survey.bottom_time = text;
      break;
    case SurveyField::visibility:
      survey.visibility = element.number;
      break;
    // Writing one side also resets the other to -1, so an average or maximum depth applied earlier
    // does not survive next to it.
    case SurveyField::depth:
      // The single depth of older files, placed as loading places it.
      (element.depth_is_max ? survey.max_depth : survey.avg_depth) = element.number;
      (element.depth_is_max ? survey.avg_depth : survey.max_depth) = -1;
      break;
    case SurveyField::avg_depth:
      survey.avg_depth = element.number;
      break;
    case SurveyField::max_depth:
      survey.max_depth = element.number;
      break;
    case SurveyField::current:
      survey.current = element.number;
      break;
    case SurveyField::habitat:
      survey.habitat = element.number;
      break;
    // Carries nothing the table shows; the case is listed so that the switch names the field.
    case SurveyField::species_view:
      break;
    case SurveyField::ids:
      survey.species.insert(survey.species.end(), element.species.begin(), element.species.end());
      break;
  }
}

// Sorted by id, the last of each id kept, as later elements override earlier.
void settle_species(std::vector<std::pair<int, int>> &species) {
  // The sort has to be stable: equal ids keep their reading order, which is what lets the loop
  // below treat the last one as the newest. For example (5,2), (3,1), (5,0) sorts to (3,1), (5,2),
  // (5,0) and settles to (3,1), (5,0); write_rows then skips species 5 because its code is 0.
  std::stable_sort(species.begin(), species.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::pair<int, int>> kept;
  kept.reserve(species.size());
  for (const auto &entry : species) {
    if (!kept.empty() && kept.back().first == entry.first)
      kept.back() = entry;
    else
      kept.push_back(entry);
  }
  // The loop reserved room for duplicates too. Folder exports hold a whole folder's surveys at
  // once, so the spare room is given back.
  kept.shrink_to_fit();
  species.swap(kept);
}

// The member id of a checked survey element, as the start page reads it.
int member_id_of(const xmlpp::Element *survey) {
  int member_id = -1;
  // Looks at direct children only and does not stop at the first match, so the last member_id
  // wins, as it does in apply. With no such child the result is -1.
  for (const xmlpp::Node *node : survey->get_children()) {
    const auto *element = dynamic_cast<const xmlpp::Element *>(node);
    if (element != nullptr && element->get_name().raw() == "member_id")
      member_id = leading_int(element_text(element).raw());
  }
  return member_id;
}

// Parses the file once for both its place in the list and its rows.
ReadSurvey read_survey(const std::string &path, const Glib::ustring &contact_email) {
  ReadSurvey read;
  read.path = path;
  try {
    // The parser owns the document that the survey pointer below points into, so it has to stay
    // alive until the elements have been read.
    const auto parser = parse_survey_file(path);
    const xmlpp::Element *survey = check_survey_document(parser->get_document(), contact_email);
    read.member_id = member_id_of(survey);
    read.survey.file_name = name_of(path);
    read.survey.state_folder = state_folder_of(path);
    for (const SurveyElement &element : read_survey_elements(survey)) apply(read.survey, element);
    settle_species(read.survey.species);
    read.ok = true;
  } catch (...) {
    // Must run inside the handler, where the current exception is still available to be described.
    read.reason = capture_error_text(_("Unknown error"), _("Unknown error"));
    // The failure may have come after some fields were filled; clearing them keeps half a survey
    // from being taken for a whole one.
    read.survey = ExportedSurvey();
  }
  return read;
}

std::string number(int value) { return std::to_string(value); }

// A chosen value: empty when nothing was chosen.
std::string code_text(int value) { return value < 0 ? std::string() : number(value); }

// Finds the label by value, not by position. The bound is the shorter of the two lists, so a value
// without a label is never read past the end. An unknown value gives an empty label, while the
// code column beside it still shows the number.
std::string choice_label(const ChoiceList &choices, int value) {
  if (value < 0) return std::string();
  for (std::size_t i = 0; i < choices.values.size() && i < choices.labels.size(); ++i)
    if (choices.values[i] == value) return choices.labels[i].raw();
  return std::string();
}

// Gives as much of the date as is known. Year "2023" with month 7 and day 0 gives "2023-07"; with
// month 0 it gives "2023", even if a day is set. A year that is not above zero gives an empty
// text.
std::string iso_date(const ExportedSurvey &survey) {
  const int year = leading_int(survey.year);
  if (year <= 0) return std::string();
  char text[32];
  if (survey.month < 1 || survey.month > 12)
    std::snprintf(text, sizeof text, "%04d", year);
  else if (survey.mday < 1 || survey.mday > 31)
    std::snprintf(text, sizeof text, "%04d-%02d", year, survey.month);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, survey.month, survey.mday);
  return text;
}

// The region's name is stored with its survey subtypes, so it is taken from the first subtype
// listed for the subregion. An unknown subregion, or one with an empty list, gives an empty name.
std::string region_name(const RegionInfo &regions, const std::string &subregion) {
  const auto ids = regions.subtype_ids_by_subregion.find(subregion);
  if (ids == regions.subtype_ids_by_subregion.end() || ids->second.empty()) return std::string();
  return regions.subtype(ids->second.front()).region_name;
}

std::string zone_name(const RegionFishInfo &fish, const std::string &zone_code) {
  // Tested before the conversion, so that a missing code is not looked up as if it were a number.
  if (zone_code.empty()) return std::string();
  const auto zone = fish.zones.find(leading_int(zone_code));
  return zone == fish.zones.end() ? std::string() : zone->second.raw();
}

// What the data set says about one subregion, looked up once per export:
// its tables are keyed by collated texts.
struct Place {
  // These are copies, while the two pointers below lead into the data tables and stay good only as
  // long as those do.
  std::string region, region_name, subregion_name;
  // Set by ExportLookups::place for every Place it returns, so survey_columns and write_rows can
  // use it without a test.
  const RegionFishInfo *fish = nullptr;
  // Stays null when the region has no habitat list; the habitat label is then left empty.
  const ChoiceList *habitats = nullptr;
};

// The data set's tables as the export reads them.
class ExportLookups {
 public:
  explicit ExportLookups(const DataTables &tables_)
      : tables(tables_),
        dive_starts(tables_.data_defs->group("divestart")),
        visibilities(tables_.data_defs->group("visibility")),
        depths(tables_.data_defs->group("depth")),
        currents(tables_.data_defs->group("current")) {}

  // Returns the cached Place, making it on first use. References to the elements of an
  // unordered_map survive later insertions, so a caller may keep the result while other subregions
  // are added.
  const Place &place(const std::string &subregion) {
    auto found = places.find(subregion);
    if (found != places.end()) return found->second;
    const RegionInfo &regions = *tables.region_info;
    Place made;
    made.region = regions.region_code(subregion).raw();
    made.region_name = region_name(regions, subregion);
    made.subregion_name = regions.subregion_name(subregion).raw();
    made.fish = &regions.fish_info(made.region);
    const auto choices = tables.habitat_info->habitat_choices_by_region.find(made.region);
    if (choices != tables.habitat_info->habitat_choices_by_region.end())
      made.habitats = &choices->second;
    return places.emplace(subregion, std::move(made)).first->second;
  }

  const DataTables &tables;
  // References into the data tables, not copies; the four lists are found once here instead of for
  // each row.
  const ChoiceList &dive_starts, &visibilities, &depths, &currents;

 private:
  std::unordered_map<std::string, Place> places;
};

// The columns every row of one survey repeats.
std::vector<TableCell> survey_columns(ExportLookups &look, const Place &place,
                                       const ExportedSurvey &survey) {
  // The order of the cells below is the order of the first 29 names in export_headings. Adding,
  // removing or moving a column means changing both.
  const RegionInfo &regions = *look.tables.region_info;
  const std::string type =
      survey.survey_subtype < 0 ? std::string() : regions.subtype(survey.survey_subtype).name;
  return {text_cell(survey.file_name),
          text_cell(survey.state_folder),
          number_cell(survey.member_id),
          text_cell(survey.last_name),
          date_cell(iso_date(survey)),
          number_cell(code_text(survey.dive_start)),
          text_cell(choice_label(look.dive_starts, survey.dive_start)),
          text_cell(place.region),
          text_cell(place.region_name),
          text_cell(survey.subregion),
          text_cell(place.subregion_name),
          number_cell(survey.zone_code),
          text_cell(zone_name(*place.fish, survey.zone_code)),
          number_cell(code_text(survey.survey_subtype)),
          text_cell(type),
          number_cell(survey.surface_temp),
          number_cell(survey.bottom_temp),
          text_cell(survey.temp_units),
          number_cell(survey.bottom_time),
          number_cell(code_text(survey.visibility)),
          text_cell(choice_label(look.visibilities, survey.visibility)),
          number_cell(code_text(survey.avg_depth)),
          text_cell(choice_label(look.depths, survey.avg_depth)),
          number_cell(code_text(survey.max_depth)),
          text_cell(choice_label(look.depths, survey.max_depth)),
          number_cell(code_text(survey.current)),
          text_cell(choice_label(look.currents, survey.current)),
          number_cell(code_text(survey.habitat)),
          text_cell(place.habitats ? choice_label(*place.habitats, survey.habitat) : std::string())};
}

// Invertebrates of type 2 take their categories from the list of subtype 99,
// as when the survey was written.
std::string abundance_label(const DataTables &tables, const SpeciesEntry &species,
                            int survey_subtype, int code) {
  const int list = species.id >= 0 && species.invertebrate_type == 2 ? 99 : survey_subtype;
  const AbundanceChoiceList &choices = tables.abundance_choices->choices(list);
  // A code of zero or less is not looked up at all, and one missing from the list gives an empty
  // label.
  const AbundanceChoice *choice = code > 0 ? choices.find(code) : nullptr;
  return choice == nullptr ? std::string() : choice->label.raw();
}

// The species columns, then the Spanish name, which came later and so sits
// after them.
std::vector<TableCell> species_columns(const DataTables &tables, const RegionFishInfo &fish,
                                       int survey_subtype, int id, int code) {
  const SpeciesEntry &species = fish.species_by_id(id);
  std::string family, common, scientific, spanish;
  // A negative id in the entry found marks a species the data set does not know. Its row is still
  // written, with the id and code filled and the names empty.
  if (species.id >= 0) {
    const FamilyEntry &entry = fish.family(species.family_id);
    // Some families have no scientific name; the common name then stands in for it.
    family = entry.scientific_name.empty() ? entry.common_name.raw() : entry.scientific_name.raw();
    common = species.common_name.raw();
    scientific = species.scientific_name.raw();
    spanish = species.spanish_name.raw();
  }
  return {number_cell(number(id)),
          text_cell(family),
          text_cell(common),
          text_cell(scientific),
          number_cell(number(code)),
          text_cell(abundance_label(tables, species, survey_subtype, code)),
          text_cell(spanish)};
}

// Must equal the number of cells species_columns returns. write_rows makes this many empty cells
// for a survey without species, and a different count would shift the record columns after them.
constexpr std::size_t SPECIES_COLUMN_COUNT = 7;

// The columns after the species: what made the labels and when the survey went up.
void append_record_columns(std::vector<TableCell> &row, const DataTables &tables,
                           const std::string &upload_date) {
  // Without data file information the cell is still added, only empty, so that the upload date
  // stays in its column.
  row.push_back(text_cell(tables.data_file_info ? tables.data_file_info->timestamp : ""));
  row.push_back(date_cell(upload_date));
}

// The day an uploaded survey went to the server; empty for the others.
std::string upload_date_of(const std::string &path, const ExportedSurvey &survey,
                           std::map<std::string, UploadHistory> &histories) {
  // Tested first, so that no upload history is opened for surveys that were not uploaded.
  if (survey.state_folder != "Uploaded") return std::string();
  const std::string top = top_survey_folder_of(path);
  auto history = histories.find(top);
  // Each top folder's history is made once and kept for the whole export, as many uploaded surveys
  // usually share it.
  if (history == histories.end()) history = histories.emplace(top, UploadHistory(top)).first;
  return history->second.upload_date(path);
}

// The table as it is written. A species' columns are the same in every survey
// of its region and type, so each is made once and then repeated.
class ExportWriter {
 public:
  ExportWriter(const DataTables &tables_, TableWriter &out_)
      : tables(tables_), look(tables_), out(out_) {
    // Sent before any survey is added, so an export with no readable file still has its heading
    // row.
    out.headings(export_headings());
    out.flush();
  }

  // A failed file adds to left_out but to neither count. A good one adds one survey and at least
  // one row.
  void add(const ReadSurvey &read) {
    if (!read.ok) {
      result.left_out.push_back({read.path, read.reason});
      return;
    }
    result.rows += write_rows(read.survey, upload_date_of(read.path, read.survey, histories));
    ++result.surveys;
    // Passes on the finished rows after each survey, so a writer with a sink need not hold the
    // whole table.
    out.flush();
  }

  // Call once, after the last add(): it closes the table and moves the counts out, leaving the
  // writer with nothing useful to return again.
  ExportCounts finish() {
    out.finish();
    return std::move(result);
  }

 private:
  // All that species_columns depends on besides the data tables. The address of the fish table
  // stands for the region, so subregions that share a table share its cells. A new input to
  // species_columns must be added here, in the comparison and in the hash.
  struct CellsKey {
    const RegionFishInfo *fish;
    int survey_subtype, id, code;
    bool operator==(const CellsKey &other) const {
      return fish == other.fish && survey_subtype == other.survey_subtype && id == other.id &&
             code == other.code;
    }
  };
  struct CellsHash {
    std::size_t operator()(const CellsKey &key) const {
      std::size_t hash = std::hash<const void *>()(key.fish);
      // Multiplying before mixing in the next part makes the order count, so swapping an id and a
      // code normally gives a different hash.
      for (int part : {key.survey_subtype, key.id, key.code})
        hash = hash * 1000003u ^ std::hash<int>()(part);
      return hash;
    }
  };

  // The reference stays valid while further cells are added, since an unordered_map does not move
  // its elements when it grows.
  const std::vector<TableCell> &species_cells(const RegionFishInfo &fish, int survey_subtype,
                                              int id, int code) {
    const CellsKey key{&fish, survey_subtype, id, code};
    auto found = cells.find(key);
    if (found == cells.end())
      found = cells.emplace(key, species_columns(tables, fish, survey_subtype, id, code)).first;
    return found->second;
  }

  // Rows of one survey: one per marked species, or one with the species
  // columns empty when none is marked.
  int write_rows(const ExportedSurvey &survey, const std::string &upload_date) {
    const Place &place = look.place(survey.subregion);
    tail.clear();
    append_record_columns(tail, tables, upload_date);
    // Must come before the rows: it sets the cells that row_between puts before and after the
    // species cells, so these are built once per survey and not once per species.
    out.shared_cells(survey_columns(look, place, survey), tail);
    auto emit = [&](const std::vector<TableCell> &species) { out.row_between(species); };
    int rows = 0;
    for (const auto &[id, code] : survey.species) {
      // Code 0 means the species is not marked. Species (3,1), (5,0), (9,2) give two rows; (5,0)
      // alone gives none here and falls through to the empty row below.
      if (code == 0) continue;
      emit(species_cells(*place.fish, survey.survey_subtype, id, code));
      ++rows;
    }
    if (rows > 0) return rows;
    emit(std::vector<TableCell>(SPECIES_COLUMN_COUNT));
    return 1;
  }

  const DataTables &tables;
  ExportLookups look;
  TableWriter &out;
  ExportCounts result;
  std::map<std::string, UploadHistory> histories;  // by top survey folder
  std::unordered_map<CellsKey, std::vector<TableCell>, CellsHash> cells;
  // Kept as a member and cleared for each survey, so its storage is reused.
  std::vector<TableCell> tail;
};

// The member id the start page files a survey under; -1 for none.
int listed_member_id(const std::string &path) {
  try {
    const auto parser = parse_survey_file(path);
    return member_id_of(check_survey_document(parser->get_document(), ""));
  } catch (...) {
    return -1;
  }
}

bool passed_over(const std::string &name) {
  return is_unfinished_save_name(name) || name == UPLOAD_RECEIPT_LOG_NAME;
}

// Known state folders get 0 to 2 and the others 3. Sorting by rank, then path, puts "Uploaded" (2)
// ahead of "Archive" (3).
int folder_rank(const std::string &name) {
  for (int i = 0; i < 3; ++i)
    if (name == STATE_FOLDERS[i]) return i;
  return 3;
}

// A folder's files and subfolders; a linked folder is not entered, so that
// no link can make a loop. Subfolders come in the start page's order.
struct FolderEntries {
  // In the order the directory gives them, which is not sorted; the callers do that.
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

FolderEntries entries_of(const std::string &folder) {
  FolderEntries entries;
  DIR *dir = opendir(folder.c_str());
  // A folder that cannot be opened counts as empty and adds no entry to the files left out.
  if (dir == nullptr) return entries;
  std::vector<std::pair<int, std::string>> folders;
  while (const dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || passed_over(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat info;
    // lstat describes the link itself, so a linked folder does not pass the directory test below.
    // A link is then followed with stat and kept only if it leads to a regular file; a broken one
    // is dropped.
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      folders.emplace_back(folder_rank(name), path);
    } else if (S_ISREG(info.st_mode) ||
               (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))) {
      entries.files.push_back(path);
    }
  }
  closedir(dir);
  std::sort(folders.begin(), folders.end());
  for (auto &sub : folders) entries.folders.push_back(std::move(sub.second));
  return entries;
}

// The files of one folder read, in the start page's order: by member id,
// then by path.
std::vector<ReadSurvey> read_folder_files(const std::vector<std::string> &files,
                                          const Glib::ustring &contact_email) {
  std::vector<ReadSurvey> read;
  read.reserve(files.size());
  for (const std::string &path : files) read.push_back(read_survey(path, contact_email));
  // Files that could not be parsed have member id -1 and so come before members with positive ids.
  // The path settles ties, which makes the order the same on every run.
  std::sort(read.begin(), read.end(), [](const ReadSurvey &a, const ReadSurvey &b) {
    return a.member_id != b.member_id ? a.member_id < b.member_id : a.path < b.path;
  });
  return read;
}

// Walks a folder; `take` gets its files in order, then its subfolders' files.
void walk_folder(const std::string &folder,
                 const std::function<void(const std::vector<std::string> &)> &take) {
  const FolderEntries entries = entries_of(folder);
  take(entries.files);
  for (const std::string &sub : entries.folders) walk_folder(sub, take);
}

// The given paths, trailing slashes gone; folders walked, files taken alone.
void walk_paths(const std::vector<std::string> &paths,
                const std::function<void(const std::vector<std::string> &)> &take) {
  // A copy, since the loop trims it. The size test keeps "/" itself from being trimmed to nothing.
  for (std::string path : paths) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Unlike entries_of, this follows links, so a linked folder is walked when it is named
    // directly. A path that does not exist is handed on as a file, and an export then lists it as
    // left out with the reason.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      walk_folder(path, take);
    else
      take({path});
  }
}

}  // namespace

// The 38 names line up with 29 cells from survey_columns, 7 from species_columns and 2 from
// append_record_columns, in that order. The list is built on first use and lives until the program
// ends, so the reference can be kept.
const std::vector<std::string> &export_headings() {
  static const std::vector<std::string> headings = {
      "file_name",       "state_folder",   "member_id",       "last_name",        "survey_date",
      "dive_start_code", "dive_start",     "region_code",     "region_name",      "subregion_code",
      "subregion_name",  "zone_code",      "zone_name",       "survey_type_code", "survey_type",
      "surface_temp",    "bottom_temp",    "temp_units",      "bottom_time",      "visibility_code",
      "visibility",      "avg_depth_code", "avg_depth",       "max_depth_code",   "max_depth",
      "current_code",    "current",        "habitat_code",    "habitat",          "species_id",
      "family",          "common_name",    "scientific_name", "abundance_code",   "abundance",
      "spanish_name",    "data_set_version", "upload_date"};
  return headings;
}

ExportCounts export_surveys_to(TableWriter &out, const DataTables &tables,
                               const std::vector<std::string> &paths,
                               const Glib::ustring &contact_email) {
  ExportWriter writer(tables, out);
  for (const std::string &path : paths) writer.add(read_survey(path, contact_email));
  return writer.finish();
}

// Reads, sorts and writes one folder before going on to the next, so memory grows with the largest
// folder and not with the whole tree. A single file needs no sorting and is read directly.
ExportCounts export_surveys_below_to(TableWriter &out, const DataTables &tables,
                                     const std::vector<std::string> &paths,
                                     const Glib::ustring &contact_email) {
  ExportWriter writer(tables, out);
  walk_paths(paths, [&](const std::vector<std::string> &files) {
    const std::vector<ReadSurvey> read =
        files.size() == 1 ? std::vector<ReadSurvey>{read_survey(files[0], contact_email)}
                          : read_folder_files(files, contact_email);
    for (const ReadSurvey &survey : read) writer.add(survey);
  });
  return writer.finish();
}

SurveyExport export_surveys(const DataTables &tables, const std::vector<std::string> &paths,
                            const Glib::ustring &contact_email) {
  CsvTableWriter csv;
  SurveyExport result;
  // Assigns only the base part of the result, the counts and the files left out, and leaves csv
  // and workbook as they are.
  static_cast<ExportCounts &>(result) = export_surveys_to(csv, tables, paths, contact_email);
  // Taken after export_surveys_to has returned, because that is when finish() has closed the
  // table.
  result.csv = std::move(csv.text);
  return result;
}

SurveyExport export_surveys(const DataTables &tables, const std::vector<std::string> &paths,
                            const Glib::ustring &contact_email, const ExportSink &sink) {
  CsvTableWriter csv(sink);
  SurveyExport result;
  static_cast<ExportCounts &>(result) = export_surveys_to(csv, tables, paths, contact_email);
  return result;
}

SurveyExport export_surveys_below(const DataTables &tables, const std::vector<std::string> &paths,
                                  const Glib::ustring &contact_email, const ExportSink &sink) {
  CsvTableWriter csv(sink);
  SurveyExport result;
  static_cast<ExportCounts &>(result) = export_surveys_below_to(csv, tables, paths, contact_email);
  return result;
}

SurveyExport export_surveys_for_file(const DataTables &tables,
                                     const std::vector<std::string> &paths,
                                     const Glib::ustring &contact_email,
                                     const std::string &file_name) {
  // The name only chooses the format; nothing is written to disk here, and the bytes come back in
  // the result.
  if (!is_xlsx_name(file_name)) return export_surveys(tables, paths, contact_email);
  XlsxTableWriter workbook("Surveys");
  SurveyExport result;
  static_cast<ExportCounts &>(result) = export_surveys_to(workbook, tables, paths, contact_email);
  result.workbook = std::move(workbook.bytes);
  return result;
}

ExportCounts export_surveys_to_file(const DataTables &tables, const std::vector<std::string> &paths,
                                    const Glib::ustring &contact_email, const std::string &path,
                                    bool below) {
  // Made before any survey is read, so the etag describes the target as it was at the start, and
  // commit() checks against that state.
  ExportFile file(path);
  auto run = [&](TableWriter &out) {
    return below ? export_surveys_below_to(out, tables, paths, contact_email)
                 : export_surveys_to(out, tables, paths, contact_email);
  };
  ExportCounts result;
  if (is_xlsx_name(path)) {
    XlsxTableWriter workbook("Surveys");
    result = run(workbook);
    // The workbook is handed over as one piece after it is finished, while the CSV branch passes
    // its pieces on during the run.
    file.sink()(workbook.bytes);
  } else {
    CsvTableWriter csv(file.sink());
    result = run(csv);
  }
  // Reached only when the whole table was made. An exception before this point skips it, and the
  // old file stays.
  file.commit();
  return result;
}

std::vector<std::string> survey_files_below(const std::vector<std::string> &paths) {
  std::vector<std::string> found;
  walk_paths(paths, [&found](const std::vector<std::string> &files) {
    // One file needs no order, so it is not parsed just to find its member id. An empty folder
    // goes on to the code below and adds nothing.
    if (files.size() == 1) {
      found.push_back(files[0]);
      return;
    }
    std::vector<std::pair<int, std::string>> ordered;
    // Pairs compare by member id first and path second, the same order read_folder_files uses.
    for (const std::string &path : files) ordered.emplace_back(listed_member_id(path), path);
    std::sort(ordered.begin(), ordered.end());
    for (auto &file : ordered) found.push_back(std::move(file.second));
  });
  return found;
}

// Month and day are padded to two digits, so names sort by date: 2024, 3, 7 gives
// "MAROLA-surveys-2024-03-07.csv". A name over 63 characters is cut off by the buffer.
std::string export_file_name(int year, int month, int day, const char *extension) {
  char name[64];
  std::snprintf(name, sizeof name, "MAROLA-surveys-%04d-%02d-%02d%s", year, month, day, extension);
  return name;
}

// The survey, row and left-out counts each choose their own singular or plural form, which is why
// the sentence is put together from separately translated parts.
std::string export_summary(const SurveyExport &result, const std::string &path) {
  std::string text =
      Glib::ustring::compose(P_("Exported %1 survey", "Exported %1 surveys", result.surveys),
                             number(result.surveys)) +
      " " +
      Glib::ustring::compose(P_("(%1 row) to %2.", "(%1 rows) to %2.", result.rows),
                             number(result.rows), path);
  if (result.left_out.empty()) return text;
  const int left_out = static_cast<int>(result.left_out.size());
  text += "\n\n" + Glib::ustring::compose(P_("One file was left out:", "%1 files were left out:",
                                              left_out),
                                           number(left_out));
  for (const LeftOutFile &file : result.left_out) text += "\n" + file.path + ": " + file.reason;
  return text;
}

void write_export_file(const std::string &path, const std::string &bytes) {
  // The user chose to replace whatever is there; a change after that moment
  // is still refused.
  replace_survey_file(path, bytes, survey_file_etag(path));
}

// The members are initialised in the order the class declares them, so the etag is read before the
// writer for the same target is set up.
ExportFile::ExportFile(const std::string &target)
    : path(target), etag(survey_file_etag(target)), file(target) {}

// The returned function holds a pointer to this object, so it must not be called after the
// ExportFile is gone.
ExportSink ExportFile::sink() {
  return [this](const std::string &piece) { file.append(piece); };
}

// Passes on the etag from construction, so a target changed while the table was being made is
// judged against its earlier state.
void ExportFile::commit() { file.commit(etag); }
