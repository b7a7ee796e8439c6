/*
 * Finds out whether a dive was uploaded before, and when. A dive is reduced to a DiveKey, taken
 * either from the parts of a survey name or from a survey file's contents, and two dives are the
 * same when their keys are equal. UploadHistory reads the receipt log once, in its constructor, so
 * receipts written later need a new object. A search first compares the files in the "Uploaded"
 * folder by content, then falls back to the receipts and judges those by file name alone.
 */
#include "core/net/upload-history.h"

#include <dirent.h>
#include <glib.h>
#include <glibmm/fileutils.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/data/from-csv.h"
#include "core/net/upload-receipt.h"
#include "core/survey/csv-table.h"
#include "core/survey/survey-file-name.h"
#include "core/survey/survey-file-write.h"
#include "core/survey/survey-reader.h"
#include "core/survey/trim-blanks.h"

namespace {

const char *const UPLOADED_FOLDER = "Uploaded";
// A receipt of an upload that surely did not reach the server.
const char *const FAILED_OUTCOME = "failed";
const char *const ACCEPTED_OUTCOME = "uploaded";

std::string name_of(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path without a slash lies in ".". For /a.csv the result is empty, which still works where "/"
// and a name are added to it.
std::string parent_of(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Hour 9 gives "0900". Hour 24 and a negative one, the mark for no start given, both give "0000",
// so they compare equal to midnight.
std::string dive_start_text(int hour) {
  char text[16];
  if (hour == 24 || hour < 0)
    std::snprintf(text, sizeof text, "0000");
  else
    std::snprintf(text, sizeof text, "%04d", hour * 100);
  return text;
}

// Accepts ASCII digits only. A caller that passes the text's own size tests just the characters;
// an empty text then passes.
bool digits(const std::string &text, std::size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Empty parts are kept, so a--b gives "a", "" and "b", and joined can restore the original text
// exactly.
std::vector<std::string> split_dashes(const std::string &text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const auto dash = text.find('-', from);
    parts.push_back(text.substr(from, dash == std::string::npos ? dash : dash - from));
    if (dash == std::string::npos) return parts;
    from = dash + 1;
  }
}

// Takes the parts from `from` up to but not including `to`; an empty range gives an empty text.
std::string joined(const std::vector<std::string> &parts, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (i > from ? "-" : "") + parts[i];
  return text;
}

// The date is in local time; an empty text means the file's time could not be read.
std::string modified_date(const std::string &path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::string();
  struct tm local;
  if (localtime_r(&info.st_mtime, &local) == nullptr) return std::string();
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

bool is_survey_name(const std::string &name) {
  return name != "." && name != ".." && !is_unfinished_save_name(name) &&
         name != UPLOAD_RECEIPT_LOG_NAME;
}

}  // namespace

const char *const ALREADY_UPLOADED_TITLE = N_("Dive Already Uploaded");

std::string already_uploaded_question(const EarlierUpload &earlier) {
  return format_message(_("This dive was already uploaded on %s (%s). Upload it again?"),
                        earlier.date.c_str(), earlier.file_name.c_str());
}

// Must form each field just as dive_key_of_file does, since keys are compared as plain text. Year
// 2024, month 3, day 7 give "20240307".
DiveKey dive_key_of(const SurveyNameParts &parts) {
  DiveKey dive;
  dive.member_id = trim_blanks(parts.member_id).raw();
  char date[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d", parts.year, parts.month, parts.mday);
  dive.date = date;
  dive.dive_start = dive_start_text(parts.dive_start);
  dive.zone_code = trim_blanks(parts.zonecode).raw();
  return dive;
}

bool DiveKey::operator==(const DiveKey &other) const {
  return member_id == other.member_id && date == other.date && dive_start == other.dive_start &&
         zone_code == other.zone_code;
}

std::optional<DiveKey> dive_key_of_file(const std::string &path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return std::nullopt;
  // Values for fields the file lacks: the date then becomes "00000000" and the start "0000".
  int year = 0, month = 0, mday = 0, dive_start = -1;
  DiveKey dive;
  try {
    // If a field occurs more than once, its last value counts.
    for (const SurveyElement &element : read_survey_file(path, "")) {
      if (element.field == SurveyField::member_id)
        dive.member_id = trim_blanks(element.text).raw();
      else if (element.field == SurveyField::year)
        year = leading_int(element.text.raw());
      else if (element.field == SurveyField::month)
        month = element.number;
      else if (element.field == SurveyField::mday)
        mday = element.number;
      else if (element.field == SurveyField::dive_start)
        dive_start = element.number;
      else if (element.field == SurveyField::zonecode)
        dive.zone_code = trim_blanks(element.text).raw();
    }
  } catch (...) {
    // A file that cannot be read as a survey has no key, so one damaged file does not stop a
    // search through the folder.
    return std::nullopt;
  }
  char date[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, mday);
  dive.date = date;
  dive.dive_start = dive_start_text(dive_start);
  return dive;
}

bool file_name_may_be_dive(const std::string &file_name, const DiveKey &dive) {
  const auto dot = file_name.rfind('.');
  const std::vector<std::string> parts =
      split_dashes(dot == std::string::npos ? file_name : file_name.substr(0, dot));
  // Looks for an 8-digit date followed by a 4-digit start. The search goes on after a mismatch,
  // because earlier parts of the name may happen to look the same.
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    if (!digits(parts[i], 8) || !digits(parts[i + 1], 4)) continue;
    // The part just before the date is skipped and not compared. In AB-12-20240307-0900-Z1-2.csv
    // the date is part 2, so the member is "AB" and "12" is ignored.
    const std::string member = i >= 2 ? joined(parts, 0, i - 1) : std::string();
    if (member != dive.member_id || parts[i] != dive.date || parts[i + 1] != dive.dive_start)
      continue;
    const std::size_t rest = i + 2;
    if (rest == parts.size()) return dive.zone_code.empty();
    const std::string all = joined(parts, rest, parts.size());
    // The last part may be a counter or belong to the zone code, so both readings are tried:
    // "Z1-2" matches zone "Z1-2" and also zone "Z1". A lone "2" matches an empty zone, as nothing
    // is left before it.
    const std::string but_counter = joined(parts, rest, parts.size() - 1);
    const bool counted = digits(parts.back(), parts.back().size());
    if (all == dive.zone_code || (counted && but_counter == dive.zone_code)) return true;
  }
  return false;
}

std::string top_survey_folder_of(const std::string &survey_path) {
  // Goes up two levels, from top/Uploaded/a.csv to top.
  return parent_of(parent_of(survey_path));
}

UploadHistory::UploadHistory(const std::string &top_folder) : top_(top_folder) {
  std::string text;
  try {
    text = Glib::file_get_contents(top_ + "/" + UPLOAD_RECEIPT_LOG_NAME);
  } catch (const Glib::Error &) {
    // Without a readable log the history has no receipts, but the folder search still works.
    return;
  }
  for (const std::vector<std::string> &fields : parse_csv_text(text)) {
    // The heading and damaged lines are passed over; an outcome other than
    // a plain failure (an upload cut off after sending) may have reached it.
    if (fields.size() < 4 || fields[3] == FAILED_OUTCOME || fields[3] == "result") continue;
    // The first ten characters of field 0 serve as the date, and field 1 is the file name; a line
    // without them is of no use.
    if (fields[0].size() < 10 || fields[1].empty()) continue;
    receipts_.push_back({fields[1], fields[0].substr(0, 10), fields[3] == ACCEPTED_OUTCOME});
  }
}

std::string UploadHistory::upload_date(const std::string &uploaded_path) const {
  const std::string name = name_of(uploaded_path);
  std::string date;
  // There is no early exit, so the last accepted receipt in the log gives the date. With none, the
  // file's modification date stands in.
  for (const Receipt &receipt : receipts_)
    if (receipt.accepted && receipt.file_name == name) date = receipt.date;
  return date.empty() ? modified_date(uploaded_path) : date;
}

std::optional<EarlierUpload> UploadHistory::earlier_upload(const std::string &path) const {
  const std::optional<DiveKey> dive = dive_key_of_file(path);
  if (!dive) return std::nullopt;
  // The file's own path is left out of the search, so a survey already in "Uploaded" does not find
  // itself.
  return earlier_upload(*dive, path);
}

std::optional<EarlierUpload> UploadHistory::earlier_upload(const DiveKey &dive,
                                                           const std::string &except_path) const {
  const std::string folder = top_ + "/" + UPLOADED_FOLDER;
  std::vector<std::string> names;
  // A folder that cannot be opened simply gives no names. They are gathered first, so the folder
  // is closed before any survey is read.
  if (DIR *dir = opendir(folder.c_str())) {
    while (const dirent *entry = readdir(dir))
      if (is_survey_name(entry->d_name)) names.push_back(entry->d_name);
    closedir(dir);
  }
  for (const std::string &name : names) {
    const std::string path = folder + "/" + name;
    // Compared as text, so except_path must be spelled the same way: top folder, "Uploaded", name.
    if (path == except_path) continue;
    const std::optional<DiveKey> other = dive_key_of_file(path);
    if (other && *other == dive) return EarlierUpload{upload_date(path), name};
  }
  // Receipts of files no longer in "Uploaded" (deleted, or sent by a run cut
  // off before the move) are judged by their names.
  for (auto receipt = receipts_.rbegin(); receipt != receipts_.rend(); ++receipt) {
    const std::string path = folder + "/" + receipt->file_name;
    // A file still in the folder was already compared by content above, and its name must not
    // overrule that. The receipts are taken from the end of the log, so the latest match is
    // reported.
    if (path == except_path || g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) continue;
    if (file_name_may_be_dive(receipt->file_name, dive))
      return EarlierUpload{receipt->date, receipt->file_name};
  }
  return std::nullopt;
}
