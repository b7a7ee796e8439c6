#include "data/csv-split.h"

namespace {

inline bool ends_unquoted(char c) { return c == ',' || c == '\r'; }

// Bytes that end a run of literal characters in an unquoted value.
struct UnquotedStops {
  bool stop[256] = {};
  UnquotedStops() { stop[44] = stop[13] = stop[92] = true; }  // , CR backslash
};
const UnquotedStops UNQUOTED_STOPS;

// 1 for a comma, 2 for the bytes only the full rules handle (quote, CR, backslash).
struct PlainClasses {
  unsigned char of[256] = {};
  PlainClasses() {
    of[44] = 1;
    of[34] = of[13] = of[92] = 2;
  }
};
const PlainClasses PLAIN;

// Most lines hold neither quotes, backslashes nor carriage returns; they are
// split at their commas in one pass. Returns false, having done nothing
// that counts, for any other line.
bool split_plain_line(const char *p, const char *end, std::vector<std::string> &values,
                      std::size_t &count) {
  const char *start = p;
  for (; p < end; ++p) {
    unsigned char kind = PLAIN.of[static_cast<unsigned char>(*p)];
    if (kind == 0) continue;
    if (kind == 2) return false;
    if (count == values.size()) values.emplace_back();
    values[count++].assign(start, p);
    start = p + 1;
  }
  if (count == values.size()) values.emplace_back();
  values[count++].assign(start, end);
  return true;
}

// Reads an unquoted value starting at `p`; returns where it stopped.
const char *read_unquoted(const char *p, const char *end, std::string &out) {
  for (;;) {
    const char *run = p;
    while (p < end && !UNQUOTED_STOPS.stop[static_cast<unsigned char>(*p)]) ++p;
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

// Reads a quoted value whose opening quote is at `p`; returns where it stopped.
const char *read_quoted(const char *p, const char *end, std::string &out, bool &botched) {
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
        out.insert(out.begin(), '"');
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

std::string &next_value(std::vector<std::string> &values, std::size_t &count) {
  if (count == values.size()) values.emplace_back();
  std::string &value = values[count++];
  value.clear();
  return value;
}

}  // namespace

void split_csv_line(const char *line, std::size_t length, std::vector<std::string> &values,
                    std::vector<int> *botched) {
  const char *p = line;
  const char *end = line + length;
  std::size_t count = 0;
  if (length > 0 && split_plain_line(p, end, values, count)) {
    values.resize(count);
    return;
  }
  count = 0;
  while (p < end) {
    char c = *p;
    if (c == '\r') {
      ++p;
      continue;
    }
    std::string &value = next_value(values, count);
    if (c == '"') {
      bool bad = false;
      p = read_quoted(p, end, value, bad);
      if (bad && botched) botched->push_back(static_cast<int>(count - 1));
    } else if (c != ',') {
      p = read_unquoted(p, end, value);
    }
    if (p < end && *p == ',') {
      ++p;
      if (p == end) next_value(values, count);  // a trailing comma ends with an empty value
    }
  }
  values.resize(count);
}
