/*
 * Reads the abundance categories into one list per survey subtype and serves them to the menus.
 * Each data row is checked, adjusted for the presence subtype, and placed so that its position
 * normally equals its abundance code. menu_choices then turns such a list into the items to show.
 */
#include "core/data/abundance-choices.h"
#include "core/base/i18n.h"

#include <cstdint>
#include <cstdio>

#include "core/base/debug.h"
#include "core/base/report.h"
#include "core/base/status.h"

namespace {

const char *const REQUIRED[] = {"responseid", "survey_subtype_id", "label", "abun", nullptr};

// Species of invertebrate type 2 use the list of this subtype.
constexpr int PRESENCE_SUBTYPE = 99;

}  // namespace

// The file name is appended directly, so dir must end with a slash.
AbundanceChoices::AbundanceChoices(const std::string &dir) {
  loaded = read_csv(dir + "abundance-choices.csv") == STATUS_OK;
}

int AbundanceChoices::handle_headings(const CsvRow &row) { return map_headings(row, REQUIRED); }

int AbundanceChoices::handle_row(const CsvRow &row) {
  // An empty row holds no category; it only prints the table, at debug levels from 30 up.
  if (row.empty()) {
    if (debug_level > 29) {
      std::printf("AbundanceChoices:\n");
      for (std::size_t i = 0; i < choices_by_subtype.size(); ++i) {
        std::printf("    %d:\n", static_cast<int>(i));
        for (const AbundanceChoice &c : choices_by_subtype[i])
          std::printf("        %d: %s = %d\n", c.abun, c.label.c_str(), c.response_id);
      }
      std::printf("end of AbundanceChoices\n");
    }
    return STATUS_OK;
  }
  int subtype = 0;
  if (id_value(row, "survey_subtype_id", subtype) != STATUS_OK) return STATUS_ERROR;
  int response = int_value(row, "responseid");
  int abun = int_value(row, "abun");
  Glib::ustring label = text(row, "label");
  // The list is padded up to abun; a category beyond what the field holds is a typo.
  if (abun > INT16_MAX)
    return show_error(_("Data file error: %s line %d has abun \"%s\", which is above %d"),
                      file_name.c_str(), line_number, bytes(row, "abun").c_str(), INT16_MAX);
  if (subtype == PRESENCE_SUBTYPE) {
    // For this subtype code 9 gets no entry, and code 1 is relabelled whatever the file says.
    if (abun == 9) return STATUS_OK;
    if (abun == 1) label = N_("Present");
  }
  AbundanceChoiceList &list = choices_by_subtype.slot(subtype);
  // The program's own labels stay English here (the export writes them) and
  // are translated where they are shown.
  if (list.empty()) list.push_back({-1, 0, N_("None")});

  // Fills skipped codes so that the new entry lands at index abun: with only "None" present, abun
  // 3 resizes to 3, leaving gaps at 1 and 2, and the row becomes entry 3.
  if (static_cast<int>(list.size()) < abun) list.resize(abun);
  list.push_back({static_cast<int16_t>(response), static_cast<int16_t>(abun), label});
  return STATUS_OK;
}

const AbundanceChoiceList &AbundanceChoices::choices(int subtype_id) const {
  // A negative id gets the shared empty list instead of being used as an index.
  if (subtype_id < 0) return choices_by_subtype.gap();
  return choices_by_subtype[subtype_id];
}

std::vector<AbundanceChoice> menu_choices(const AbundanceChoiceList &list) {
  std::vector<AbundanceChoice> shown;
  if (list.size() <= MAX_MENU_SLOTS) {
    shown.assign(list.begin(), list.end());
  } else {
    for (const auto &entry : list.entries()) shown.push_back(entry.second);
  }
  return shown;
}
