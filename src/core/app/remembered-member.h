#pragma once

#include <optional>
#include <string>

// The diver's member id and last name, kept after a successful save in a
// small key file in the program's configuration folder, so that a new
// survey in a later run starts with them. MAROLA_REMEMBER_MEMBER=0 (or
// "no", "off", "false") turns it off for shared computers: nothing is read
// or written then.

struct RememberedMember {
  std::string member_id;
  std::string last_name;
};

extern const char *const REMEMBER_MEMBER_VARIABLE;  // "MAROLA_REMEMBER_MEMBER"

bool remembering_member();

// "$XDG_CONFIG_HOME/MAROLA-Survey/member.ini".
std::string remembered_member_path();

// The member of the file; none when there is no file. A file that is
// damaged, too big, not a plain file or holds texts no member has is
// ignored with one line on standard error.
std::optional<RememberedMember> read_remembered_member(const std::string &path);

// Writes the file atomically, readable by the user only (0600), creating its
// folder. A failure is named on standard error; the save it follows stands.
void write_remembered_member(const std::string &path, const RememberedMember &member);
