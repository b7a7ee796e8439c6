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

RecordDate date_of(const SurveyRecord &survey) {
  return {survey.year, survey.year > 0 ? survey.month : 0, survey.year > 0 ? survey.mday : 0};
}

// The region a survey counts under: its subregion's region, or the
// subregion's own code when the data set no longer has it.
Glib::ustring region_of(const RegionInfo &regions, const SurveyRecord &survey) {
  const Glib::ustring region = regions.region_code(survey.subregion);
  return region.empty() ? Glib::ustring(survey.subregion) : region;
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
    count_date(survey);
    // What every sighting of the survey shares is looked up once.
    Place &place = place_of(survey);
    ++place.region->record.surveys;
    ++place.subregion->record.surveys;
    const RegionFishInfo &fish = regions.fish_info(place.region_code);
    const RecordDate date = date_of(survey);
    for (const auto &[id, code] : survey.species) {
      auto [at, is_new] = place.region->species.try_emplace(id);
      if (is_new) first_sighting(at->second, place, fish, id);
      sighting(at->second, fish, survey, index, date, code);
      place.subregion->species.insert(id);
    }
  }

  DiveRecords finish() {
    for (auto &[code, region] : region_places) {
      region.record.species = static_cast<int>(region.species.size());
      result.regions.push_back(region.record);
      for (auto &[id, entry] : region.species) result.life_list.push_back(std::move(entry));
    }
    for (auto &[code, subregion] : subregion_places) {
      subregion.record.species = static_cast<int>(subregion.species.size());
      result.subregions.push_back(subregion.record);
    }
    sort_life_list();
    return std::move(result);
  }

 private:
  struct RegionPlace {
    PlaceRecord record;
    std::map<int, LifeListEntry> species;
  };
  struct SubregionPlace {
    PlaceRecord record;
    std::set<int> species;
  };
  struct Place {
    Glib::ustring region_code;
    RegionPlace *region = nullptr;
    SubregionPlace *subregion = nullptr;
  };

  Place &place_of(const SurveyRecord &survey) {
    auto [at, is_new] = places.try_emplace(survey.subregion);
    Place &place = at->second;
    if (!is_new) return place;
    place.region_code = region_of(regions, survey);
    RegionPlace &region = region_places[place.region_code.raw()];
    region.record.code = place.region_code.raw();
    if (region.record.name.empty()) region.record.name = region_name(regions, survey.subregion);
    SubregionPlace &subregion = subregion_places[survey.subregion];
    subregion.record.code = survey.subregion;
    subregion.record.name = regions.subregion_name(survey.subregion).raw();
    place.region = &region;
    place.subregion = &subregion;
    return place;
  }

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

  void first_sighting(LifeListEntry &entry, const Place &place, const RegionFishInfo &fish,
                      int id) {
    entry.region_code = place.region->record.code;
    entry.region_name = place.region->record.name;
    entry.species_id = id;
    name_species(entry, fish, language);
  }

  void sighting(LifeListEntry &entry, const RegionFishInfo &fish, const SurveyRecord &survey,
                int index, const RecordDate &date, int code) {
    ++entry.times_seen;
    entry.surveys.push_back(index);
    if (date.known()) {
      if (!entry.first_seen.known() || date < entry.first_seen) entry.first_seen = date;
      if (!entry.last_seen.known() || entry.last_seen < date) entry.last_seen = date;
    }
    if (code > entry.highest_code) {
      entry.highest_code = code;
      entry.highest_label =
          abundance_label(tables, fish, entry.species_id, survey.survey_subtype, code);
    }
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
  }

  const DataTables &tables;
  const RegionInfo &regions;
  NameLanguage language;
  DiveRecords result;
  std::map<std::string, Place> places;  // by subregion code
  std::map<std::string, RegionPlace> region_places;
  std::map<std::string, SubregionPlace> subregion_places;
  std::set<std::tuple<std::string, std::string, int, int, int, int>> dives_seen;
};

}  // namespace

DiveRecords compute_dive_records(const DataTables &tables,
                                 const std::vector<const SurveyRecord *> &records,
                                 NameLanguage language) {
  RecordsBuilder builder(tables, language);
  std::vector<std::pair<std::string, std::string>> damaged;
  std::vector<const SurveyRecord *> readable;
  for (const SurveyRecord *record : records) {
    if (record->damaged)
      damaged.emplace_back(record->path, record->reason);
    else
      readable.push_back(record);
  }
  // Taken oldest first, so that every species lists its surveys by date.
  std::stable_sort(readable.begin(), readable.end(),
                   [](const SurveyRecord *a, const SurveyRecord *b) {
                     return date_of(*a) < date_of(*b);
                   });
  for (const SurveyRecord *record : readable) builder.add(*record);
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
