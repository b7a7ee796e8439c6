/*
 * Runs a Python survey server as a child process for a test, and supplies the folder and file
 * helpers that tests share. The constructor spawns the script with its paths inside a new folder,
 * then polls the port file until a number appears there. From then on addresses are built from
 * that port, and requests are read back from the log the child writes. The destructor stops the
 * child and waits for it.
 */
#include "survey-server.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string source_root() {
  const char *root = std::getenv("MAROLA_SOURCE_ROOT");
  return root ? root : ".";
}

std::string test_root() {
  const char *root = std::getenv("MAROLA_TEST_ROOT");
  return root ? root : g_get_tmp_dir();
}

}  // namespace

std::string make_test_dir(const std::string &name) {
  std::string pattern = test_root() + "/" + name + "-XXXXXX";
  // g_mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
  // terminating null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!g_mkdtemp(buffer.data())) throw std::runtime_error("cannot make " + pattern);
  return buffer.data();
}

void write_test_file(const std::string &path, const std::string &contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, which the wait for the port file relies
// on.
std::string read_test_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The length is passed on explicitly, so decoded zero bytes do not cut the result short.
std::string base64_decode(const std::string &text) {
  gsize length = 0;
  guchar *data = g_base64_decode(text.c_str(), &length);
  std::string result(reinterpret_cast<char *>(data), length);
  g_free(data);
  return result;
}

SurveyServer::SurveyServer(const std::vector<std::string> &options) {
  dir_ = make_test_dir("survey-server");
  std::string port_file = dir_ + "/port";
  std::vector<std::string> argv = {"python3",       source_root() + "/tools/survey-server",
                                   "--port-file",   port_file,
                                   "--store",       store_dir(),
                                   "--log",         dir_ + "/requests.jsonl",
                                   "--max-seconds", "300"};
  argv.insert(argv.end(), options.begin(), options.end());
  // These pointers refer to the strings in argv, so argv must not change between here and the
  // spawn.
  std::vector<gchar *> args;
  for (auto &arg : argv) args.push_back(const_cast<gchar *>(arg.c_str()));
  args.push_back(nullptr);
  GError *error = nullptr;
  GPid pid;
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the child to this class; without it the waitpid calls below
  // could not collect it.
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                     nullptr, nullptr, &pid, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start the survey server: " + message);
  }
  pid_ = pid;
  // Up to 1000 tries with 10 ms between them allow about ten seconds for the start.
  for (int i = 0; i < 1000 && port_ == 0; ++i) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has just been reaped, so its pid may be reused and must not be signalled.
      pid_ = -1;
      throw std::runtime_error("the survey server stopped at once");
    }
    // A missing or empty file gives 0, which means keep waiting; "40123" ends the loop.
    port_ = std::atoi(read_test_file(port_file).c_str());
    if (port_ == 0) g_usleep(10000);
  }
  if (port_ == 0) throw std::runtime_error("the survey server did not start");
}

SurveyServer::~SurveyServer() {
  // kill with a pid of -1 would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string SurveyServer::url(const std::string &path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string SurveyServer::upload_url() const { return url("/dataentry/upload-survey.php"); }

std::string SurveyServer::version_url() const { return url("/offline-data-entry/?get-version="); }

// The log holds one JSON value per line and is read afresh on each call. No log yet gives an empty
// list, while a malformed line makes parse throw.
std::vector<nlohmann::json> SurveyServer::requests() const {
  std::vector<nlohmann::json> result;
  std::ifstream in(dir_ + "/requests.jsonl");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) result.push_back(nlohmann::json::parse(line));
  return result;
}
