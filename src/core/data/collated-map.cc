#include "core/data/collated-map.h"

#include <glib.h>

std::string collation_key(const std::string &text) {
  gchar *key = g_utf8_collate_key(text.c_str(), -1);  // as ustring::compare sees the text
  std::string result(key);
  g_free(key);
  return result;
}
