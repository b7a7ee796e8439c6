#include "core/records/dive-records.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "core/base/i18n.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-tables.h"
#include "core/data/region-info.h"

namespace {

struct SpeciesKey {
  std::string region;
  int id;
  bool operator<(const SpeciesKey &o) const { return std::tie(region, id) < std::tie(o.region, o.id); }
};

RecordDate date_of(const SurveyRecord &survey) {
  return {survey.year, survey.year > 0 ? survey.month : 0, survey.year > 0 ? survey.mday : 0};
}

// The region a survey counts under: its subregion's region, or the
// subregion's own code when the data set no longer has it.
std::string region_of(const RegionInfo &regions, const SurveyRecord &survey) {
  const std::string region = regions.region_code(survey.subregion).raw();
  return region.empty() ? survey.subregion : region;
}

std::string region_name(const RegionInfo &regions, const std::string &subregion) {
  const auto ids = regions.subtype_ids_by_subregion.find(subregion);
  if (ids == regions.subtype_ids_by_subregion.end() || ids->second.empty()) return std::string();
  return regions.subtype(ids->second.front()).region_name;
}

void name_species(LifeListEntry &entry, const RegionFishInfo &fish, NameLanguage language) {
  const SpeciesEntry &species = fish.species_by_id(entry.species_id);
  if (species.id < 0) {
    entry.name = std::to_string(entry.species_id);
    return;
  }
  const bool spanish =
      language == NameLanguage::SPANISH && fish.has_spanish_names && !species.spanish_name.empty();
  entry.name = (spanish ? species.spanish_name : species.common_name).raw();
  if (entry.name.empty()) entry.name = species.scientific_name.raw();
  entry.scientific_name = species.scientific_name.raw();
  const FamilyEntry &family = fish.family(species.family_id);
  entry.family = (family.common_name.empty() ? family.scientific_name : family.common_name).raw();
}

// Invertebrates of type 2 take their categories from the list of subtype 99,
// as when the survey was written.
std::string abundance_label(const DataTables &tables, const RegionFishInfo &fish, int id,
                            int survey_subtype, int code) {
  const SpeciesEntry &species = fish.species_by_id(id);
  const int list = species.id >= 0 && species.invertebrate_type == 2 ? 99 : survey_subtype;
  if (list < 0) return std::string();
  const AbundanceChoice *choice = tables.abundance_choices->choices(list).find(code);
  return choice == nullptr ? std::string() : choice->label.raw();
}

class RecordsBuilder {
 public:
  RecordsBuilder(const DataTables &tables, NameLanguage language)
      : tables(tables), regions(*tables.region_info), language(language) {}

  void add(const SurveyRecord &survey) {
    const int index = static_cast<int>(result.surveys.size());
    result.surveys.push_back(survey);
    const std::string region = region_of(regions, survey);
    count_date(survey);
    PlaceRecord &region_place = place(region_places, region);
    PlaceRecord &subregion_place = place(subregion_places, survey.subregion);
    ++region_place.surveys;
    ++subregion_place.surveys;
    if (region_place.name.empty()) region_place.name = region_name(regions, survey.subregion);
    if (subregion_place.name.empty())
      subregion_place.name = regions.subregion_name(survey.subregion).raw();
    for (const auto &[id, code] : survey.species) add_sighting(survey, index, region, id, code);
  }

  DiveRecords finish() {
    for (auto &[key, entry] : species) result.life_list.push_back(std::move(entry));
    sort_life_list();
    for (auto &[code, p] : region_places) {
      p.species = static_cast<int>(region_species[code].size());
      result.regions.push_back(p);
    }
    for (auto &[code, p] : subregion_places) {
      p.species = static_cast<int>(subregion_species[code].size());
      result.subregions.push_back(p);
    }
    return std::move(result);
  }

 private:
  void count_date(const SurveyRecord &survey) {
    const RecordDate date = date_of(survey);
    if (!date.known() || date.month < 1 || date.month > 12) {
      ++result.undated_surveys;
      ++result.dives;
      return;
    }
    MonthCount &month = result.months[{date.year, date.month}];
    ++month.surveys;
    const bool own_dive = survey.dive_start <= 0 || date.mday < 1;
    if (own_dive ||
        dives_seen.insert({survey.subregion, survey.zone_code, date.year, date.month, date.mday,
                           survey.dive_start}).second) {
      ++month.dives;
      ++result.dives;
    }
  }

  static PlaceRecord &place(std::map<std::string, PlaceRecord> &places, const std::string &code) {
    PlaceRecord &p = places[code];
    p.code = code;
    return p;
  }

  void add_sighting(const SurveyRecord &survey, int index, const std::string &region, int id,
                    int code) {
    auto [at, is_new] = species.try_emplace(SpeciesKey{region, id});
    LifeListEntry &entry = at->second;
    const RegionFishInfo &fish = regions.fish_info(region);
    if (is_new) {
      entry.region_code = region;
      entry.region_name = region_name(regions, survey.subregion);
      entry.species_id = id;
      name_species(entry, fish, language);
    }
    ++entry.times_seen;
    entry.surveys.push_back(index);
    const RecordDate date = date_of(survey);
    if (date.known()) {
      if (!entry.first_seen.known() || date < entry.first_seen) entry.first_seen = date;
      if (!entry.last_seen.known() || entry.last_seen < date) entry.last_seen = date;
    }
    if (code > entry.highest_code) {
      entry.highest_code = code;
      entry.highest_label = abundance_label(tables, fish, id, survey.survey_subtype, code);
    }
    region_species[region].insert(id);
    subregion_species[survey.subregion].insert(id);
  }

  void sort_life_list() {
    std::vector<std::pair<std::string, std::size_t>> keys;
    for (std::size_t i = 0; i < result.life_list.size(); ++i) {
      gchar *key = g_utf8_collate_key(result.life_list[i].name.c_str(), -1);
      keys.emplace_back(key, i);
      g_free(key);
    }
    std::sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
      const LifeListEntry &x = result.life_list[a.second], &y = result.life_list[b.second];
      return std::tie(a.first, x.region_code, x.species_id) <
             std::tie(b.first, y.region_code, y.species_id);
    });
    std::vector<LifeListEntry> sorted;
    sorted.reserve(keys.size());
    for (const auto &key : keys) sorted.push_back(std::move(result.life_list[key.second]));
    result.life_list = std::move(sorted);
    for (LifeListEntry &entry : result.life_list)
      std::stable_sort(entry.surveys.begin(), entry.surveys.end(), [&](int a, int b) {
        return date_of(result.surveys[a]) < date_of(result.surveys[b]);
      });
  }

  const DataTables &tables;
  const RegionInfo &regions;
  NameLanguage language;
  DiveRecords result;
  std::map<SpeciesKey, LifeListEntry> species;
  std::map<std::string, PlaceRecord> region_places, subregion_places;
  std::map<std::string, std::set<int>> region_species, subregion_species;
  std::set<std::tuple<std::string, std::string, int, int, int, int>> dives_seen;
};

}  // namespace

DiveRecords compute_dive_records(const DataTables &tables,
                                 const std::vector<const SurveyRecord *> &records,
                                 NameLanguage language) {
  RecordsBuilder builder(tables, language);
  std::vector<std::pair<std::string, std::string>> damaged;
  for (const SurveyRecord *record : records) {
    if (record->damaged)
      damaged.emplace_back(record->path, record->reason);
    else
      builder.add(*record);
  }
  DiveRecords result = builder.finish();
  for (auto &[path, reason] : damaged) {
    result.damaged.push_back(path);
    result.damaged_reasons.push_back(reason);
  }
  return result;
}

std::pair<int, int> month_before(int year, int month, int back) {
  const int index = year * 12 + (month - 1) - back;
  return {index / 12, index % 12 + 1};
}

std::vector<std::pair<std::pair<int, int>, MonthCount>> recent_months(const DiveRecords &records,
                                                                      int year, int month,
                                                                      int count) {
  std::vector<std::pair<std::pair<int, int>, MonthCount>> months;
  for (int back = count - 1; back >= 0; --back) {
    const auto key = month_before(year, month, back);
    const auto found = records.months.find(key);
    months.emplace_back(key, found == records.months.end() ? MonthCount() : found->second);
  }
  return months;
}

bool interface_is_spanish() {
  // The catalogue's header entry, the translation of "", names its language.
  const char *header = g_dgettext(GETTEXT_PACKAGE, "");
  if (header == nullptr || *header == '\0') return false;
  const char *language = std::strstr(header, "Language: ");
  return language != nullptr && std::strncmp(language + 10, "es", 2) == 0;
}
