#pragma once

#include <string>

#include "core/net/http-client.h"
#include "core/net/unpack.h"

// Where a data update is loaded: once as a check, once for real.
class DataSetLoader {
 public:
  virtual ~DataSetLoader() = default;
  // Loads the data set in `dir` (ending in "/") into tables of its own, used
  // by nothing; true when every table loaded.
  virtual bool check(const std::string &dir) = 0;
  // Loads the data set the program would choose into the tables in use;
  // STATUS_OK, or another status with the tables in use as they were.
  virtual int reload() = 0;
  // The timestamp of the data set in use.
  virtual std::string in_use_timestamp() = 0;
};

// The largest archive downloaded: a real one is a small fraction of it.
constexpr std::uint64_t MAX_ARCHIVE_BYTES = 32ull << 20;

struct InstallLimits {
  std::uint64_t max_archive_bytes = MAX_ARCHIVE_BYTES;
  UnpackLimits unpack;
};

// Staging folders are named STAGING_PREFIX, the process id, "-" and six
// characters, inside the local data folder.
extern const char *const STAGING_PREFIX;  // ".data-files-update-"

// Removes staging folders that runs of this program left behind when they
// were ended during an unpack: those of processes that no longer run.
void remove_stale_staging(const std::string &local_data_dir);

extern const char *const DATA_ARCHIVE_NAME;     // "current-offline-data.tar.bz2"
extern const char *const DATA_ARCHIVE_TYPE;     // "application/x-bzip2"
extern const char *const DATA_INSTALLED_TITLE;  // "Data File Update Successful"
extern const char *const DATA_INSTALLED_TEXT;

// The details of a failed install: where to write, the command, the output
// and the status.
std::string install_failure_details(const std::string &support_email,
                                    const std::string &command_line, const std::string &output,
                                    int status);

// Downloads the archive at `archive_url` into `local_data_dir`, unpacks it
// into a staging folder there within `limits`, checks the data set with
// `loader` (it must be newer than the set in use), and only then puts it in
// place as "data-files/", reloads and checks that the new set is the one in
// use. Every failure is reported and leaves the data set in use, on disk and
// in memory, as it was. Returns STATUS_DATA_RELOADED or STATUS_ERROR.
int download_and_install(HttpClient &client, const std::string &archive_url,
                         const std::string &local_data_dir, const std::string &support_email,
                         DataSetLoader &loader, const InstallLimits &limits = {});
