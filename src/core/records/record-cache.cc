/*
 * Keeps parsed survey files in a map by path, beside the size and modification time they had when
 * read. A request stats its paths in turn, parses again where either value differs, and hands out
 * pointers to the stored records. saved_survey_paths builds a list of such paths from the three
 * state folders.
 */
#include "core/records/record-cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/base/survey-folders.h"
#include "core/net/upload-receipt.h"
#include "core/survey/survey-file-write.h"

namespace {

bool file_stamp(const std::string &path, std::int64_t &size, std::int64_t &mtime_ns) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = info.st_size;
  mtime_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

std::vector<std::string> folder_files(const std::string &folder) {
  std::vector<std::string> paths;
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) return paths;
  while (const dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || is_unfinished_save_name(name) ||
        name == UPLOAD_RECEIPT_LOG_NAME)
      continue;
    paths.push_back(folder + "/" + name);
  }
  closedir(dir);
  // readdir promises no order, so sorting keeps the list the same between calls.
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

std::vector<const SurveyRecord *> SurveyRecordCache::records(
    const std::vector<std::string> &paths, const Glib::ustring &contact_email) {
  last_files_read = 0;
  std::vector<const SurveyRecord *> found;
  found.reserve(paths.size());
  for (const std::string &path : paths) {
    std::int64_t size = 0, mtime_ns = 0;
    if (!file_stamp(path, size, mtime_ns)) {
      entries.erase(path);
      continue;
    }
    Entry &entry = entries[path];
    // A new entry starts with size and time at -1, which differs from a real file's size, so a
    // path seen for the first time is read here.
    if (entry.size != size || entry.mtime_ns != mtime_ns) {
      entry.record = read_survey_record(path, contact_email);
      entry.size = size;
      entry.mtime_ns = mtime_ns;
      ++last_files_read;
    }
    // Adding other paths does not move a map's values, so the pointer lasts until this path's
    // entry is erased.
    found.push_back(&entry.record);
  }
  return found;
}

std::vector<std::string> saved_survey_paths(SurveyFolders &folders) {
  std::vector<std::string> paths;
  for (auto state : {SurveyFolders::IN_PROGRESS, SurveyFolders::READY_TO_UPLOAD,
                     SurveyFolders::UPLOADED}) {
    const std::vector<std::string> files = folder_files(folders.survey_dir(state));
    paths.insert(paths.end(), files.begin(), files.end());
  }
  return paths;
}
