#pragma once

#include <glibmm/ustring.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The values of one line as valid UTF-8 text (the reader replaces bad bytes),
// valid during the call that receives them; tables copy what they keep.
using CsvRow = std::vector<std::string_view>;

// Base of every data-set table: reads a CSV file, hands the heading line to
// handle_headings, each checked data row to handle_row and finally an empty
// row to handle_row to mark the end of the data.
class FromCSV {
 public:
  virtual ~FromCSV() = default;
  virtual bool is_loaded() const { return loaded; }
  // STATUS_OK, STATUS_ERROR (reported), 7 for missing headings, or the failing
  // status of handle_row.
  virtual int read_csv(const std::string &path);
  virtual int handle_row(const CsvRow &row) = 0;
  virtual int handle_headings(const CsvRow &row);
  virtual int check_column_count(int line_number, const CsvRow &row);
  // `required` ends with a null entry.
  virtual int map_headings(const CsvRow &row, const char *const *required);

 protected:
  // The value of `heading` in `row`; only for headings that are required. A
  // repeated heading can name a column beyond the row: that reads as empty.
  std::string_view value(const CsvRow &row, const char *heading) const {
    for (const auto &entry : column_cache)
      if (entry.first == heading) return at(row, entry.second);
    return find_value(row, heading);
  }
  // The same, copied to keep.
  std::string bytes(const CsvRow &row, const char *heading) const {
    return std::string(value(row, heading));
  }
  Glib::ustring text(const CsvRow &row, const char *heading) const {
    return Glib::ustring(bytes(row, heading));
  }
  // The leading decimal integer of `heading`'s value (none gives 0).
  int int_value(const CsvRow &row, const char *heading) const;
  // The same for a value that indexes a list: a negative value, or one above
  // MAX_TABLE_ID, is reported as a data-file error naming the file, the line
  // and the value; `id` is then left alone and STATUS_ERROR returned.
  int id_value(const CsvRow &row, const char *heading, int &id) const;
  // For tables that look their columns up once per file: the column of a
  // heading (-1 for none), the value in a column (empty for none) and the id
  // check of id_value on such a value.
  int column(const char *heading) const { return column_index(heading); }
  static std::string_view at(const CsvRow &row, int column) {
    return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[column]
                                                                        : std::string_view();
  }
  int id_of(std::string_view text, const char *heading, int &id) const;
  bool has_heading(const char *heading) const { return column_index(heading) >= 0; }

  // A quiet table shows no error: one it would have shown marks it as having
  // noticed something and stops the reading there.
  bool quiet = false;
  mutable bool noticed = false;
  bool keep_quiet() const {
    if (quiet) noticed = true;
    return quiet;
  }

  bool loaded = false;
  Glib::ustring file_name;
  std::vector<Glib::ustring> headings;
  std::map<Glib::ustring, int> column_of;
  int line_number = 0;  // of the row being handled
  // Line feeds in the file being read: the room a table may reserve.
  std::size_t count_lines() const;

 private:
  // Column index by required heading, in a fast-to-search form.
  int read_lines(const std::string &contents);
  std::string_view find_value(const CsvRow &row, const char *heading) const;
  int column_index(const char *heading) const;  // -1 for none

  mutable std::vector<std::pair<const char *, int>> column_cache;
  std::vector<std::pair<std::string, int>> column_by_bytes;  // column_of's entries
  const std::string *file_contents = nullptr;                // while reading
};

// Ids index lists that grow to the largest id; no real data set comes near
// this, while a typo such as 10000000000 would otherwise take all memory.
constexpr int MAX_TABLE_ID = 999999;

// The leading decimal integer of `text` as atoi reads it, clamped to int.
int leading_int_slow(std::string_view text);
inline int leading_int(std::string_view text) {
  // Most values are a few digits and nothing else.
  if (text.size() - 1 < 9) {
    unsigned n = 0;
    for (char c : text) {
      unsigned digit = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
      if (digit > 9) return leading_int_slow(text);
      n = n * 10 + digit;
    }
    return static_cast<int>(n);
  }
  return leading_int_slow(text);
}
