/*
 * Checks split_csv_line against a table of single lines, each with the values it should yield and
 * the columns it should report as botched. The same parameterized test runs for each row, so a new
 * rule is added as one more row. The rows fix how quotes, backslashes, carriage returns and empty
 * values are read.
 */
#include "core/data/csv-split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `botched` holds column numbers counted from zero.
struct SplitCase {
  const char *name;
  std::string line;
  std::vector<std::string> values;
  std::vector<int> botched;
};

void PrintTo(const SplitCase &c, std::ostream *out) { *out << c.name; }

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, YieldsValues) {
  const SplitCase &c = GetParam();
  // Both outputs start with old content, which the split has to discard: a line holding just a
  // carriage return must end with no values at all.
  std::vector<std::string_view> values{"left over", "from before"};
  std::string scratch = "old";
  std::vector<int> botched;
  split_csv_line(c.line.data(), c.line.size(), values, scratch, &botched);
  // The values are views, so the line and `scratch` must stay alive and unchanged until they are
  // copied into strings here.
  EXPECT_EQ(std::vector<std::string>(values.begin(), values.end()), c.values);
  EXPECT_EQ(botched, c.botched);
}

// In the botched rows a closing quote is followed by more text. For "abc"d,e the first value keeps
// its quotes as "abc"d, column 0 is reported, and the next comma still separates e.
const SplitCase CASES[] = {
    {"plain", "a,b,c", {"a", "b", "c"}, {}},
    {"empty_middle", "a,,b", {"a", "", "b"}, {}},
    {"trailing_comma", "a,", {"a", ""}, {}},
    {"only_comma", ",", {"", ""}, {}},
    {"leading_comma", ",a", {"", "a"}, {}},
    {"quoted_comma", "\"a,b\",c", {"a,b", "c"}, {}},
    {"doubled_quote", "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, {}},
    {"backslash_quote_quoted", "\"a\\\"b\"", {"a\"b"}, {}},
    {"backslash_quote_unquoted", "a\\\"b", {"a\"b"}, {}},
    {"backslash_comma_unquoted", "a\\,b,c", {"a,b", "c"}, {}},
    {"backslash_backslash", "a\\\\b", {"a\\b"}, {}},
    {"final_backslash_unquoted", "ab\\", {"ab\\"}, {}},
    {"final_backslash_quoted", "\"ab\\", {"ab\\"}, {}},
    {"backslash_cr", "a\\\rb", {"a\rb"}, {}},
    {"botched", "\"abc\"d,e", {"\"abc\"d", "e"}, {0}},
    {"botched_second_column", "x,\"ab\"cd\"e,f", {"x", "\"ab\"cd\"e", "f"}, {1}},
    {"botched_keeps_backslash", "\"a\"b\\,c", {"\"a\"b\\", "c"}, {0}},
    {"space_before_quote", "a, \"b\"", {"a", " \"b\""}, {}},
    {"quote_inside_unquoted", "ab\"c\"", {"ab\"c\""}, {}},
    {"unclosed_quote", "\"abc,def", {"abc,def"}, {}},
    {"empty_quoted", "\"\",a", {"", "a"}, {}},
    {"quoted_then_trailing_comma", "\"a\",", {"a", ""}, {}},
    {"cr_inside_quotes", "\"a\rb\"", {"a\rb"}, {}},
    {"cr_ends_unquoted_value", "a\rb", {"a", "b"}, {}},
    {"cr_closes_quoted_value", "\"a\"\rb", {"a", "b"}, {}},
    {"stray_cr_only", "\r", {}, {}},
    {"leading_cr_skipped", "\ra,b", {"a", "b"}, {}},
    {"nothing_trimmed", " a , b ", {" a ", " b "}, {}},
    {"utf8_passes",
     "Cachama negra,Pez \xC3\xA1ngel,\xE2\x80\x9Cq\xE2\x80\x9D",
     {"Cachama negra", "Pez \xC3\xA1ngel", "\xE2\x80\x9Cq\xE2\x80\x9D"},
     {}},
    {"byte_order_mark_kept", "\xEF\xBB\xBFid,name", {"\xEF\xBB\xBFid", "name"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, SplitTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<SplitCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
