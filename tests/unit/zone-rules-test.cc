#include <gtest/gtest.h>

#include "core/survey/zone-rules.h"

namespace {

const ZoneNames OREGON = {{3, "Oregon"},           {34, "Central Oregon"},
                          {3401, "Depoe Bay"},     {34010001, "Whale Cove"},
                          {34010002, "Pirate Cove"}, {3401999, "Depoe Bay Harbour"},
                          {35, "Southern Oregon"},
                          {4, "California"},       {42, "Monterey County"},
                          {4201, "Monterey Bay"},  {42010001, "Lovers Point"}};
const std::vector<int> OREGON_ORDER = {3, 34, 3401, 34010001, 34010002, 35, 4, 42, 4201, 42010001};

struct ZoneCase {
  const char *typed;
  const char *status;
  const char *name_label;
  const char *zone_name;
  int known; // -1: left as it was
};

class DescribeZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DescribeZoneTest, ShowsStatusAndAncestors) {
  const ZoneCase &c = GetParam();
  ZoneDescription zone = describe_zone(c.typed, &OREGON);
  EXPECT_EQ(zone.status, c.status);
  EXPECT_EQ(zone.name_label, c.name_label);
  EXPECT_EQ(zone.zone_name, c.zone_name);
  if (c.known < 0)
    EXPECT_FALSE(zone.known.has_value());
  else
    EXPECT_EQ(zone.known, std::optional<bool>(c.known == 1));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DescribeZoneTest,
    ::testing::Values(
        // Complete code: the first-digit and four-digit ancestors, not 34.
        ZoneCase{"34010001", "Zone Name: ", "Oregon, Depoe Bay, Whale Cove",
                 "Oregon, Depoe Bay, Whale Cove", 1},
        ZoneCase{"  34010002 ", "Zone Name: ", "Oregon, Depoe Bay, Pirate Cove",
                 "Oregon, Depoe Bay, Pirate Cove", 1},
        ZoneCase{"3401", "Partial Zone: ", "Oregon, Depoe Bay", "Partial Zone: Oregon, Depoe Bay",
                 0},
        // Seven digits are still a group; eight make a selectable zone.
        ZoneCase{"3401999", "Partial Zone: ", "Oregon, Depoe Bay, Depoe Bay Harbour",
                 "Partial Zone: Oregon, Depoe Bay, Depoe Bay Harbour", 0},
        ZoneCase{"34", "Partial Zone: ", "Oregon, Central Oregon",
                 "Partial Zone: Oregon, Central Oregon", 0},
        ZoneCase{"3", "Partial Zone: ", "Oregon", "Partial Zone: Oregon", 0},
        ZoneCase{"34019999", "Zone Unknown  ", "", "", 0},
        ZoneCase{"abc", "Zone Unknown  ", "", "", 0},
        ZoneCase{"   ", "", "", "", -1}, ZoneCase{"", "", "", "", -1}));

TEST(DescribeZone, NothingBeforeALocationIsChosen) {
  ZoneDescription zone = describe_zone("34010001", nullptr);
  EXPECT_EQ(zone.status, "");
  EXPECT_EQ(zone.zone_name, "");
  EXPECT_FALSE(zone.known.has_value());
}

TEST(ZoneRule, PacificNorthwestAndTheRestOfPacSplitAtFour) {
  EXPECT_TRUE(zone_hidden_in_subregion("PAC", "PNW", "4201"));
  EXPECT_FALSE(zone_hidden_in_subregion("PAC", "PNW", "3401"));
  EXPECT_TRUE(zone_hidden_in_subregion("PAC", "CAL", "3401"));
  EXPECT_FALSE(zone_hidden_in_subregion("PAC", "CAL", "4201"));
  EXPECT_FALSE(zone_hidden_in_subregion("TWA", "FLA", "4201"));
  EXPECT_FALSE(zone_hidden_in_subregion("TWA", "PNW", "3401"));
}

std::vector<std::string> shown(const ZoneTreePlan &plan) {
  std::vector<std::string> rows;
  for (const ZoneTreeRow &row : plan.rows) {
    int depth = 0;
    for (int parent = row.parent; parent >= 0; parent = plan.rows[parent].parent)
      depth++;
    rows.push_back(std::string(2 * depth, ' ') + row.display.raw() + (row.expand ? " *" : ""));
  }
  return rows;
}

TEST(ZoneTree, WithoutSearchEveryZoneSitsUnderItsNearestAncestor) {
  ZoneTreePlan plan = plan_zone_tree(OREGON_ORDER, OREGON, "TWA", "FLA", "");
  EXPECT_TRUE(plan.found);
  EXPECT_EQ(shown(plan), (std::vector<std::string>{
                             "3: Oregon", "  34: Central Oregon", "    3401: Depoe Bay",
                             "      34010001: Whale Cove", "      34010002: Pirate Cove",
                             "  35: Southern Oregon", "4: California", "  42: Monterey County",
                             "    4201: Monterey Bay", "      42010001: Lovers Point"}));
}

TEST(ZoneTree, PacRuleKeepsOnlyTheSubregionsZones) {
  EXPECT_EQ(shown(plan_zone_tree(OREGON_ORDER, OREGON, "PAC", "CAL", "")),
            (std::vector<std::string>{"4: California", "  42: Monterey County",
                                      "    4201: Monterey Bay", "      42010001: Lovers Point"}));
  EXPECT_EQ(shown(plan_zone_tree(OREGON_ORDER, OREGON, "PAC", "PNW", "")).size(), 6u);
}

TEST(ZoneTree, SearchShowsMatchesWithTheirAncestorsExpanded) {
  ZoneTreePlan plan = plan_zone_tree(OREGON_ORDER, OREGON, "TWA", "FLA", "  COVE ");
  EXPECT_TRUE(plan.found);
  EXPECT_EQ(shown(plan), (std::vector<std::string>{"3: Oregon", "  34: Central Oregon",
                                                   "    3401: Depoe Bay",
                                                   "      34010001: Whale Cove *",
                                                   "      34010002: Pirate Cove *"}));
}

TEST(ZoneTree, MatchingGroupIsShownWithoutItsChildren) {
  EXPECT_EQ(shown(plan_zone_tree(OREGON_ORDER, OREGON, "TWA", "FLA", "southern")),
            (std::vector<std::string>{"3: Oregon", "  35: Southern Oregon *"}));
}

TEST(ZoneTree, SearchWithoutMatchFindsNothing) {
  ZoneTreePlan plan = plan_zone_tree(OREGON_ORDER, OREGON, "TWA", "FLA", "atlantis");
  EXPECT_FALSE(plan.found);
  EXPECT_TRUE(plan.rows.empty());
}

TEST(ZoneTree, ZoneWithoutNameIsShownWithAnEmptyName) {
  ZoneTreePlan plan = plan_zone_tree({7}, {}, "TWA", "FLA", "");
  ASSERT_EQ(plan.rows.size(), 1u);
  EXPECT_EQ(plan.rows[0].display, "7: ");
}

} // namespace
