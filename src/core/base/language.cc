/*
 * Chooses the language of the program's texts and finds the catalogue and files that go with it.
 * setup_language() has to run before texts are looked up, as it sets the locale and binds the
 * catalogue. interface_language() then asks that catalogue for its language, and translated_file()
 * uses the answer as a folder name.
 */
#include "core/base/language.h"

#include <glib.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "core/base/i18n.h"

#ifndef MAROLA_CATALOGUE_FROM_PROGRAM
#define MAROLA_CATALOGUE_FROM_PROGRAM "../../share/locale"
#endif

namespace {

// A variable that is set but empty counts as unset, and the search goes on to the next name.
const char *first_set(std::initializer_list<const char *> names) {
  for (const char *name : names) {
    const char *value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

// A locale the system has not installed (say es_MX.UTF-8 on a fresh
// machine) still chooses the language of the texts.
void choose_locale() {
  if (std::setlocale(LC_ALL, "")) return;
  const char *asked = first_set({"LC_ALL", "LC_MESSAGES", "LANG"});
  if (asked && !first_set({"LANGUAGE"}) && std::strcmp(asked, "C") != 0 &&
      std::strcmp(asked, "POSIX") != 0) {
    // Cut before the encoding or modifier: "es_MX.UTF-8" gives "es_MX".
    std::string language(asked, std::strcspn(asked, ".@"));
    g_setenv("LANGUAGE", language.c_str(), TRUE);
  }
  // In the plain "C" locale GNU gettext would ignore LANGUAGE.
  std::setlocale(LC_ALL, "C.UTF-8");
}

bool is_folder(const std::string &path) {
  return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

}  // namespace

void setup_language(const std::string &catalogue_dir) {
  choose_locale();
  bindtextdomain(GETTEXT_PACKAGE, catalogue_dir.c_str());
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
  textdomain(GETTEXT_PACKAGE);
}

std::string program_catalogue_dir() {
  gchar *program = g_file_read_link("/proc/self/exe", nullptr);
  // Stays in use when the link cannot be read; the catalogue is then sought from the working
  // directory.
  std::string folder = ".";
  if (program) {
    gchar *dir = g_path_get_dirname(program);
    folder = dir;
    g_free(dir);
    g_free(program);
  }
  const std::string build_tree = folder + "/po";
  if (is_folder(build_tree)) return build_tree;
  return folder + "/" MAROLA_CATALOGUE_FROM_PROGRAM;
}

std::string interface_language() {
  // The catalogue's header names its language; without a catalogue the
  // empty text comes back as it went in.
  const char *header = dgettext(GETTEXT_PACKAGE, "");
  const char *field = header ? std::strstr(header, "Language: ") : nullptr;
  if (!field) return std::string();
  field += std::strlen("Language: ");
  // Copies to the end of the header line, so "Language: es\n" gives "es".
  return std::string(field, std::strcspn(field, "\n"));
}

std::string translated_file(const std::string &folder, const std::string &name) {
  const std::string language = interface_language();
  if (!language.empty()) {
    const std::string translated = folder + "/" + language + "/" + name;
    if (g_file_test(translated.c_str(), G_FILE_TEST_IS_REGULAR)) return translated;
  }
  return folder + "/" + name;
}
