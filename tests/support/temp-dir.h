#pragma once

#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <string>

// A fresh folder below the test's private root, with helpers to fill it.
class TempDir {
 public:
  TempDir() {
    const char *root = std::getenv("MAROLA_TEST_ROOT");
    std::string pattern = std::string(root ? root : g_get_tmp_dir()) + "/dir-XXXXXX";
    char *made = g_mkdtemp(&pattern[0]);
    path = made ? made : "";
  }
  // `path` + "/" + `name`
  std::string file(const std::string &name) const { return path + "/" + name; }
  std::string write(const std::string &name, const std::string &contents) const {
    std::string p = file(name);
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }
  std::string dir() const { return path + "/"; }

  std::string path;
};
