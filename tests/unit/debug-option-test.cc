/*
 * Runs take_debug_option on hand-made argument lists and checks the level, the echoed line and the
 * arguments that remain. An option that comes first is removed and read as a leading number, with
 * 0 when there is none; later ones stay put.
 */
#include "core/base/debug-option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/debug.h"

namespace {

struct OptionCase {
  std::vector<std::string> args;  // after the program name
  int level;
  std::vector<std::string> left;
  const char *echo;
};

TEST(DebugOption, OnlyALeadingDashDIsTaken) {
  const OptionCase cases[] = {
      {{"-d3", "--gapplication-service"}, 3, {"--gapplication-service"}, "Debug level 3\n"},
      {{"-d"}, 0, {}, "Debug level 0\n"},
      {{"-dx", "a"}, 0, {"a"}, "Debug level 0\n"},
      {{"-d-2"}, -2, {}, "Debug level -2\n"},
      {{"-d12abc"}, 12, {}, "Debug level 12\n"},
      {{"a", "-d5"}, 7, {"a", "-d5"}, ""},
      {{}, 7, {}, ""},
  };
  for (const OptionCase &c : cases) {
    // Starts from 7, a level no option here asks for, so an untouched level differs from one set
    // to 0.
    debug_level = 7;
    std::vector<std::string> storage{"marola-survey"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char *> argv;
    for (std::string &s : storage) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    testing::internal::CaptureStdout();
    take_debug_option(argc, argv.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.echo);
    EXPECT_EQ(debug_level, c.level);
    ASSERT_EQ(argc, static_cast<int>(c.left.size()) + 1);
    for (int i = 0; i < static_cast<int>(c.left.size()); ++i) EXPECT_EQ(argv[i + 1], c.left[i]);
    EXPECT_EQ(argv[argc], nullptr);
  }
  // The level is global, so it is put back for the tests that follow.
  debug_level = 0;
}

}  // namespace
