// Runs one server exchange the way the program does, in a process of its own,
// and prints its outcome and the process's peak memory, so that a test can
// hold a hostile server's cost to a bound.
//
//   net-probe upload URL FILE
//   net-probe version URL            (the program query)
//   net-probe download URL LOCAL_DIR [MAX_ARCHIVE_BYTES [MAX_UNPACKED_BYTES]]
//
// The last line is "peak-kib N", the VmHWM of /proc/self/status.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/base/status.h"
#include "core/data/data-file-info.h"
#include "core/net/data-install.h"
#include "core/net/update-check.h"
#include "core/net/upload.h"

namespace {

struct AnyLoader : DataSetLoader {
  explicit AnyLoader(std::string local) : local(std::move(local)) {}
  bool check(const std::string &dir) override { return DataFileInfo(dir).valid; }
  int reload() override { return STATUS_OK; }
  std::string in_use_timestamp() override {
    DataFileInfo info(local + "/data-files/");
    return info.valid ? info.timestamp : "";
  }
  std::string local;
};

long peak_kib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int usage() {
  std::fprintf(stderr, "usage: net-probe upload URL FILE | version URL | download URL DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return usage();
  std::string what = argv[1];
  HttpClient client(false);
  int status = 0;
  if (what == "upload" && argc == 4) {
    UploadResult result = send_survey_file(client, argv[2], argv[3]);
    std::printf("%s\n", result.accepted ? "uploaded" : result.failure_text.c_str());
    status = result.accepted ? 0 : 1;
  } else if (what == "version" && argc == 3) {
    ProgramVersionAnswer answer = query_program_version(client, argv[2]);
    std::printf("%s\n", answer.usable ? answer.version.c_str() : "failed");
    status = answer.usable ? 0 : 1;
  } else if (what == "download" && argc >= 4) {
    InstallLimits limits;
    if (argc > 4) limits.max_archive_bytes = std::strtoull(argv[4], nullptr, 10);
    if (argc > 5) limits.unpack.max_bytes = std::strtoull(argv[5], nullptr, 10);
    AnyLoader loader(argv[3]);
    int result = download_and_install(client, argv[2], argv[3], "help@example.org", loader, limits);
    std::printf("status %d\n", result);
    status = result == STATUS_DATA_RELOADED ? 0 : 1;
  } else {
    return usage();
  }
  std::printf("peak-kib %ld\n", peak_kib());
  return status;
}
