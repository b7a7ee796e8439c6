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
