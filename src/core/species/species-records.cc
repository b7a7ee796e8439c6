/*
 * Turns a list of species entries into family and species rows, then works out which of those rows
 * a tree shows. Filling the records also builds lookups from a family to its species range, from a
 * species row to its family and from an id to its rows. Selection walks the families in order and
 * lets an optional rule drop rows. The resulting index holds positions in the records, not copies,
 * so it has to be made again after the records are filled or cleared.
 */
#include "core/species/species-records.h"

#include <algorithm>

#include "core/base/debug.h"
#include "core/data/region-fish-info.h"
#include "core/species/species-markup.h"

namespace {

SpeciesRecord make_record(int id, const Glib::ustring &name, const Glib::ustring &second_name,
                          const Glib::ustring &spanish_name, int shading, bool listed) {
  const RowMarkup markup = compose_row_markup(id, name, second_name, spanish_name, shading);
  SpeciesRecord record;
  record.id = id;
  record.markup[static_cast<int>(NameColumn::COMMON)] = markup.common_name.raw();
  record.markup[static_cast<int>(NameColumn::SCIENTIFIC)] = markup.scientific_name.raw();
  record.markup[static_cast<int>(NameColumn::BOTH)] = markup.both_names.raw();
  record.markup[static_cast<int>(NameColumn::SPANISH)] = markup.spanish_name.raw();
  record.listed = listed;
  return record;
}

}  // namespace

void SpeciesRecords::clear() {
  families.clear();
  species.clear();
  // The one 0 is where the first family starts. Each later push ends one family and starts the
  // next, so a filled table has one entry more than there are families.
  first_.assign(1, 0);
  family_of_.clear();
  by_id_.clear();
  largest_id_ = 0;
}

void SpeciesRecords::fill(const std::vector<SpeciesListEntry> &entries, const Code &code_of,
                          const Label &label_of) {
  clear();
  species.reserve(entries.size());
  family_of_.reserve(entries.size());
  std::string current_key = "__none__";
  for (const SpeciesListEntry &entry : entries) {
    const SpeciesEntry &s = *entry.species;
    const FamilyEntry &f = *entry.family;
    debug_printf(2, "%d (%s) %s\n", s.id, s.common_name.c_str(), f.key.c_str());
    // Only neighbouring entries are compared, so a family that comes back after another one gets a
    // second row.
    if (f.key != current_key) {
      current_key = f.key;
      debug_printf(2, "New family node: %s = %s (%s)\n", f.key.c_str(), f.common_name.c_str(),
                   f.scientific_name.c_str());
      // The first family's start is there from clear(), so only later families push one. Runs of 2
      // and 3 species give 0, 2 here and the closing 5 after the loop.
      if (!families.empty()) first_.push_back(static_cast<int>(species.size()));
      families.push_back(
          make_record(-1, f.common_name, f.scientific_name, Glib::ustring(), 0, entry.is_listed));
      families.back().label = label_of(-1, -1);
    } else if (entry.is_listed) {
      families.back().listed = true;  // once any species of the run is listed, never reset
    }
    SpeciesRecord record = make_record(s.id, s.common_name, s.scientific_name, s.spanish_name,
                                       s.rare_indicator, entry.is_listed);
    record.abundance = code_of(s.id);
    record.label = label_of(s.id, record.abundance);
    debug_printf(4, "set_abundance(): species id %d = %d (%s)\n", s.id, record.abundance,
                 record.label.c_str());
    family_of_.push_back(static_cast<int>(families.size()) - 1);
    by_id_.emplace_back(s.id, static_cast<int>(species.size()));
    largest_id_ = std::max(largest_id_, s.id);
    species.push_back(std::move(record));
  }
  if (!families.empty()) first_.push_back(static_cast<int>(species.size()));
  // Pairs sort by id and then by row, which gives rows_of() its binary search and its list order.
  std::sort(by_id_.begin(), by_id_.end());
}

std::vector<int> SpeciesRecords::rows_of(int species_id) const {
  std::vector<int> rows;
  // Row -1 sorts before every real row, so the search lands on the first pair of this id. An
  // unknown id yields an empty result.
  auto at = std::lower_bound(by_id_.begin(), by_id_.end(), std::make_pair(species_id, -1));
  for (; at != by_id_.end() && at->first == species_id; ++at) rows.push_back(at->second);
  return rows;
}

SpeciesIndex select_rows(const SpeciesRecords &records, SpeciesRule *rule) {
  SpeciesIndex index;
  const int families = static_cast<int>(records.families.size());
  if (!rule) {
    index.families.resize(families);
    index.first.resize(families + 1);
    for (int f = 0; f < families; ++f) {
      index.families[f] = f;
      index.first[f + 1] = records.end_species(f);
    }
    index.species.resize(records.species.size());
    for (size_t s = 0; s < records.species.size(); ++s) index.species[s] = static_cast<int>(s);
    return index;
  }
  for (int f = 0; f < families; ++f) {
    // A hidden family adds nothing to either families or first, which keeps the two in step, and
    // its species are not asked about.
    if (!rule->family_visible(records, f)) continue;
    index.families.push_back(f);
    for (int s = records.first_species(f); s < records.end_species(f); ++s) {
      if (rule->species_visible(records, s)) index.species.push_back(s);
    }
    // Pushed even when no species passed, so the family then has an empty range.
    index.first.push_back(static_cast<int>(index.species.size()));
  }
  return index;
}

std::pair<int, int> SpeciesIndex::place_of(const SpeciesRecords &records, int species_row) const {
  const int family = records.family_of(species_row);
  // Both searches rely on select_rows() having added positions in rising order. With families {0,
  // 2}, first {0, 2, 3} and species {0, 1, 5}, row 5 of family 2 is found at (1, 0).
  const auto f = std::lower_bound(families.begin(), families.end(), family);
  if (f == families.end() || *f != family) return {-1, -1};
  const int k = static_cast<int>(f - families.begin());
  const auto begin = species.begin() + first[k], end = species.begin() + first[k + 1];
  const auto s = std::lower_bound(begin, end, species_row);
  if (s == end || *s != species_row) return {-1, -1};
  return {k, static_cast<int>(s - begin)};
}
