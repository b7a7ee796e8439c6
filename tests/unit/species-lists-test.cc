/*
 * Checks how a region's species become the two lists of entries, each pairing a species with a
 * family and a listed flag. The unlisted list starts from the region's species and uses the view
 * as a filter and a mark, while the listed list starts from the view's rows and takes order and
 * family from them. Both tests compare plain ids drawn from the entries.
 */
#include "core/species/species-lists.h"

#include <gtest/gtest.h>

#include "core/data/region-fish-info.h"

namespace {

// Species 1..6 of three families; 5 and 6 are invertebrates.
RegionFishInfo region() {
  RegionFishInfo fish;
  fish.families["A"] = {"A", "Acanthuridae", "Surgeonfishes"};
  fish.families["B"] = {"B", "Labridae", "Wrasses"};
  fish.families["C"] = {"C", "Other", "Surgeonfishes"};
  // Eight slots hold ids 0 to 7; slot 0 is never filled and must not turn up in a list.
  fish.species.resize(8);
  auto put = [&](int id, int invert, const char *name, const char *family) {
    SpeciesEntry &s = fish.species.slot(id);
    s.id = id;
    s.invertebrate_type = static_cast<int8_t>(invert);
    s.common_name = name;
    s.family_id = family;
  };
  put(1, 0, "Yellow tang", "A");
  put(2, 0, "Bluehead", "B");
  put(3, 0, "Blue tang", "A");
  put(4, 0, "Cleaner", "C");
  put(5, 1, "Lobster", "B");
  put(6, 2, "Sea star", "A");
  put(7, 0, "Lost", "Z");  // a family the region does not know
  return fish;
}

std::vector<int> ids(const std::vector<SpeciesListEntry> &list) {
  std::vector<int> out;
  for (const auto &e : list) out.push_back(e.species->id);
  return out;
}

TEST(UnlistedList, TakesFishByTypeAndInvertebratesOnlyFromTheView) {
  const RegionFishInfo fish = region();
  const IdSet view = {2, 5, 6};
  EXPECT_EQ(ids(build_unlisted_list(fish, view, true, false)), (std::vector<int>{1, 2, 3, 4, 7}));
  EXPECT_EQ(ids(build_unlisted_list(fish, view, true, true)),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // Asking for invertebrates with an empty view gives nothing, since 5 and 6 only come in through
  // the view.
  EXPECT_EQ(ids(build_unlisted_list(fish, {}, false, true)), (std::vector<int>{}));
  const auto list = build_unlisted_list(fish, view, true, true);
  EXPECT_FALSE(list[0].is_listed);
  EXPECT_TRUE(list[1].is_listed);
  EXPECT_EQ(list.back().family->key, "");  // unknown family: empty record
}

TEST(UnlistedList, SortsByFamilyNameThenSpeciesName) {
  const RegionFishInfo fish = region();
  auto list = build_unlisted_list(fish, {}, true, false);
  // Species 7 comes first because its unknown family has an empty name; then Blue tang, Cleaner
  // and Yellow tang under the shared name, and Bluehead under Wrasses.
  sort_unlisted_list(list);
  // Families "Surgeonfishes" A and C share a name and sort together.
  EXPECT_EQ(ids(list), (std::vector<int>{7, 3, 4, 1, 2}));
}

TEST(ListedList, KeepsViewOrderAndTheViewsFamilies) {
  const RegionFishInfo fish = region();
  // Ids 99 and 0 name no species of the region and are dropped, while 4 stays although family "Q"
  // is unknown and gets an empty record.
  const ViewRows rows = {{3, "A"}, {2, "B"}, {1, "A"}, {5, "B"}, {99, "A"}, {0, "A"}, {4, "Q"}};
  const auto fish_only = build_listed_list(fish, rows, true, false);
  EXPECT_EQ(ids(fish_only), (std::vector<int>{3, 2, 1, 4}));
  EXPECT_EQ(fish_only[1].family->key, "B");
  EXPECT_EQ(fish_only[3].family->common_name, "");
  for (const auto &e : fish_only) EXPECT_TRUE(e.is_listed);
  EXPECT_EQ(ids(build_listed_list(fish, rows, false, true)), (std::vector<int>{5}));
}

}  // namespace
