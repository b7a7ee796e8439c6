/*
 * Writes a table into a one-sheet workbook through the libxlsxwriter calls that xlsx_calls() looks
 * up at run time. The constructor makes a temporary folder and opens the workbook in it,
 * headings() fills row 0, each row() goes one row further down, and finish() closes the workbook
 * and reads the file into bytes. Rows must come in order, because the constant-memory mode does
 * not go back to earlier ones. Rows with shared cells arrive through the base class, which joins
 * them and calls row(). Failures are thrown as Glib::ustring.
 */
#include "core/export/xlsx-table.h"

#include "core/base/i18n.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/fileutils.h>
#include <glibmm/ustring.h>

#include "core/export/xlsx-calls.h"

namespace {

// A workbook cell holds at most this many characters.
constexpr std::size_t MAX_CELL_TEXT = 32767;

// Cut at a character boundary, so the text stays valid UTF-8.
std::string fitted(const std::string &text) {
  if (text.size() <= MAX_CELL_TEXT) return text;
  // The limit is applied to bytes, so the cut text can never have too many characters. If byte
  // 32767 continues a character, end steps back to that character's first byte, and substr()
  // leaves the whole character out.
  std::size_t end = MAX_CELL_TEXT;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

XlsxTableWriter::XlsxTableWriter(const std::string &sheet_name) : xlsx_(xlsx_calls()) {
  if (xlsx_ == nullptr)
    throw Glib::ustring(_("Could not make the workbook: the spreadsheet library "
                          "(libxlsxwriter) cannot be opened"));
  GError *error = nullptr;
  gchar *folder = g_dir_make_tmp("marola-export-XXXXXX", &error);
  if (folder == nullptr) {
    const Glib::ustring why = error ? error->message : "no temporary folder";
    g_clear_error(&error);
    throw Glib::ustring(_("Could not make the workbook: ") + why);
  }
  folder_ = folder;
  g_free(folder);
  file_ = folder_ + "/table.xlsx";
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;  // rows go to disk as they come
  options.tmpdir = const_cast<char *>(folder_.c_str());
  workbook_ = xlsx_->workbook_new_opt(file_.c_str(), &options);
  if (workbook_ == nullptr)
    throw Glib::ustring(Glib::ustring::compose(_("Could not make the workbook in %1"), folder_));
  sheet_ = xlsx_->workbook_add_worksheet(workbook_, sheet_name.c_str());
  heading_format_ = xlsx_->workbook_add_format(workbook_);
  xlsx_->format_set_bold(heading_format_);
  date_format_ = xlsx_->workbook_add_format(workbook_);
  xlsx_->format_set_num_format(date_format_, "yyyy-mm-dd");
}

XlsxTableWriter::~XlsxTableWriter() {
  // Still open here only when finish() did not get as far as closing it. Closing releases the
  // library's memory and its files, and must come before the removals, since g_rmdir() succeeds
  // only on an empty folder.
  if (workbook_ != nullptr) {
    xlsx_->workbook_close(workbook_);
    workbook_ = nullptr;
  }
  if (!file_.empty()) g_remove(file_.c_str());
  if (!folder_.empty()) g_rmdir(folder_.c_str());
}

void XlsxTableWriter::check(int error, const char *what) {
  if (error == LXW_NO_ERROR) return;
  throw Glib::ustring(Glib::ustring::compose(_("Could not write the workbook (%1): %2"), what,
                                             xlsx_->lxw_strerror(static_cast<lxw_error>(error))));
}

void XlsxTableWriter::headings(const std::vector<std::string> &names) {
  columns_ = static_cast<int>(names.size());
  xlsx_->worksheet_freeze_panes(sheet_, 1, 0);
  for (int c = 0; c < columns_; ++c)
    check(xlsx_->worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c),
                                        fitted(names[c]).c_str(), heading_format_),
          "heading");
  row_ = 1;
}

void XlsxTableWriter::write_cell(int column, const TableCell &cell) {
  const auto col = static_cast<lxw_col_t>(column);
  if (cell.text.empty()) return;  // an empty cell stays blank
  switch (cell.kind) {
    case TableCell::NUMBER:
      check(xlsx_->worksheet_write_number(sheet_, row_, col, cell.number, nullptr), "number");
      return;
    case TableCell::DATE: {
      lxw_datetime date = {cell.year, cell.month, cell.day, 0, 0, 0};
      check(xlsx_->worksheet_write_datetime(sheet_, row_, col, &date, date_format_), "date");
      return;
    }
    case TableCell::TEXT:
      check(xlsx_->worksheet_write_string(sheet_, row_, col, fitted(cell.text).c_str(), nullptr),
            "text");
      return;
  }
}

void XlsxTableWriter::row(const std::vector<TableCell> &cells) {
  // Rows count from 0, so LXW_ROW_MAX is one past the last usable row.
  if (row_ >= LXW_ROW_MAX) throw Glib::ustring(_("Too many rows for one workbook sheet."));
  for (std::size_t c = 0; c < cells.size(); ++c) write_cell(static_cast<int>(c), cells[c]);
  ++row_;
}

void XlsxTableWriter::finish() {
  // row_ is the next free row: after the heading and three rows it is 4, and the filter covers
  // rows 0 to 3. Without headings there is no last column to name, so no filter is set.
  if (columns_ > 0)
    check(xlsx_->worksheet_autofilter(sheet_, 0, 0, row_ - 1,
                                      static_cast<lxw_col_t>(columns_ - 1)),
          "filter");
  const lxw_error error = xlsx_->workbook_close(workbook_);
  // Cleared before the check can throw, because workbook_close() frees the workbook even when it
  // fails and the destructor would otherwise close it again.
  workbook_ = nullptr;
  check(error, "closing");
  try {
    bytes = Glib::file_get_contents(file_);
  } catch (const Glib::Error &e) {
    throw Glib::ustring(_("Could not read the workbook back: ") + e.what());
  }
}

bool is_xlsx_name(const std::string &path) {
  // Five characters are enough, so a bare ".xlsx" passes too.
  if (path.size() < 5) return false;
  return g_ascii_strcasecmp(path.c_str() + path.size() - 5, ".xlsx") == 0;
}
