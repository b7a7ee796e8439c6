#include "core/base/survey-folders.h"

#include <fcntl.h>
#include <giomm/file.h>
#include <glibmm/miscutils.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "core/base/debug.h"
#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/status.h"

namespace {

const char *folder_of(SurveyFolders::WhichDir which) {
  switch (which) {
    case SurveyFolders::IN_PROGRESS:
      return "/In Progress";
    case SurveyFolders::READY_TO_UPLOAD:
      return "/Ready To Upload";
    case SurveyFolders::UPLOADED:
      return "/Uploaded";
    case SurveyFolders::TOP_LEVEL:
      return "";
  }
  return "/OOPS";
}

// Folder creation problems surface later, where the folder is read or written.
void ensure_folder(const std::string &path) {
  try {
    auto folder = Gio::File::create_for_path(path);
    if (folder->query_file_type(Gio::FILE_QUERY_INFO_NONE) == Gio::FILE_TYPE_UNKNOWN)
      folder->make_directory_with_parents();
  } catch (...) {
  }
}

// Minimal systems often have no user-dirs configuration; GLib then reports no
// documents folder, and the surveys belong in the home's "Documents", not in /.
std::string documents_dir() {
  std::string documents = Glib::get_user_special_dir(Glib::USER_DIRECTORY_DOCUMENTS);
  if (documents.empty()) documents = Glib::get_home_dir() + "/Documents";
  return documents;
}

// A file of the same name in the target folder is another survey (a fish
// and an invertebrate survey of one dive share a name): the moved file takes
// the next free name, as a save would, instead of replacing it.
bool move_without_replacing(const std::string &from, const std::string &to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without that rename.
  struct stat info;
  if (lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// "name-n.ext" for "name.ext", "name-n" for a name without extension.
std::string counted_name(const std::string &name, long n) {
  std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

}  // namespace

std::string user_documents_dir() { return documents_dir(); }

std::string default_survey_base_dir() { return documents_dir() + "/MAROLA-Survey"; }

std::string SurveyFolders::survey_dir(WhichDir which) {
  if (survey_base_dir.empty()) survey_base_dir = default_survey_base_dir();
  std::string path = survey_base_dir + folder_of(which);
  ensure_folder(path);
  debug_printf(0, "selected_dir: %s\n", path.c_str());
  return path;
}

int SurveyFolders::move_survey_file(WhichDir which, std::string &path) {
  std::string::size_type slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = survey_dir(which) + "/";
  std::string destination = folder + name;
  for (long n = 1; !move_without_replacing(path, destination); ++n) {
    if (errno != EEXIST)
      return show_error(_("Failed to move survey file from %s to %s\n"), path.c_str(),

                        destination.c_str());
    destination = folder + counted_name(name, n);
  }
  path = destination;
  return STATUS_OK;
}

std::string SurveyFolders::get_local_data_dir() {
  if (local_data_dir.empty()) {
    local_data_dir = Glib::get_user_config_dir() + "/MAROLA-Survey";
    for (char &c : local_data_dir)
      if (c == '\\') c = '/';
  }
  ensure_folder(local_data_dir);
  debug_printf(0, "local_data_dir: %s\n", local_data_dir.c_str());
  return local_data_dir;
}
