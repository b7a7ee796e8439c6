#include "core/data/from-csv.h"
#include "core/base/i18n.h"

#include <glib.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/base/report.h"
#include "core/base/status.h"
#include "core/data/csv-split.h"
#include "core/data/message-log.h"

namespace {

// The whole file, or false when it cannot be opened or read. A folder in the
// file's place opens but cannot be read; it must not pass for an empty table.
bool read_whole_file(const std::string &path, std::string &contents) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && info.st_size > 0) {
    contents.resize(info.st_size);  // a reused buffer clears only what it grows by
    contents.resize(std::fread(&contents[0], 1, contents.size(), file));
  } else {
    contents.clear();
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
  bool failed = std::ferror(file);
  std::fclose(file);
  return !failed;
}

// A data set is many files read one after another (and the region table
// reads the fish lists while it finishes, one level deeper). Each level
// keeps its buffer, so later files reuse the pages of earlier ones instead of
// the system handing out, and clearing, fresh pages for every file.
class FileBuffer {
 public:
  FileBuffer() : level(depth++) {
    if (pool.size() <= level) pool.emplace_back();
  }
  ~FileBuffer() {
    --depth;
    if (pool[level].capacity() > KEEP_AT_MOST) std::string().swap(pool[level]);
  }
  std::string &contents() { return pool[level]; }

 private:
  static constexpr std::size_t KEEP_AT_MOST = 1 << 20;
  static thread_local std::deque<std::string> pool;  // references stay valid as it grows
  static thread_local std::size_t depth;
  std::size_t level;
};
thread_local std::deque<std::string> FileBuffer::pool;
thread_local std::size_t FileBuffer::depth = 0;

// Most lines are plain ASCII; only from the first other byte on does the
// line need the full UTF-8 check. A NUL byte counts as bad too: the toolkit
// would cut the text there. Returns that byte's offset, or `length`.
std::size_t ascii_prefix(const char *line, std::size_t length) {
  const char *p = line;
  const char *end = line + length;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if (_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero)))) break;
  }
#endif
  constexpr std::uint64_t LOW = 0x0101010101010101ull;
  constexpr std::uint64_t HIGH = 0x8080808080808080ull;
  for (; p + 8 <= end; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & HIGH) || ((word - LOW) & ~word & HIGH)) break;  // a high bit or a zero byte
  }
  for (; p < end; ++p)
    if ((static_cast<unsigned char>(*p) & 0x80) || *p == 0) break;
  return p - line;
}

// The same check as g_utf8_validate over the whole text, with the ASCII
// runs passed eight bytes at a time: a sequence never spans an ASCII byte.
bool valid_utf8(const char *p, std::size_t length) {
  const char *end = p + length;
  for (;;) {
    p += ascii_prefix(p, end - p);
    if (p == end) return true;
    if (*p == 0) return false;
    const char *run = p;
    while (p < end && (static_cast<unsigned char>(*p) & 0x80)) ++p;
    if (!g_utf8_validate(run, p - run, nullptr)) return false;
  }
}

}  // namespace

int leading_int_slow(std::string_view text) {
  const char *p = text.data();
  const char *end = p + text.size();
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;  // C locale white space
  bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  long long n = 0;
  constexpr long long LIMIT = static_cast<long long>(INT_MAX) + 1;
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    if ((n = n * 10 + (*p - '0')) > LIMIT) n = LIMIT;
  if (negative) n = -n;
  return static_cast<int>(n > INT_MAX ? INT_MAX : n);
}

std::size_t FromCSV::count_lines() const {
  if (!file_contents) return 0;
  std::size_t lines = 0;
  const char *p = file_contents->data();
  const char *end = p + file_contents->size();
  while ((p = static_cast<const char *>(std::memchr(p, '\n', end - p)))) {
    ++lines;
    ++p;
  }
  return lines;
}

int FromCSV::read_csv(const std::string &path) {
  FileBuffer buffer;
  std::string &contents = buffer.contents();
  if (!read_whole_file(path, contents)) {
    say("Failed to open %s!\n", path.c_str());
    return STATUS_ERROR;
  }
  file_name = path;
  line_number = 0;
  file_contents = &contents;
  int status = read_lines(contents);
  file_contents = nullptr;
  return status;
}

int FromCSV::read_lines(const std::string &contents) {
  // UTF-8 holds line by line when it holds for the whole file; only a file
  // that fails needs its lines checked one by one.
  const bool all_valid = valid_utf8(contents.data(), contents.size());
  bool have_headings = false;
  std::vector<int> botched;
  CsvRow row;
  std::string scratch;
  std::string repaired;
  const char *p = contents.data();
  const char *end = p + contents.size();
  while (p < end) {
    ++line_number;
    // Plain lines are split as their end is found; the rest take the full way.
    const char *plain_end = all_valid ? split_plain_record(p, end, row) : nullptr;
    if (plain_end) {
      const char *line = p;
      p = plain_end == end ? end : plain_end + 1;
      if (plain_end == line) continue;
    } else {
      const char *newline = static_cast<const char *>(std::memchr(p, '\n', end - p));
      const char *line_end = newline ? newline : end;
      const char *next = newline ? newline + 1 : end;
      if (newline && line_end > p && line_end[-1] == '\r') --line_end;
      if (line_end == p) {
        p = next;
        continue;
      }
      const char *line = p;
      std::size_t length = line_end - p;
      p = next;
      // Text must be valid UTF-8 for the widgets; bad bytes read as U+FFFD.
      std::size_t ascii = all_valid ? length : ascii_prefix(line, length);
      if (ascii < length && !g_utf8_validate(line + ascii, length - ascii, nullptr)) {
        char *valid = g_utf8_make_valid(line, length);
        repaired = valid;
        g_free(valid);
        say("%s line %d is not valid UTF-8; its bad bytes read as \"\xEF\xBF\xBD\"\n",
            file_name.c_str(), line_number);
        line = repaired.data();
        length = repaired.size();
      }
      botched.clear();
      split_csv_line(line, length, row, scratch, &botched);
      for (int column : botched)
        say("%s line %d column %d has botched quoting: %s\n", file_name.c_str(), line_number,
            column + 1, std::string(row[column]).c_str());
    }
    int status;
    if (!have_headings) {
      have_headings = true;
      status = handle_headings(row);
    } else {
      status = check_column_count(line_number, row);
      if (status == STATUS_OK) status = handle_row(row);
    }
    if (status != STATUS_OK) return status;
  }
  row.clear();
  return handle_row(row);
}

int FromCSV::handle_headings(const CsvRow &row) {
  headings.clear();
  for (std::string_view value : row) headings.emplace_back(std::string(value));
  return STATUS_OK;
}

int FromCSV::check_column_count(int line, const CsvRow &row) {
  if (row.size() == column_of.size()) return STATUS_OK;
  if (keep_quiet()) return STATUS_ERROR;
  return show_error_kind(STATUS_ERROR, _("Data file error: %s line %d has %d columns rather than %d"),
                         file_name.c_str(), line, static_cast<int>(row.size()),
                         static_cast<int>(column_of.size()));
}

int FromCSV::map_headings(const CsvRow &row, const char *const *required) {
  for (std::size_t i = 0; i < row.size(); ++i)
    column_of[Glib::ustring(std::string(row[i]))] = static_cast<int>(i);
  column_cache.clear();
  column_by_bytes.clear();
  for (const auto &entry : column_of) column_by_bytes.emplace_back(entry.first.raw(), entry.second);
  int status = STATUS_OK;
  for (; required && *required; ++required) {
    if (column_index(*required) < 0) {
      say("missing heading \"%s\"\n", *required);
      status = STATUS_MISSING_HEADING;
    }
  }
  return status;
}

// The same heading may come as another copy of the text.
std::string_view FromCSV::find_value(const CsvRow &row, const char *heading) const {
  for (const auto &entry : column_cache) {
    if (std::strcmp(entry.first, heading) == 0) {
      int column = entry.second;
      column_cache.emplace_back(heading, column);
      return at(row, column);
    }
  }
  int column = column_index(heading);
  if (column < 0) return std::string_view();
  column_cache.emplace_back(heading, column);
  return at(row, column);
}

// A heading spelled as in the file is found by its bytes; any other spelling
// goes through the collated map, which may still take it as the same heading.
int FromCSV::column_index(const char *heading) const {
  for (const auto &entry : column_by_bytes)
    if (entry.first == heading) return entry.second;
  auto found = column_of.find(heading);
  return found == column_of.end() ? -1 : found->second;
}

int FromCSV::int_value(const CsvRow &row, const char *heading) const {
  return leading_int(value(row, heading));
}

int FromCSV::id_value(const CsvRow &row, const char *heading, int &id) const {
  return id_of(value(row, heading), heading, id);
}

int FromCSV::id_of(std::string_view text, const char *heading, int &id) const {
  int n = leading_int(text);
  if (n < 0 || n > MAX_TABLE_ID) {
    if (keep_quiet()) return STATUS_ERROR;
    return show_error(_("Data file error: %s line %d has %s \"%s\", which is not an id from 0 to %d"),
                      file_name.c_str(), line_number, heading, std::string(text).c_str(),
                      MAX_TABLE_ID);
  }
  id = n;
  return STATUS_OK;
}
