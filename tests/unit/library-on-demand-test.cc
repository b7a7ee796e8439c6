/*
 * Opens shared libraries at run time and checks that the requested calls are handed over together
 * or not at all. Each case asks for two calls, the first of which zlib does have, so a missing
 * second one must leave both pointers null.
 */
#include "core/base/library-on-demand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A library opened on demand gives every call asked for, or none at all.
struct OpenCase {
  const char *name;
  const char *soname;
  const char *second_call;
  bool opened;
};

// Makes a failing case appear under its name instead of as raw bytes.
void PrintTo(const OpenCase &c, std::ostream *out) { *out << c.name; }

const OpenCase OPENS[] = {
    {"all_calls_found", "libz.so.1", "crc32", true},
    {"a_call_missing", "libz.so.1", "marola_no_such_call", false},
    {"library_missing", "libmarola-no-such-library.so.1", "crc32", false},
};

class LibraryOnDemandTest : public testing::TestWithParam<OpenCase> {};

TEST_P(LibraryOnDemandTest, GivesEveryCallOrNone) {
  const OpenCase &c = GetParam();
  void *version = nullptr, *second = nullptr;
  EXPECT_EQ(open_library_calls(c.soname, {{"zlibVersion", &version}, {c.second_call, &second}}),
            c.opened);
  EXPECT_EQ(version != nullptr, c.opened);
  EXPECT_EQ(second != nullptr, c.opened);
  if (c.opened) {
    // Calling through the pointer shows that it is the real function: zlib's version text begins
    // with 1.
    auto zlib_version = reinterpret_cast<const char *(*)()>(version);
    EXPECT_EQ(zlib_version()[0], '1');
  }
}

INSTANTIATE_TEST_SUITE_P(Opens, LibraryOnDemandTest, testing::ValuesIn(OPENS),
                         [](const testing::TestParamInfo<OpenCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
