#pragma once

#include <functional>
#include <string>
#include <vector>

// A table for a spreadsheet, written row by row: headings first, then rows
// of typed cells. Every cell carries the text the CSV form shows; a workbook
// stores numbers and dates as such and everything else as text.

struct TableCell {
  enum Kind { TEXT, NUMBER, DATE };
  Kind kind = TEXT;
  std::string text;  // as the CSV form writes it (before quoting)
  double number = 0;
  int year = 0, month = 0, day = 0;
};

TableCell text_cell(const std::string &text);
// A number cell when the text is a plain number that reads back the same
// ("12", "-3", "23.5"; not "007", "1e3" or "12 m"), otherwise a text cell.
TableCell number_cell(const std::string &text);
// A date cell for a full "YYYY-MM-DD", otherwise a text cell.
TableCell date_cell(const std::string &text);

class TableWriter {
 public:
  virtual ~TableWriter() = default;
  virtual void headings(const std::vector<std::string> &names) = 0;
  virtual void row(const std::vector<TableCell> &cells) = 0;
  // Rows that begin and end with the same cells (a survey's own columns,
  // repeated on each of its rows): the shared cells once, then each row's
  // cells between them.
  virtual void shared_cells(const std::vector<TableCell> &start, const std::vector<TableCell> &end) {
    start_ = start;
    end_ = end;
  }
  virtual void row_between(const std::vector<TableCell> &middle);
  // A point where what is made so far may be handed on (the end of a survey's
  // rows): a streamed table goes out as it is made.
  virtual void flush() {}
  // Ends the table. Throws a Glib::ustring saying why it failed.
  virtual void finish() {}

 private:
  std::vector<TableCell> start_, end_, joined_;
};

// Takes a table piece by piece as it is made; what it throws ends the table
// and reaches the caller.
using ExportSink = std::function<void(const std::string &piece)>;

// The CSV form of csv-table.h, gathered in a text; with a sink, handed to it
// in pieces as the rows come, so that memory does not grow with the table.
class CsvTableWriter : public TableWriter {
 public:
  CsvTableWriter() = default;
  explicit CsvTableWriter(ExportSink sink) : sink_(std::move(sink)) {}
  void headings(const std::vector<std::string> &names) override;
  void row(const std::vector<TableCell> &cells) override;
  // The shared cells are quoted once, not on every row.
  void shared_cells(const std::vector<TableCell> &start, const std::vector<TableCell> &end) override;
  void row_between(const std::vector<TableCell> &middle) override;
  void flush() override;
  void finish() override { flush(); }
  std::string text;

 private:
  void append_fields(const std::vector<TableCell> &cells);
  ExportSink sink_;
  std::string start_text_, end_text_;
  std::size_t start_cells_ = 0, end_cells_ = 0;
};
