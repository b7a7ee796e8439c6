#pragma once

#include <string>
#include <vector>

#include "core/survey/survey-values.h"

struct DataTables;

// Builds the saved-survey document for `values`. On STATUS_OK the text is in
// `document_text` and `error_text` is empty; on STATUS_ERROR `error_text`
// holds the reason and `document_text` is left as it was. With
// `without_member` the member id and last name are written empty.
//
// The same values always give byte-identical text: unsaved changes are found
// by comparing texts.
//
// A species or abundance code the tables do not know (a survey written with
// another data set) is never looked up outside them: a species missing from
// the region's list is taken as a fish, and a code with no entry in its
// choice list is written with its id and `abun` but without `resp`, so the
// survey can still be saved and read back with every mark kept.
int build_survey_xml(const DataTables &tables, const SurveyValues &values, bool without_member,
                     std::string &document_text, std::string &error_text);

// The marked species whose code the data set gives no usable response for
// (the code falls in a gap of the type's choices, or its response id is not
// above 0): while one is marked, build_survey_xml fails. Ids in ascending
// order.
std::vector<int> unwritable_species(const DataTables &tables, const SurveyValues &values);

// What a diver is told about such species after opening the survey: their
// names and what to do so the survey can be saved. Empty when there are none.
std::string unwritable_species_text(const DataTables &tables, const SurveyValues &values);
