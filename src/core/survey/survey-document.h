#pragma once

#include <glibmm/ustring.h>

namespace xmlpp {
class Document;
class Element;
}  // namespace xmlpp

// Names and versions of the saved-survey document.
constexpr const char *SURVEY_ROOT_NAME = "MAROLA-Survey";
constexpr const char *SURVEY_LEGACY_ROOT_NAME = "MAROLA_Fish_Survey";
constexpr const char *SURVEY_FILE_EXTENSION = ".MAROLA-Survey";
constexpr int SURVEY_FORMAT_MAJOR = 1;
constexpr int SURVEY_FORMAT_MINOR = 0;
constexpr int SURVEY_OLDEST_MAJOR = 0;
constexpr int SURVEY_OLDEST_MINOR = 2;
constexpr const char *SURVEY_SOFTWARE_PLATFORM = "windows";

// The structural checks every reader runs before it looks at any element.
// Returns the `survey` element, or throws a Glib::ustring holding the message
// for the first check that fails. `contact_email` is named in the message for
// files too old to read.
const xmlpp::Element *check_survey_document(const xmlpp::Document *document,
                                            const Glib::ustring &contact_email);
