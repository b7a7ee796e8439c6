/*
 * Turns lists of strings into CSV records and CSV text back into lists. Writing goes through
 * csv_record, which has csv_field guard and then quote each value; reading is a single pass over
 * the characters, with a flag for being inside quotes. The functions share no state, so calls do
 * not affect each other.
 */
#include "core/survey/csv-table.h"

#include <cstring>

namespace {

// Needs a digit after the optional sign and after a point: "-2.5" passes, while "-", "-.5", "5."
// and "1e3" do not.
bool is_plain_number(const std::string &text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digits_start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits_start) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fraction_start) return false;
  }
  return i == text.size();
}

bool runs_as_formula(const std::string &text) {
  if (text.empty() || std::strchr("=+-@\t\r", text[0]) == nullptr) return false;
  return !is_plain_number(text);
}

}  // namespace

std::string csv_field(const std::string &text) {
  // The apostrophe is added before the quoting, so that it lands inside the quotes: =A1,B1 becomes
  // "'=A1,B1".
  const std::string value = runs_as_formula(text) ? "'" + text : text;
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csv_record(const std::vector<std::string> &fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += csv_field(fields[i]);
  }
  return line + "\r\n";
}

std::vector<std::vector<std::string>> parse_csv_text(const std::string &text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  bool any = false;  // something of the current record was read
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
      // A comma promises one more field, so a text ending in "a," still yields "a" and an empty
      // field.
      any = true;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Only the carriage return of a CRLF is dropped; a lone one is kept as data.
      continue;
    } else if (c == '\n') {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (any) {
    record.push_back(field);
    records.push_back(record);
  }
  return records;
}
