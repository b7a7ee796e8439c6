/*
 * Folds a list of survey elements into one set of name parts in a single pass, a later element of
 * a field replacing an earlier one. Numbers from fixed choices go through look-up helpers that
 * return the value itself or a marker for unset. Element order matters, because a subregion can
 * clear a zone code read before it.
 */
#include "core/survey/loaded-survey-name.h"

#include "core/data/data-defs.h"
#include "core/data/data-tables.h"
#include "core/survey/survey-info-rules.h"

namespace {

// What a drop-down selects for a loaded value: the first item with that id,
// or nothing (its no-selection id) when it offers none.
int select_by_id(const IdLabelPairs &items, int id, int none_id) {
  for (const auto &[item_id, label] : items) {
    if (item_id == id) return id;
  }
  return none_id;
}

int loaded_dive_start(const DataTables &tables, int value) {
  for (int offered : tables.data_defs->group("divestart").values) {
    if (offered == value) return value;
  }
  // Unset is -1 here, whereas month and day use 0.
  return -1;
}

}  // namespace

SurveyNameParts name_parts_from_elements(const std::vector<SurveyElement> &elements,
                                         const DataTables &tables, int) {
  SurveyNameParts parts;
  for (const SurveyElement &e : elements) {
    switch (e.field) {
      case SurveyField::member_id:
        parts.member_id = e.text;
        break;
      case SurveyField::subregion:
        // Compared before the new code is stored; the same subregion given twice keeps the zone
        // code.
        if (e.text.raw() != parts.subregion_code) parts.zonecode.clear();
        parts.subregion_code = e.text.raw();
        break;
      case SurveyField::year:
        parts.year = loaded_year(e.text);
        break;
      case SurveyField::month:
        parts.month = select_by_id(month_choices(), e.number, 0);
        break;
      case SurveyField::mday:
        parts.mday = select_by_id(day_choices(), e.number, 0);
        break;
      case SurveyField::dive_start:
        parts.dive_start = loaded_dive_start(tables, e.number);
        break;
      case SurveyField::zonecode:
        parts.zonecode = e.text;
        break;
      default:
        break;
    }
  }
  return parts;
}
