#pragma once

#include <string>
#include <vector>

// Status of an unpack whose programs could not be started at all.
constexpr int UNPACK_NOT_STARTED = -77;

struct UnpackResult {
  int status = UNPACK_NOT_STARTED;  // 0 when both programs succeeded
  std::string output;               // both programs' stdout and stderr, in order of arrival
};

// The programs' argument vectors. tar extracts only below `target`, keeps no
// owners or permissions from the archive and lists each file it extracts.
std::vector<std::string> bzip2_arguments(const std::string &archive);
std::vector<std::string> tar_arguments(const std::string &target);

// The pipeline as a shell would write it, every path quoted; shown to the user.
std::string unpack_command_line(const std::string &archive, const std::string &target);

// Decompresses `archive` with bzip2 (the archive stays) into tar, which
// unpacks it into `target`. The status is tar's, or bzip2's when tar succeeded.
UnpackResult unpack_archive(const std::string &archive, const std::string &target);

// A drive-letter path ("C:/x") in the form the unpacking programs take ("/C/x");
// other paths unchanged.
std::string external_path_form(const std::string &path);
