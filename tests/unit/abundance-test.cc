#include "species/abundance.h"

#include <gtest/gtest.h>

namespace {

TEST(AbundanceLabelIndex, BeyondTheListTakesTheLastAndNegativeTakesNone) {
  const struct {
    int code;
    size_t size;
    int index;
  } cases[] = {
      {0, 4, 0}, {2, 4, 2}, {3, 4, 3}, {9, 4, 3}, {-1, 4, -1}, {0, 0, -1}, {5, 0, -1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(abundance_label_index(c.code, c.size), c.index) << c.code << "/" << c.size;
  }
}

TEST(CountMarkedSpecies, SplitsByViewAndSkipsCodeZero) {
  const std::map<int, int> marks = {{1, 2}, {2, 0}, {3, 1}, {9, 4}};
  const IdSet view = {1, 2, 5};
  const MarkedCounts in_view = count_marked_species(marks, &view);
  EXPECT_EQ(in_view.listed, 1);
  EXPECT_EQ(in_view.unlisted, 2);
  const MarkedCounts no_view = count_marked_species(marks, nullptr);
  EXPECT_EQ(no_view.listed, 0);
  EXPECT_EQ(no_view.unlisted, 3);
  EXPECT_EQ(count_marked(marks), 3);
  EXPECT_EQ(count_marked({{4, 0}}), 0);
}

}  // namespace
