/*
 * Cleans the process environment of XDG values that are not absolute paths. Variables naming one
 * folder are unset whole, while the colon-separated lists are filtered entry by entry and written
 * back only if something was dropped.
 */
#include "core/base/xdg-folders.h"

#include <glib.h>

#include <cstdio>
#include <string>

namespace {

const char *const SINGLE_FOLDERS[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                      "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
const char *const FOLDER_LISTS[] = {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};

bool is_absolute(const std::string &path) { return !path.empty() && path[0] == '/'; }

void keep_absolute_entries(const char *variable) {
  const char *value = g_getenv(variable);
  if (value == nullptr) return;
  std::string kept;
  bool dropped = false;
  gchar **entries = g_strsplit(value, ":", -1);
  for (gchar **entry = entries; *entry != nullptr; ++entry) {
    if (!is_absolute(*entry)) {
      // Empty entries are skipped without counting as dropped, so "/a::/b" stays as it is, while
      // "/a::b" becomes "/a".
      dropped = dropped || (*entry)[0] != '\0';
      continue;
    }
    kept += (kept.empty() ? "" : ":") + std::string(*entry);
  }
  g_strfreev(entries);
  if (!dropped) return;
  std::fprintf(stderr, "Ignored the relative folders in %s\n", variable);
  // With nothing left the variable is unset, so that GLib falls back on its default folders.
  if (kept.empty())
    g_unsetenv(variable);
  else
    g_setenv(variable, kept.c_str(), TRUE);
}

}  // namespace

void ignore_relative_xdg_folders() {
  for (const char *variable : SINGLE_FOLDERS) {
    const char *value = g_getenv(variable);
    if (value == nullptr || is_absolute(value)) continue;
    std::fprintf(stderr, "Ignored %s: \"%s\" is not an absolute path\n", variable, value);
    g_unsetenv(variable);
  }
  for (const char *variable : FOLDER_LISTS) keep_absolute_entries(variable);
}
