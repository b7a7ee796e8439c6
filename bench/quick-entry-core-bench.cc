// The quick-entry field's core on a region of 5,000 species: what one
// keystroke costs before any widget is touched (matching, the abundance key,
// the status text and the completion list), beside the anchor of a bare
// substring scan over the same common names.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"
#include "core/species/quick-entry.h"

namespace {

struct Region {
  std::vector<QuickSpecies> species;
  std::vector<std::string> names;
  std::vector<AbundanceChoice> choices;
  QuickEntry entry;
};

Region &region() {
  static Region r;
  if (!r.species.empty()) return r;
  const char *dir = g_getenv("MAROLA_BENCH_DATA");
  RegionFishInfo fish;
  fish.load_region_lists(std::string(dir ? dir : "build/bench/synthetic-5000") + "/", "R02");
  for (const SpeciesEntry &s : fish.species) {
    if (s.id < 0) continue;
    r.species.push_back({s.id, s.common_name, s.scientific_name, s.spanish_name, false});
    r.names.push_back(s.common_name.lowercase());
  }
  r.choices = {{-1, 0, "None"},
               {11, 1, "Single (1)"},
               {12, 2, "Few (2-10)"},
               {13, 3, "Many (11-100)"},
               {14, 4, "Abundant (more than 100)"}};
  r.entry.set_species(r.species);
  r.entry.set_choices(AbundanceKeys(&r.choices, true), AbundanceKeys());
  return r;
}

// What the field holds after each keystroke of a typical entry; the first
// letter matches the most species.
const char *const TYPED[] = {"o",         "oc",          "oce",          "ocel",
                             "ocellated", "ocellated p", "ocellated pa", "ocellated pa 2",
                             "4999",      "4999 f",      "morena",       "morena az"};

void BM_CoreKeystroke(benchmark::State &state) {
  Region &r = region();
  size_t i = 0, listed = 0;
  for (auto _ : state) {
    const QuickEntryOutcome out = r.entry.evaluate(TYPED[i]);
    listed += out.list.size();
    benchmark::DoNotOptimize(out.status.data());
    i = (i + 1) % (sizeof TYPED / sizeof *TYPED);
  }
  state.counters["species"] = static_cast<double>(r.species.size());
  state.counters["listed"] =
      benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kAvgIterations);
}

// The worst keystroke: a first letter, which nearly every species matches.
void BM_CoreFirstLetter(benchmark::State &state) {
  Region &r = region();
  for (auto _ : state) {
    const QuickEntryOutcome out = r.entry.evaluate("o");
    benchmark::DoNotOptimize(out.status.data());
  }
}

// The anchor: one lower-cased substring search per common name.
void BM_AnchorSubstringScan(benchmark::State &state) {
  Region &r = region();
  size_t i = 0;
  for (auto _ : state) {
    const std::string typed = TYPED[i];
    size_t found = 0;
    for (const std::string &name : r.names) found += name.find(typed) != std::string::npos;
    benchmark::DoNotOptimize(found);
    i = (i + 1) % (sizeof TYPED / sizeof *TYPED);
  }
}

// Folding every name once, when the page's species list changes.
void BM_CoreIndexBuild(benchmark::State &state) {
  Region &r = region();
  for (auto _ : state) {
    QuickEntry entry;
    entry.set_species(r.species);
    benchmark::DoNotOptimize(&entry);
  }
}

BENCHMARK(BM_CoreKeystroke)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CoreFirstLetter)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AnchorSubstringScan)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CoreIndexBuild)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
