/*
 * Keeps one diver's member id and last name between runs in a GLib key file. Reading goes through
 * a bounded read, a key-file parse and a text check; a failure at one of these steps gives no
 * member and, unless the file is simply absent, one line on standard error. Neither reading nor
 * writing looks at the environment switch, so callers have to ask remembering_member() first.
 */
#include "core/app/remembered-member.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/fileutils.h>

#include <cstdio>
#include <cstdlib>

#include "core/base/bounded-file.h"

const char *const REMEMBER_MEMBER_VARIABLE = "MAROLA_REMEMBER_MEMBER";

namespace {

const char *const GROUP = "Member";
const char *const ID_KEY = "member_id";
const char *const NAME_KEY = "last_name";
// Two short texts; anything bigger is no file of ours.
constexpr std::size_t MAX_FILE_SIZE = 4096;
// Counted in bytes, so an accented letter uses up more than one.
constexpr std::size_t MAX_TEXT_SIZE = 200;

void ignore(const std::string &path, const std::string &why) {
  std::fprintf(stderr, "Ignoring the remembered member in %s: %s\n", path.c_str(), why.c_str());
}

// One line of printable text, as the member page takes it.
bool plausible(const std::string &text) {
  // The explicit length makes an embedded NUL fail the check instead of ending it early. An empty
  // text passes.
  if (text.size() > MAX_TEXT_SIZE || !g_utf8_validate(text.data(), text.size(), nullptr))
    return false;
  // Bytes of multi-byte UTF-8 characters are 128 or more and pass; a tab (9) or a newline (10)
  // does not.
  for (unsigned char c : text)
    if (c < 32 || c == 127) return false;
  return true;
}

// The file's bytes, read without following a link and only when small; no
// file is nothing to say.
std::optional<std::string> read_small_file(const std::string &path) {
  try {
    return read_regular_file(path, MAX_FILE_SIZE, false);
  } catch (const Glib::FileError &error) {
    if (error.code() != Glib::FileError::NO_SUCH_ENTITY) ignore(path, error.what());
    return std::nullopt;
  }
}

// A missing key gives an empty text with *error set, so callers have to look at the error and not
// at the text.
std::string key_text(GKeyFile *file, const char *key, GError **error) {
  gchar *value = g_key_file_get_string(file, GROUP, key, error);
  std::string text = value ? value : "";
  g_free(value);
  return text;
}

}  // namespace

bool remembering_member() {
  const char *value = std::getenv(REMEMBER_MEMBER_VARIABLE);
  if (value == nullptr) return true;
  // A value outside this list, such as "1" or an empty text, leaves remembering on.
  for (const char *off : {"0", "no", "off", "false"})
    if (g_ascii_strcasecmp(value, off) == 0) return false;
  return true;
}

std::string remembered_member_path() {
  return std::string(g_get_user_config_dir()) + "/MAROLA-Survey/member.ini";
}

std::optional<RememberedMember> read_remembered_member(const std::string &path) {
  const std::optional<std::string> text = read_small_file(path);
  if (!text) return std::nullopt;
  GKeyFile *file = g_key_file_new();
  GError *error = nullptr;
  RememberedMember member;
  if (g_key_file_load_from_data(file, text->data(), text->size(), G_KEY_FILE_NONE, &error)) {
    member.member_id = key_text(file, ID_KEY, &error);
    // GLib calls must not be given an error that is already set, so the second key is read only
    // when the first succeeded.
    if (error == nullptr) member.last_name = key_text(file, NAME_KEY, &error);
  }
  g_key_file_free(file);
  if (error != nullptr) {
    ignore(path, error->message);
    g_error_free(error);
    return std::nullopt;
  }
  if (!plausible(member.member_id) || !plausible(member.last_name)) {
    ignore(path, "it holds no member id and last name");
    return std::nullopt;
  }
  return member;
}

void write_remembered_member(const std::string &path, const RememberedMember &member) {
  gchar *folder = g_path_get_dirname(path.c_str());
  // The result is not looked at: without the folder the write below fails and reports it.
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  GKeyFile *file = g_key_file_new();
  g_key_file_set_string(file, GROUP, ID_KEY, member.member_id.c_str());
  g_key_file_set_string(file, GROUP, NAME_KEY, member.last_name.c_str());
  gsize length = 0;
  gchar *data = g_key_file_to_data(file, &length, nullptr);
  g_key_file_free(file);
  GError *error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), data, static_cast<gssize>(length),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    std::fprintf(stderr, "Could not remember the member in %s: %s\n", path.c_str(), error->message);
    g_error_free(error);
  }
  g_free(data);
}
