#pragma once

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/report.h"

// What every fuzz target shares: a silent presenter, a private folder for the
// files an input becomes, and a check that holds whatever the build.

// A broken property is a crash, so that the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                         \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

class SilentPresenter : public Presenter {
 public:
  void present(const Report &) override {}
};

// A folder of this process's own, made once, with HOME and the XDG folders
// inside it, so that nothing outside is read or written.
inline const std::string &fuzz_dir() {
  static const std::string dir = [] {
    std::string pattern = std::string(g_get_tmp_dir()) + "/marola-fuzz-XXXXXX";
    const char *made = g_mkdtemp(&pattern[0]);
    if (!made) std::abort();
    std::string home = std::string(made) + "/home";
    g_mkdir_with_parents(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    static std::string made_dir = made;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made_dir, ignored);
    });
    return std::string(made) + "/";
  }();
  return dir;
}

inline void write_bytes(const std::string &path, const uint8_t *data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

inline std::string read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The small data set the targets start from (set by the build).
inline std::string fuzz_data_set() {
  const char *set = std::getenv("MAROLA_FUZZ_DATA_SET");
  return set && *set ? set : MAROLA_FUZZ_DATA_SET;
}

// Reports go nowhere and the loader's progress lines are not printed.
inline void quiet_process() {
  static SilentPresenter presenter;
  set_presenter(&presenter);
  if (!std::getenv("MAROLA_FUZZ_VERBOSE")) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  }
}
