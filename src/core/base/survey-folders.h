#pragma once

#include <string>

// The user's documents folder ("Documents" in the home when the desktop
// names none), and the top survey folder in it as MyApp finds it.
std::string user_documents_dir();
std::string default_survey_base_dir();

// The local survey folders by state and the local data folder, computed once
// and created when first asked for.  MyApp is one; code below the
// application object takes this part of it.
class SurveyFolders {
 public:
  enum WhichDir { IN_PROGRESS = 1, READY_TO_UPLOAD = 2, UPLOADED = 3, TOP_LEVEL = 4 };

  // Path of a survey folder, created if missing; unknown selectors give "/OOPS".
  std::string survey_dir(WhichDir which);
  // Moves the file at `path` into folder `which` and updates `path`; a file
  // of that name already there stays, and the moved one takes name-1, -2, ...
  int move_survey_file(WhichDir which, std::string &path);
  // The folder that holds a downloaded data set, created if missing.
  std::string get_local_data_dir();

  std::string survey_base_dir;  // cached; empty until first asked for
  std::string local_data_dir;   // cached; empty until first asked for
};
