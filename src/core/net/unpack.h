#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BackgroundJob;

// Status of an unpack whose programs could not be started at all.
constexpr int UNPACK_NOT_STARTED = -77;

// What an archive may unpack to: far more than a real data set (the shipped
// one is about 0.2 MB in 21 files) and far less than a full disk.
constexpr std::uint64_t MAX_UNPACKED_BYTES = 64ull << 20;
constexpr unsigned MAX_UNPACKED_FILES = 2000;
// Unpacking stops before the local data folder's disk has less free.
constexpr std::uint64_t FREE_SPACE_RESERVE = 32ull << 20;

struct UnpackLimits {
  std::uint64_t max_bytes = MAX_UNPACKED_BYTES;  // of the decompressed archive
  unsigned max_files = MAX_UNPACKED_FILES;       // entries tar extracts
  std::uint64_t free_space_reserve = FREE_SPACE_RESERVE;
};

struct UnpackResult {
  int status = UNPACK_NOT_STARTED;  // 0 when both programs succeeded
  std::string output;               // both programs' stdout and stderr, in order of arrival
  // Why the unpack was stopped (a limit, the disk, a cancel), in words; empty
  // when the programs ran to their end.
  std::string problem;
  // The disk was about to drop below the free-space reserve.
  bool out_of_space = false;
};

// The programs' argument vectors. tar extracts only below `target`, keeps no
// owners or permissions from the archive and lists each file it extracts.
std::vector<std::string> bzip2_arguments(const std::string &archive);
std::vector<std::string> tar_arguments(const std::string &target);

// The pipeline as a shell would write it, every path quoted; shown to the user.
std::string unpack_command_line(const std::string &archive, const std::string &target);

// Decompresses `archive` with bzip2 (the archive stays) into tar, which
// unpacks it into `target`; the stream passes through this process, which
// stops both programs when a limit is reached or `job` (optional) is
// cancelled. Both run in a process group of their own and end with the
// thread that started them. The status is tar's, or bzip2's when tar succeeded.
UnpackResult unpack_archive(const std::string &archive, const std::string &target,
                            const UnpackLimits &limits = {}, BackgroundJob *job = nullptr);

// Free bytes for this user on the disk holding `path`; none known: the largest value.
std::uint64_t free_disk_bytes(const std::string &path);

// A drive-letter path ("C:/x") in the form the unpacking programs take ("/C/x");
// other paths unchanged.
std::string external_path_form(const std::string &path);
