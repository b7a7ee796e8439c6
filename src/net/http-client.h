#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _SoupSession SoupSession;

// What came back from one request. A transport failure (no connection, a
// time-out, a broken answer) has a status below 100 and nothing else.
struct HttpResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The header's value as sent (names compare without case); none when absent.
  std::optional<std::string> header(const std::string &name) const;
};

// Seconds a connection attempt, and then each wait for more of an answer, may
// take before the request fails. libsoup 2.4 applies one value to both.
constexpr unsigned HTTP_TIMEOUT_SECONDS = 30;

// The time-out in force: MAROLA_HTTP_TIMEOUT (whole seconds, at least 1) when
// set, else HTTP_TIMEOUT_SECONDS.
unsigned http_timeout_seconds();

// A synchronous HTTP client: every request blocks until answered or failed.
class HttpClient {
 public:
  // `log_exchange`: write each whole exchange, headers and bodies, to stdout.
  explicit HttpClient(bool log_exchange, unsigned timeout_seconds = http_timeout_seconds());
  ~HttpClient();
  HttpClient(const HttpClient &) = delete;
  HttpClient &operator=(const HttpClient &) = delete;

  // Called with true before the client blocks (a request, or unpacking for
  // it) and with false after, so a window can show that it is busy.
  void set_busy_hook(std::function<void(bool)> hook) { busy_hook_ = std::move(hook); }
  void set_busy(bool busy) const {
    if (busy_hook_) busy_hook_(busy);
  }

  HttpResponse get(const std::string &url);
  // POSTs a multipart/form-data body holding one file part.
  HttpResponse post_file(const std::string &url, const std::string &field,
                         const std::string &file_name, const std::string &content_type,
                         const std::string &contents);

 private:
  HttpResponse send(void *message);

  SoupSession *session_;
  std::function<void(bool)> busy_hook_;
};

// Marks the client busy for the life of the object.
class BusyScope {
 public:
  explicit BusyScope(const HttpClient &client) : client_(client) { client_.set_busy(true); }
  ~BusyScope() { client_.set_busy(false); }
  BusyScope(const BusyScope &) = delete;
  BusyScope &operator=(const BusyScope &) = delete;

 private:
  const HttpClient &client_;
};
