#pragma once

#include <string>

// Metadata of one data set directory, read from its "data-file-info.txt".
class DataFileInfo {
 public:
  // `dir` ends with "/". A missing file gives an invalid record silently.
  explicit DataFileInfo(const std::string &dir);

  std::string timestamp;  // the data set's version; compared as plain bytes
  std::string updated;    // date of the last update, shown to the user
  bool valid = false;     // timestamp and updated both present
};
