#pragma once

#include <string>
#include <vector>

#include "core/app/my-app.h"

// Describes a saved survey without loading it, in one line of plain text
// (callers that show it as markup escape it):
// "Member 12 - Fish Survey - 2018-07-04 at 9am - North Wall".
// An empty text means the file is no readable survey; a file that exists but
// cannot be read as one also prints a "File scan: " line saying why.
// With `member_id` given, it receives the member id as a number (-1 when
// there is none) and the member part is left out of the text.
std::string describe_survey_file(MyApp &app, const std::string &path, int *member_id = nullptr);

// Every entry of the "Ready To Upload" folder, whatever it is, sorted by bytes.
std::vector<std::string> list_ready_to_upload(MyApp &app);

// One line per path: its description, or the bare path when it has none,
// and " (current survey)" after the path of the survey that is open.
std::string describe_survey_list(MyApp &app, const std::vector<std::string> &paths,
                                 const std::string &current_path);

// Where the saved file `origin` (a survey in "In Progress" or "Ready To
// Upload") went when it is no longer there: the file of the same name in
// "Ready To Upload" or "Uploaded", moved there by another window or
// program. `where` receives that folder. Empty when it did not move there.
std::string find_moved_survey(MyApp &app, const std::string &origin, MyApp::WhichDir &where);
