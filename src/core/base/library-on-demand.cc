/*
 * Fills a set of function pointers from a shared library, all or nothing: one missing name resets
 * the pointers already set and closes the library.
 */
#include "core/base/library-on-demand.h"

#include <gmodule.h>

bool open_library_calls(const char *soname,
                        std::initializer_list<std::pair<const char *, void **>> calls) {
  GModule *library = g_module_open(soname, G_MODULE_BIND_LOCAL);
  if (!library) return false;
  for (const auto &[name, call] : calls) {
    gpointer found = nullptr;
    if (!g_module_symbol(library, name, &found) || !found) {
      for (const auto &[unset_name, unset] : calls) *unset = nullptr;
      g_module_close(library);
      return false;
    }
    *call = found;
  }
  // The stored pointers lead into the library, so it must not be unloaded.
  g_module_make_resident(library);
  return true;
}
