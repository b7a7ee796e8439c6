#pragma once

#include <string>
#include <vector>

#include "core/export/table-writer.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
struct XlsxCalls;

// The table as a spreadsheet workbook (.xlsx) of one sheet: a bold heading
// row that stays in view, an autofilter over the table, dates as dates,
// numbers as numbers and every other cell as text, so no cell is ever a
// formula. The workbook is made in a private temporary folder; finish()
// leaves its bytes in `bytes`.
class XlsxTableWriter : public TableWriter {
 public:
  explicit XlsxTableWriter(const std::string &sheet_name);
  ~XlsxTableWriter() override;
  XlsxTableWriter(const XlsxTableWriter &) = delete;
  XlsxTableWriter &operator=(const XlsxTableWriter &) = delete;

  void headings(const std::vector<std::string> &names) override;
  void row(const std::vector<TableCell> &cells) override;
  void finish() override;

  std::string bytes;

 private:
  void write_cell(int column, const TableCell &cell);
  void check(int error, const char *what);

  const XlsxCalls *xlsx_;
  std::string folder_, file_;
  lxw_workbook *workbook_ = nullptr;
  lxw_worksheet *sheet_ = nullptr;
  lxw_format *heading_format_ = nullptr, *date_format_ = nullptr;
  unsigned row_ = 0;
  int columns_ = 0;
};

// True when the file name ends in ".xlsx" (in any case).
bool is_xlsx_name(const std::string &path);
