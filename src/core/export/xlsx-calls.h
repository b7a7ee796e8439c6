#pragma once

#include <xlsxwriter.h>

// The libxlsxwriter calls the workbook export makes. The library is opened
// when a workbook is first written, not at start-up: few runs export.
#define MAROLA_XLSX_CALLS(X) \
  X(format_set_bold)         \
  X(format_set_num_format)   \
  X(lxw_strerror)            \
  X(workbook_add_format)     \
  X(workbook_add_worksheet)  \
  X(workbook_close)          \
  X(workbook_new_opt)        \
  X(worksheet_autofilter)    \
  X(worksheet_freeze_panes)  \
  X(worksheet_write_datetime)\
  X(worksheet_write_number)  \
  X(worksheet_write_string)

struct XlsxCalls {
#define MAROLA_XLSX_CALL_FIELD(name) decltype(&::name) name = nullptr;
  MAROLA_XLSX_CALLS(MAROLA_XLSX_CALL_FIELD)
#undef MAROLA_XLSX_CALL_FIELD
};

// The calls, the library opened on first use; null when it cannot be opened.
const XlsxCalls *xlsx_calls();
