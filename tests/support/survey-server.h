#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Runs tools/survey-server on 127.0.0.1 and a free port for as long as the
// object lives. Each server has a folder of its own for uploads and its log.
class SurveyServer {
 public:
  explicit SurveyServer(const std::vector<std::string> &options = {});
  ~SurveyServer();
  SurveyServer(const SurveyServer &) = delete;
  SurveyServer &operator=(const SurveyServer &) = delete;

  int port() const { return port_; }
  std::string url(const std::string &path) const;
  std::string upload_url() const;   // the upload service
  std::string version_url() const;  // ends with "get-version="
  std::string store_dir() const { return dir_ + "/store"; }
  // Every request received so far, in order, as the server logged it.
  std::vector<nlohmann::json> requests() const;

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A fresh folder below the test's own root.
std::string make_test_dir(const std::string &name);
// Writes `contents` to `path`, creating nothing else.
void write_test_file(const std::string &path, const std::string &contents);
std::string read_test_file(const std::string &path);
// Decodes the base64 the server log keeps bodies in.
std::string base64_decode(const std::string &text);
