// The CSV line splitter and the table reader, each against a plain model of
// the quoting rules: the input is one CSV file.
#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/status.h"
#include "core/data/csv-split.h"
#include "core/data/from-csv.h"
#include "fuzz-support.h"

namespace {

struct Split {
  std::vector<std::string> values;
  std::vector<int> botched;
};

// The quoting rules, written for reading rather than speed.
Split model_split(const std::string &line) {
  Split out;
  const std::size_t n = line.size();
  std::size_t i = 0;
  auto after_value = [&] {
    if (i < n && line[i] == ',') {
      ++i;
      if (i == n) out.values.emplace_back();
    }
  };
  while (i < n) {
    const char c = line[i];
    if (c == '\r') {
      ++i;
    } else if (c == ',') {
      out.values.emplace_back();
      ++i;
      if (i == n) out.values.emplace_back();
    } else if (c == '"') {
      std::string value;
      ++i;
      bool botched = false;
      while (i < n) {
        const char q = line[i];
        if (q == '\\') {
          value += i + 1 < n ? line[i + 1] : '\\';
          i += i + 1 < n ? 2 : 1;
        } else if (q == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            value += '"';
            i += 2;
          } else if (i + 1 == n || line[i + 1] == ',' || line[i + 1] == '\r') {
            ++i;
            break;
          } else {
            value = '"' + value + '"';
            ++i;
            while (i < n && line[i] != ',' && line[i] != '\r') value += line[i++];
            botched = true;
            break;
          }
        } else {
          value += q;
          ++i;
        }
      }
      if (botched) out.botched.push_back(static_cast<int>(out.values.size()));
      out.values.push_back(value);
      after_value();
    } else {
      std::string value;
      while (i < n && line[i] != ',' && line[i] != '\r') {
        if (line[i] == '\\' && i + 1 < n) {
          value += line[i + 1];
          i += 2;
        } else {
          value += line[i++];
        }
      }
      out.values.push_back(value);
      after_value();
    }
  }
  return out;
}

std::vector<std::string> strings(const std::vector<std::string_view> &views) {
  return std::vector<std::string>(views.begin(), views.end());
}

// The lines of a file as the reader takes them: a carriage return before the
// line feed ends the line, empty lines are skipped, bad UTF-8 is repaired.
std::vector<std::string> model_lines(const std::string &file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t newline = file.find('\n', start);
    std::size_t end = newline == std::string::npos ? file.size() : newline;
    std::string line = file.substr(start, end - start);
    if (newline != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    start = newline == std::string::npos ? file.size() : newline + 1;
    if (line.empty()) continue;
    if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) {
      char *valid = g_utf8_make_valid(line.data(), static_cast<gssize>(line.size()));
      line = valid;
      g_free(valid);
    }
    lines.push_back(line);
  }
  return lines;
}

// A table that takes any headings and keeps every row it is handed.
class RecordingTable : public FromCSV {
 public:
  explicit RecordingTable(const std::string &path) { status = read_csv(path); }
  int handle_headings(const CsvRow &row) override {
    static const char *const none[] = {nullptr};
    heading_row = strings(row);
    return map_headings(row, none);
  }
  int handle_row(const CsvRow &row) override {
    if (row.empty()) {
      ++end_calls;
    } else {
      FUZZ_CHECK(row.size() == column_of.size());
      rows.push_back(strings(row));
    }
    return STATUS_OK;
  }
  std::size_t columns() const { return column_of.size(); }

  int status = 0;
  // The end of the data, and any data row without values: a heading line of
  // only a stray carriage return has no headings, so such rows pass the
  // column check and look like the end (no real table lacks headings).
  int end_calls = 0;
  std::vector<std::string> heading_row;
  std::vector<std::vector<std::string>> rows;
};

void check_splitter(const std::string &line) {
  std::vector<std::string_view> values;
  std::string scratch;
  std::vector<int> botched;
  split_csv_line(line.data(), line.size(), values, scratch, &botched);
  const Split model = model_split(line);
  FUZZ_CHECK(strings(values) == model.values);
  FUZZ_CHECK(botched == model.botched);
  // The fast way, where it takes the line, splits it the same (the reader
  // skips an empty line before it looks at what the fast way made of it).
  if (line.empty()) return;
  const std::string record = line + "\n";
  std::vector<std::string_view> plain;
  const char *end = split_plain_record(record.data(), record.data() + record.size(), plain);
  if (end) {
    FUZZ_CHECK(end == record.data() + line.size());
    FUZZ_CHECK(strings(plain) == model.values);
  }
}

void check_reader(const std::string &file) {
  const std::string path = fuzz_dir() + "table.csv";
  write_bytes(path, reinterpret_cast<const uint8_t *>(file.data()), file.size());
  RecordingTable table(path);
  const std::vector<std::string> lines = model_lines(file);
  std::vector<std::vector<std::string>> expected;
  bool stopped = false;
  int end_calls = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> row = model_split(lines[i]).values;
    if (row.size() != table.columns()) {
      stopped = true;
      break;
    }
    if (row.empty())
      ++end_calls;
    else
      expected.push_back(row);
  }
  if (!stopped) ++end_calls;
  if (!lines.empty()) FUZZ_CHECK(table.heading_row == model_split(lines[0]).values);
  FUZZ_CHECK(table.rows == expected);
  FUZZ_CHECK(table.status == (stopped ? STATUS_ERROR : STATUS_OK));
  FUZZ_CHECK(table.end_calls == end_calls);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  quiet_process();
  fuzz_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  const std::string file(reinterpret_cast<const char *>(data), size);
  std::size_t start = 0;
  while (start <= file.size()) {
    std::size_t newline = file.find('\n', start);
    if (newline == std::string::npos) newline = file.size();
    check_splitter(file.substr(start, newline - start));
    start = newline + 1;
  }
  check_reader(file);
  return 0;
}
