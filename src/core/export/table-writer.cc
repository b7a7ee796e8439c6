/*
 * Turns text into typed table cells and writes rows of them as CSV. A cell keeps its text whatever
 * its kind, so text that fails the number or date test simply stays a text cell and the CSV output
 * does not depend on the kind. For rows with common outer cells, shared_cells() must come before
 * row_between(): the base class joins the cells and passes them to row(), while the CSV writer
 * puts already quoted pieces around the middle. CSV output gathers in one string, which flush()
 * hands to the sink if there is one.
 */
#include "core/export/table-writer.h"

#include <cstdio>
#include <cstdlib>

#include "core/survey/csv-table.h"

namespace {

bool all_digits(const std::string &text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// "-"? digits ("." digits)?, without leading zeros, so nothing is lost.
bool plain_number(const std::string &text) {
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t dot = text.find('.', start);
  // For "-12.5" start is 1 and whole_end is 3, so "12" and "5" are tested apart. "5." and ".5"
  // both fail, because all_digits() refuses an empty range.
  const std::size_t whole_end = dot == std::string::npos ? text.size() : dot;
  if (!all_digits(text, start, whole_end)) return false;
  if (whole_end - start > 1 && text[start] == '0') return false;
  if (whole_end - start > 15) return false;  // beyond a double's exact digits
  return dot == std::string::npos || all_digits(text, dot + 1, text.size());
}

}  // namespace

TableCell text_cell(const std::string &text) {
  TableCell cell;
  cell.text = text;
  return cell;
}

TableCell number_cell(const std::string &text) {
  TableCell cell = text_cell(text);
  if (!plain_number(text)) return cell;
  cell.kind = TableCell::NUMBER;
  cell.number = std::strtod(text.c_str(), nullptr);
  return cell;
}

TableCell date_cell(const std::string &text) {
  TableCell cell = text_cell(text);
  int year = 0, month = 0, day = 0;
  char end = 0;
  // The fourth conversion has to fail: "2024-05-1x" has the right length and dashes, but its "x"
  // fills end and makes the count 4 instead of 3.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3)
    return cell;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return cell;
  cell.kind = TableCell::DATE;
  cell.year = year;
  cell.month = month;
  cell.day = day;
  return cell;
}

void CsvTableWriter::headings(const std::vector<std::string> &names) {
  text += csv_record(names);
}

void TableWriter::row_between(const std::vector<TableCell> &middle) {
  joined_.assign(start_.begin(), start_.end());
  joined_.insert(joined_.end(), middle.begin(), middle.end());
  joined_.insert(joined_.end(), end_.begin(), end_.end());
  row(joined_);
}

void CsvTableWriter::append_fields(const std::vector<TableCell> &cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += ',';
    text += csv_field(cells[i].text);
  }
}

void CsvTableWriter::row(const std::vector<TableCell> &cells) {
  append_fields(cells);
  text += "\r\n";
}

namespace {

// The cells quoted and joined by commas.
std::string joined_fields(const std::vector<TableCell> &cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += ',';
    text += csv_field(cells[i].text);
  }
  return text;
}

}  // namespace

void CsvTableWriter::shared_cells(const std::vector<TableCell> &start,
                                  const std::vector<TableCell> &end) {
  start_text_ = joined_fields(start);
  end_text_ = joined_fields(end);
  start_cells_ = start.size();
  end_cells_ = end.size();
}

void CsvTableWriter::row_between(const std::vector<TableCell> &middle) {
  bool first = true;
  auto separate = [&] {
    if (!first) text += ',';
    first = false;
  };
  // The count decides, not the text: a single shared cell may be empty and still needs its comma.
  if (start_cells_ > 0) {
    separate();
    text += start_text_;
  }
  for (const TableCell &cell : middle) {
    separate();
    text += csv_field(cell.text);
  }
  if (end_cells_ > 0) {
    separate();
    text += end_text_;
  }
  text += "\r\n";
}

void CsvTableWriter::flush() {
  if (sink_ && !text.empty()) {
    // Cleared only after the sink returns, so a piece the sink threw on is still in text.
    sink_(text);
    text.clear();
  }
}
