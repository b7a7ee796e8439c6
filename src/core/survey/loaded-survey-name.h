#pragma once

#include <string>
#include <vector>

#include "core/survey/survey-file-name.h"
#include "core/survey/survey-reader.h"

struct DataTables;

// The name parts a window holds once it has loaded these elements, so that
// a tool can tell which name saving the survey would choose. The year is
// kept whatever it is (the window adds it to its year drop-down); the other
// drop-downs keep only what they offer: a month 1-12, a day 1-31, a dive
// start of the "divestart" group; anything else leaves that drop-down
// unset. Choosing another subregion empties the zone code, as the location
// page does. The current year no longer matters.
SurveyNameParts name_parts_from_elements(const std::vector<SurveyElement> &elements,
                                         const DataTables &tables, int current_year);
