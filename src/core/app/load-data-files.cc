/*
 * Decides which data folder to read and loads it. One function looks for the program's folder, in
 * the working directory and then relative to the binary; the other weighs the program's folder
 * against the local copy by validity and timestamp.
 */
#include <glib.h>

#include <cstdio>

#include "core/app/my-app.h"
#include "core/base/status.h"
#include "core/data/data-file-info.h"
#include "core/data/message-log.h"

std::string program_data_dir_for(const std::string &share_from_binary) {
  const std::string here = "data-files/";
  if (DataFileInfo(here).valid) return here;
  // A link Linux keeps to the running binary, so the working directory does not matter. Null means
  // it could not be read.
  gchar *binary = g_file_read_link("/proc/self/exe", nullptr);
  if (binary == nullptr) return here;
  gchar *folder = g_path_get_dirname(binary);
  // For /usr/bin/app and "../share/app" this gives /usr/bin/../share/app/data-files/.
  const std::string installed = std::string(folder) + "/" + share_from_binary + "/data-files/";
  g_free(folder);
  g_free(binary);
  return DataFileInfo(installed).valid ? installed : here;
}

int MyApp::load_data_files() {
  std::string local = get_local_data_dir() + "/data-files/";
  const std::string &program = program_data_dir;
  DataFileInfo local_info(local);
  DataFileInfo program_info(program);
  std::string chosen;
  if (local_info.valid) {
    // A broken program data set must not push aside a usable local one.
    if (program_info.valid && local_info.timestamp < program_info.timestamp) {
      say("Hmm, data in %s is older (%s) than data in %s (%s).\n", local.c_str(),
                  local_info.timestamp.c_str(), program.c_str(), program_info.timestamp.c_str());
      chosen = program;
    } else {
      // Equal timestamps end up here too, as the comparison above is strict: the local copy wins a
      // tie.
      say("Using data in %s (%s).\n", local.c_str(), local_info.timestamp.c_str());
      chosen = local;
    }
  } else if (program_info.valid) {
    say("No data in %s; using data in %s (%s).\n", local.c_str(), program.c_str(),
                program_info.timestamp.c_str());
    chosen = program;
  } else {
    say("Oh no!  We have no valid data!!\n");
    return STATUS_ERROR;
  }
  return load_data_set(chosen);
}
