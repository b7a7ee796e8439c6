#pragma once

#include <optional>
#include <string>
#include <vector>

// What the program knows of earlier uploads: the surveys in "Uploaded" and
// the lines of the receipt log, so that the same dive is not uploaded twice
// by mistake. A dive is told apart by member id, date, dive start time and
// zone code.

struct DiveKey {
  std::string member_id;   // trimmed
  std::string date;        // "YYYYMMDD", as in the file name
  std::string dive_start;  // "HHMM", as in the file name
  std::string zone_code;   // trimmed
  bool operator==(const DiveKey &other) const;
};

struct SurveyNameParts;
// The dive of a survey as the pages hold it.
DiveKey dive_key_of(const SurveyNameParts &parts);

// The dive of a survey file, by its contents; none when it is no readable survey.
std::optional<DiveKey> dive_key_of_file(const std::string &path);

// Whether a survey file name ([member "-"] subregion "-" date "-" time
// ["-" zone] ["-" n] and an extension) may name the dive. A single number
// after the time may be the zone or the counter, so both readings are taken.
bool file_name_may_be_dive(const std::string &file_name, const DiveKey &dive);

struct EarlierUpload {
  std::string date;       // "YYYY-MM-DD"
  std::string file_name;  // without folder
};

// The folder above a survey's state folder: the top survey folder.
std::string top_survey_folder_of(const std::string &survey_path);

// The question before a dive goes up again.
std::string already_uploaded_question(const EarlierUpload &earlier);
extern const char *const ALREADY_UPLOADED_TITLE;  // "Dive Already Uploaded"

class UploadHistory {
 public:
  // Reads the receipt log of the top survey folder; a log that cannot be
  // read counts as empty.
  explicit UploadHistory(const std::string &top_folder);

  // The day the file in "Uploaded" went up: its latest accepted receipt,
  // otherwise the day the file was last written.
  std::string upload_date(const std::string &uploaded_path) const;

  // An earlier upload of the dive of the survey at `path` (not the file
  // itself): a survey in "Uploaded" with the same dive, or a receipt whose
  // server took the survey or may have taken it.
  std::optional<EarlierUpload> earlier_upload(const std::string &path) const;
  std::optional<EarlierUpload> earlier_upload(const DiveKey &dive,
                                              const std::string &except_path) const;

 private:
  struct Receipt {
    std::string file_name;
    std::string date;
    bool accepted;
  };
  std::string top_;
  std::vector<Receipt> receipts_;  // those whose server may hold the survey
};
