#include "core/export/xlsx-calls.h"

#include "core/base/library-on-demand.h"

namespace {

// The library's name as the build's own libxlsxwriter package installs it.
const char *const XLSX_LIBRARY = "libxlsxwriter.so.4";

const XlsxCalls *open_xlsx() {
  static XlsxCalls calls;
#define MAROLA_XLSX_CALL_ENTRY(name) {#name, reinterpret_cast<void **>(&calls.name)},
  const bool opened = open_library_calls(XLSX_LIBRARY, {MAROLA_XLSX_CALLS(MAROLA_XLSX_CALL_ENTRY)});
#undef MAROLA_XLSX_CALL_ENTRY
  return opened ? &calls : nullptr;
}

}  // namespace

const XlsxCalls *xlsx_calls() {
  static const XlsxCalls *const calls = open_xlsx();
  return calls;
}
