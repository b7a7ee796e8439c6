/*
 * Reads the table of regions, subregions and survey types, then builds lookups, drop-down choices
 * and per-region fish lists from it. handle_row stores each filled row and files its id under its
 * subregion; the empty row that ends the table starts the real work, when finish_subregion runs
 * for one subregion after another in code order. EarlyLists reads fish lists ahead on other
 * threads, and finish_subregion takes each reading in turn, so messages keep the order of a
 * one-by-one read. The first failure stops the finishing.
 */
#include "core/data/region-info.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "core/base/debug.h"
#include "core/base/status.h"
#include "core/data/message-log.h"

namespace {

const char *const REQUIRED[] = {"regioncode",   "subregioncode",  "regionname",   "subregionname",
                                "surveytypeid", "surveytypename", "hasabundance", "hasfish",
                                "hasinverts",   "canhaveinverts", "visible",      nullptr};

template <typename Map>
const typename Map::mapped_type &lookup(const Map &map, const typename Map::key_type &key) {
  // One empty value per map type, static so that the returned reference stays valid; find adds no
  // entry for an unknown key.
  static const typename Map::mapped_type none{};
  auto found = map.find(key);
  return found == map.end() ? none : found->second;
}

}  // namespace

// The fish lists of every region, read on threads of their own while the
// regions are finished one by one. A reading is kept only when it loaded and
// had no error to show; what it printed is printed in its turn. Any other
// region is read in its turn as ever.
class RegionInfo::EarlyLists {
 public:
  EarlyLists(const std::string &dir_, std::vector<std::string> codes_)
      : dir(dir_), codes(std::move(codes_)) {
    // A few regions at a time: a data set may have many.
    unsigned cores = std::thread::hardware_concurrency();
    // One core is left for the calling thread and eight readings is the most: 4 cores give 3, 16
    // give 8, and 2, 1 or an unknown count (0) give 2.
    std::size_t ahead = cores > 2 ? std::min(cores - 1, 8u) : 2;
    while (readings.size() < ahead && start_next()) {
    }
  }
  // Fills `fish` with the early reading of `code`; false when there is none to use.
  bool take(const std::string &code, RegionFishInfo &fish) {
    auto found = readings.find(code);
    if (found == readings.end()) return false;
    // get() waits for the reading to end. Erasing it makes room for start_next, which keeps the
    // number in flight steady until the codes run out.
    std::unique_ptr<Early> early = found->second.get();
    readings.erase(found);
    start_next();
    // A failed reading is dropped with its log and `fish` is left untouched, so the caller can
    // load into a fresh entry and have the messages come out then.
    if (early->status != STATUS_OK) return false;
    early->log.print();
    fish = std::move(early->fish);
    return true;
  }

 private:
  struct Early {
    RegionFishInfo fish;
    MessageLog log;
    int status = STATUS_ERROR;
  };

  // Returns false when no code is left or no thread can be started. The codes must be distinct, as
  // readings holds one entry for each.
  bool start_next() {
    if (next == codes.size()) return false;
    const std::string code = codes[next];
    const std::string from = dir;
    try {
      readings.emplace(code, std::async(std::launch::async, [from, code] {
                         auto early = std::make_unique<Early>();
                         // The capture has to be made on the reading thread, since the current log
                         // is per thread. The log sits on the heap, so handing over the pointer
                         // does not move it.
                         MessageLog::Capture capture(early->log);
                         early->fish.read_quietly = true;
                         early->status = early->fish.load_region_lists(from, code);
                         // Cleared because the flag travels with the lists when take() moves them.
                         early->fish.read_quietly = false;
                         return early;
                       }));
    } catch (const std::system_error &) {
      next = codes.size();  // no more threads to be had: the rest are read in turn
      return false;
    }
    ++next;
    return true;
  }

  std::string dir;
  std::vector<std::string> codes;  // in the order they are taken
  std::size_t next = 0;            // the first not started
  // Futures from std::async wait in their destructors, so leaving handle_row on an error still
  // waits for the threads that are running.
  std::map<std::string, std::future<std::unique_ptr<Early>>> readings;
};

// data_dir is set before the read, because the closing row already needs it to load the fish
// lists.
RegionInfo::RegionInfo(const std::string &dir) : data_dir(dir) {
  loaded = read_csv(dir + "region-info.csv") == STATUS_OK;
}

int RegionInfo::handle_headings(const CsvRow &row) { return map_headings(row, REQUIRED); }

int RegionInfo::handle_row(const CsvRow &row) {
  if (row.empty()) {
    std::vector<std::string> codes;  // in the order the regions are finished
    // The same map is walked again below, so regions are read ahead in the order finish_subregion
    // asks for them. Subregions that share a region add its code once.
    for (const auto &entry : subtype_ids_by_subregion) {
      const std::string &code = subtypes[entry.second.front()].region_code;
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    EarlyLists early(data_dir, std::move(codes));
    // Built aside, so that subregion_choices is replaced only after all subregions finished.
    ChoiceList subregions;
    for (const auto &entry : subtype_ids_by_subregion) {
      int status = finish_subregion(entry.first, entry.second, subregions, early);
      if (status != STATUS_OK) return status;
    }
    subregion_choices = std::move(subregions);
    return STATUS_OK;
  }
  int id = 0;
  if (id_value(row, "surveytypeid", id) != STATUS_OK) return STATUS_ERROR;
  SurveySubtype &s = subtypes.slot(id);
  s.region_code = bytes(row, "regioncode");
  s.subregion_code = bytes(row, "subregioncode");
  s.region_name = bytes(row, "regionname");
  s.subregion_name = bytes(row, "subregionname");
  s.id = id;
  s.name = bytes(row, "surveytypename");
  // Only an exact "1" counts as true.
  s.has_abundance = value(row, "hasabundance") == "1";
  s.has_fish = value(row, "hasfish") == "1";
  s.has_inverts = value(row, "hasinverts") == "1";
  s.can_have_inverts = value(row, "canhaveinverts") == "1";
  s.visible = value(row, "visible") == "1";
  subtype_ids_by_subregion[s.subregion_code].push_back(id);

  debug_printf(4,
               "Region: %s/%s: %s, id = %d, has_abund=%d, has_fish=%d (%s), has_inv=%d, "
               "can_have_inv=%d, vis=%d\n",
               s.region_code.c_str(), s.subregion_code.c_str(), s.name.c_str(), id, s.has_abundance,
               s.has_fish, bytes(row, "hasfish").c_str(), s.has_inverts, s.can_have_inverts,
               s.visible);
  if (debug_level > 9) {
    std::printf("id %d:\n", id);
    for (const auto &column : column_of)
      std::printf("    %s col %d = \"%s\"\n", column.first.c_str(), column.second,
                  std::string(at(row, column.second)).c_str());
    std::printf("\n");
  }
  return STATUS_OK;
}

int RegionInfo::finish_subregion(const Glib::ustring &code, const std::vector<int> &ids,
                                 ChoiceList &subregions, EarlyLists &early) {
  ChoiceList choices;
  bool any_visible = false;
  for (int id : ids) {
    const SurveySubtype &s = subtypes[id];
    if (s.visible) {
      choices.labels.push_back(s.name);
      choices.values.push_back(id);
      any_visible = true;
    } else {
      hidden_subtypes_by_subregion[code][id] = s.name;
      debug_printf(0, "Noting non-visible survey subtype %d %s\n", id, s.name.c_str());
    }
  }
  subtype_choices_by_subregion[code] = std::move(choices);

  // The first row's names and region stand for the whole subregion.
  const SurveySubtype &first = subtypes[ids.front()];
  subregion_code_by_name[first.subregion_name] = code;
  subregion_name_by_code[code] = first.subregion_name;
  region_code_by_subregion[first.subregion_code] = first.region_code;
  // A subregion with only hidden subtypes still gets its lookups above, but is not offered as a
  // choice.
  if (any_visible) {
    subregions.labels.push_back(first.subregion_name);
    subregions.values.push_back(0);
  }
  if (fish_info_by_region.count(first.region_code) == 0) {
    // operator[] makes the entry, so later subregions of this region skip the loading.
    RegionFishInfo &fish = fish_info_by_region[first.region_code];
    if (!early.take(first.region_code, fish)) {
      int status = fish.load_region_lists(data_dir, first.region_code);
      if (status != STATUS_OK) return status;
    }
  }
  return STATUS_OK;
}

const SurveySubtype &RegionInfo::subtype(int id) const {
  if (id < 0) return subtypes.gap();
  return subtypes[id];
}

Glib::ustring RegionInfo::subregion_name(const Glib::ustring &code) const {
  return lookup(subregion_name_by_code, code);
}

Glib::ustring RegionInfo::subregion_code(const Glib::ustring &name) const {
  return lookup(subregion_code_by_name, name);
}

Glib::ustring RegionInfo::region_code(const Glib::ustring &code) const {
  return lookup(region_code_by_subregion, code);
}

// References from here on point into the maps, or to the static empty value in lookup.
const ChoiceList &RegionInfo::subtype_choices(const Glib::ustring &code) const {
  return lookup(subtype_choices_by_subregion, code);
}

const std::map<int, Glib::ustring> &RegionInfo::hidden_subtypes(const Glib::ustring &code) const {
  return lookup(hidden_subtypes_by_subregion, code);
}

const RegionFishInfo &RegionInfo::fish_info(const Glib::ustring &code) const {
  return lookup(fish_info_by_region, code);
}

const SubregionViews &RegionInfo::subregion_views(const Glib::ustring &code) const {
  return lookup(views_by_subregion, code);
}
