#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits one line (without its line end) into values. Quotes, commas, carriage
// returns and backslashes are ASCII, so the bytes of UTF-8 text pass through
// untouched. `values` is overwritten; each value views either the line itself
// or `scratch`, which holds the values that quoting or backslashes changed, so
// both must outlive the use of `values`. The 0-based indexes of values with
// botched quoting are appended to `botched` when it is given.
void split_csv_line(const char *line, std::size_t length, std::vector<std::string_view> &values,
                    std::string &scratch, std::vector<int> *botched = nullptr);

// The same for a line that holds no quote, backslash or carriage return,
// found as it is split: splits from `p` up to the next line feed and returns
// where the line ends (that line feed, or `end`). Returns nullptr, with
// `values` undefined, for a line that needs the rules of split_csv_line.
const char *split_plain_record(const char *p, const char *end,
                               std::vector<std::string_view> &values);
