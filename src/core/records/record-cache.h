#pragma once

#include <glibmm/ustring.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/records/survey-record.h"

class SurveyFolders;

// The survey records of many files, each read once: a file is read again
// only when its size or modification time changed, so opening the records
// after one more save reads that one file.
class SurveyRecordCache {
 public:
  // The records of the files, in the order given; a file that is gone is
  // left out (and forgotten).
  std::vector<const SurveyRecord *> records(const std::vector<std::string> &paths,
                                            const Glib::ustring &contact_email);

  // How many files the last call to records() read.
  int files_read() const { return last_files_read; }

 private:
  struct Entry {
    std::int64_t size = -1;
    std::int64_t mtime_ns = -1;
    SurveyRecord record;
  };
  std::map<std::string, Entry> entries;
  int last_files_read = 0;
};

// Every entry of the three state folders ("In Progress", "Ready To Upload",
// "Uploaded") that may be a survey: what a save is still writing and the
// upload receipt log are passed over. Sorted within each folder.
std::vector<std::string> saved_survey_paths(SurveyFolders &folders);
