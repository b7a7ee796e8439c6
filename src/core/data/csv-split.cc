#include "core/data/csv-split.h"

#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr bool LITTLE_ENDIAN_WORDS = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

inline bool ends_unquoted(char c) { return c == ',' || c == '\r'; }

// Byte classes: 1 for a comma, 2 for the bytes only the full rules handle
// (double quote, carriage return, backslash).
struct ByteClasses {
  unsigned char plain[256] = {};   // for split_plain_line
  bool unquoted_stop[256] = {};    // ends a literal run in an unquoted value
  unsigned char record[256] = {};  // for split_plain_record
  ByteClasses() {
    record[44] = 1;                            // ,
    record[34] = record[13] = record[92] = 2;  // " CR backslash
    record[10] = 3;                            // line feed
    plain[44] = 1;                             // ,
    plain[34] = plain[13] = plain[92] = 2;     // " CR backslash
    unquoted_stop[44] = unquoted_stop[13] = unquoted_stop[92] = true;
  }
};
const ByteClasses BYTES;

// Bit 7 of each byte of the result is set where `word` holds `byte`, and
// nowhere else (no borrow runs from one byte into the next).
inline std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t x = word ^ (0x0101010101010101ull * byte);
  return ~(((x & LOW7) + LOW7) | x | LOW7);
}

// Most lines hold neither quotes, backslashes nor carriage returns; their
// values are the text between commas, viewed in place. Eight bytes are
// looked at a time. Returns false for any other line.
bool split_plain_line(const char *p, const char *end, std::vector<std::string_view> &values) {
  values.clear();
  const char *start = p;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (bytes_equal(word, '"') | bytes_equal(word, '\\') | bytes_equal(word, '\r')) return false;
    std::uint64_t commas = bytes_equal(word, ',');
    if (!commas) continue;
    if (!LITTLE_ENDIAN_WORDS) break;  // the byte loop below finds them
    do {
      const char *comma = p + (__builtin_ctzll(commas) >> 3);
      values.emplace_back(start, comma - start);
      start = comma + 1;
      commas &= commas - 1;
    } while (commas);
  }
  for (; p < end; ++p) {
    unsigned char kind = BYTES.plain[static_cast<unsigned char>(*p)];
    if (kind == 0) continue;
    if (kind == 2) return false;
    values.emplace_back(start, p - start);
    start = p + 1;
  }
  values.emplace_back(start, end - start);
  return true;
}

// Reads an unquoted value starting at `p` onto `out`; returns where it stopped.
const char *read_unquoted(const char *p, const char *end, std::string &out) {
  for (;;) {
    const char *run = p;
    while (p < end && !BYTES.unquoted_stop[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, p);
    if (p == end || *p != '\\') return p;
    if (p + 1 == end) {  // a final backslash stays
      out.push_back('\\');
      return end;
    }
    out.push_back(p[1]);
    p += 2;
  }
}

// Reads a quoted value whose opening quote is at `p` onto `out`, where the
// value begins at `start`; returns where it stopped.
const char *read_quoted(const char *p, const char *end, std::string &out, std::size_t start,
                        bool &botched) {
  ++p;
  const char *run = p;
  while (p < end) {
    char c = *p;
    if (c == '\\') {
      out.append(run, p);
      if (p + 1 == end) {
        out.push_back('\\');
        return end;
      }
      out.push_back(p[1]);
      p += 2;
      run = p;
    } else if (c == '"') {
      out.append(run, p);
      if (p + 1 < end && p[1] == '"') {
        out.push_back('"');
        p += 2;
        run = p;
      } else if (p + 1 == end || ends_unquoted(p[1])) {
        return p + 1;
      } else {
        // Botched: keep both quotes and the rest of the value as written.
        out.insert(out.begin() + start, '"');
        out.push_back('"');
        const char *rest = ++p;
        while (p < end && !ends_unquoted(*p)) ++p;
        out.append(rest, p);
        botched = true;
        return p;
      }
    } else {
      ++p;
    }
  }
  out.append(run, p);  // the line ended inside the quotes
  return p;
}

// The full rules, for lines with quotes, backslashes or carriage returns.
void split_quoted_line(const char *p, const char *end, std::vector<std::string_view> &values,
                       std::string &scratch, std::vector<int> *botched) {
  scratch.clear();
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // scratch may still move
  auto close_value = [&](std::size_t start) { spans.emplace_back(start, scratch.size() - start); };
  while (p < end) {
    char c = *p;
    if (c == '\r') {
      ++p;
      continue;
    }
    std::size_t start = scratch.size();
    if (c == '"') {
      bool bad = false;
      p = read_quoted(p, end, scratch, start, bad);
      if (bad && botched) botched->push_back(static_cast<int>(spans.size()));
    } else if (c != ',') {
      p = read_unquoted(p, end, scratch);
    }
    close_value(start);
    if (p < end && *p == ',') {
      ++p;
      if (p == end) close_value(scratch.size());  // a trailing comma ends with an empty value
    }
  }
  values.clear();
  for (const auto &span : spans) values.emplace_back(scratch.data() + span.first, span.second);
}

}  // namespace

void split_csv_line(const char *line, std::size_t length, std::vector<std::string_view> &values,
                    std::string &scratch, std::vector<int> *botched) {
  if (length == 0) {
    values.clear();
    return;
  }
  if (!split_plain_line(line, line + length, values))
    split_quoted_line(line, line + length, values, scratch, botched);
}

namespace {

// Overwrites the values of the previous line in place: lines of one file have
// the same number of values, so the list rarely changes size.
class ValueWriter {
 public:
  explicit ValueWriter(std::vector<std::string_view> &values_) : values(values_) {}
  void add(const char *start, const char *stop) {
    if (count < values.size()) {
      values[count] = std::string_view(start, stop - start);
    } else {
      values.emplace_back(start, stop - start);
    }
    ++count;
  }
  void finish() {
    if (count < values.size()) values.resize(count);
  }

 private:
  std::vector<std::string_view> &values;
  std::size_t count = 0;
};

}  // namespace

const char *split_plain_record(const char *p, const char *end,
                               std::vector<std::string_view> &values) {
  ValueWriter out(values);
  const char *start = p;
#ifdef __SSE2__
  const __m128i comma_bytes = _mm_set1_epi8(',');
  const __m128i newline_bytes = _mm_set1_epi8('\n');
  const __m128i quote_bytes = _mm_set1_epi8('"');
  const __m128i backslash_bytes = _mm_set1_epi8('\\');
  const __m128i return_bytes = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    unsigned special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote_bytes), _mm_cmpeq_epi8(bytes, backslash_bytes)),
        _mm_cmpeq_epi8(bytes, return_bytes))));
    unsigned commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma_bytes)));
    const unsigned newline =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline_bytes)));
    if (newline) {
      const unsigned before = (newline & (~newline + 1)) - 1;  // bytes before it
      special &= before;
      commas &= before;
    }
    if (special) return nullptr;
    for (; commas; commas &= commas - 1) {
      const char *comma = p + __builtin_ctz(commas);
      out.add(start, comma);
      start = comma + 1;
    }
    if (newline) {
      const char *line_end = p + __builtin_ctz(newline);
      out.add(start, line_end);
      out.finish();
      return line_end;
    }
  }
#endif
  for (; p < end; ++p) {
    unsigned char kind = BYTES.record[static_cast<unsigned char>(*p)];
    if (kind == 0) continue;
    if (kind == 2) return nullptr;
    out.add(start, p);
    if (kind == 3) {
      out.finish();
      return p;
    }
    start = p + 1;
  }
  out.add(start, end);
  out.finish();
  return end;
}
