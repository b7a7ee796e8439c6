#pragma once

#include <string>
#include <vector>

// Tables for spreadsheets, in the standard CSV form: comma separators, fields
// with a comma, a double quote or a line break in double quotes (a quote inside
// doubled), CRLF after every record, UTF-8 without a byte-order mark.

// One field as written. A text a spreadsheet would run as a formula (one that
// starts with =, +, -, @, a tab or a carriage return and is not a plain
// number such as "-2") gets a leading apostrophe, so it stays text.
std::string csv_field(const std::string &text);

// The fields joined by commas, with the CRLF that ends the record.
std::string csv_record(const std::vector<std::string> &fields);

// Splits a whole CSV text into records of fields, undoing csv_field's quoting
// (not its apostrophe). Accepts CRLF or LF line ends; an unterminated quote
// runs to the end of the text.
std::vector<std::vector<std::string>> parse_csv_text(const std::string &text);
