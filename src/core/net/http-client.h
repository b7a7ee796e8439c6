#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/net/background-job.h"

// What came back from one request. A transport failure (no connection, a
// time-out, a broken answer, a cancel) has a status below 100, no headers and
// its reason in words in `failure`. Bodies are never kept: a download goes
// straight to its file, every other answer is judged by status and headers.
struct HttpResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  // Why the request failed, in words ("cannot connect to the server"); empty
  // when the server answered in full.
  std::string failure;
  // The request, body and all, had gone out when it failed: the server may
  // have received it.
  bool request_sent = false;
  // A download stopped because the disk would have had less free than asked.
  bool disk_full = false;

  // The header's value as sent (names compare without case); none when absent.
  std::optional<std::string> header(const std::string &name) const;
  bool is_redirect() const { return status >= 300 && status < 400; }
};

// Redirects a request follows at most, and informational (1xx) answers a
// server may send before its answer.
constexpr int MAX_REDIRECTS = 20;
constexpr int MAX_INFORMATIONAL_ANSWERS = 10;

// The failure of an answer the transport could not take apart, or that broke
// a limit on its header.
extern const char *const MALFORMED_ANSWER;           // "the server's answer was malformed"
extern const char *const MALFORMED_OR_LARGE_ANSWER;  // "... malformed or too large"

// Seconds a connection attempt, and then each wait for more of an answer, may
// take before the request fails. libsoup 2.4 applies one value to both.
constexpr unsigned HTTP_TIMEOUT_SECONDS = 30;
// Every upload and version query ends after this many time-outs at the
// latest, however slowly the server keeps sending.
constexpr unsigned EXCHANGE_DEADLINE_TIMEOUTS = 3;
// The archive download ends after this many time-outs at the latest: half an
// hour at the default time-out, room for the largest archive on a slow line.
constexpr unsigned DOWNLOAD_DEADLINE_TIMEOUTS = 60;

// The time-out in force: MAROLA_HTTP_TIMEOUT (whole seconds, at least 1) when
// set, else HTTP_TIMEOUT_SECONDS.
unsigned http_timeout_seconds();

// An HTTP client whose requests each run on a thread of their own while the
// caller waits (blocking, or through a waiter that keeps a window alive).
class HttpClient {
 public:
  // `log_exchange`: write each exchange, headers and request bodies, to stdout.
  explicit HttpClient(bool log_exchange, unsigned timeout_seconds = http_timeout_seconds());
  ~HttpClient() = default;
  HttpClient(const HttpClient &) = delete;
  HttpClient &operator=(const HttpClient &) = delete;

  // Called with true before the client blocks (a request, or unpacking for
  // it) and with false after, so a window can show that it is busy.
  void set_busy_hook(std::function<void(bool)> hook) { busy_hook_ = std::move(hook); }
  void set_busy(bool busy) const {
    if (busy_hook_) busy_hook_(busy);
  }
  // How the caller waits for each request (not owned; null: blocking).
  void set_waiter(JobWaiter *waiter) { waiter_ = waiter; }
  JobWaiter *waiter() const { return waiter_; }

  unsigned timeout_seconds() const { return timeout_; }
  unsigned exchange_deadline() const { return exchange_deadline_; }
  unsigned download_deadline() const { return download_deadline_; }
  void set_deadlines(unsigned exchange_seconds, unsigned download_seconds) {
    exchange_deadline_ = exchange_seconds;
    download_deadline_ = download_seconds;
  }

  // `what` says in words what is being fetched or sent, for a progress dialog.
  // Follows redirects, but never from an encrypted address to a plain one.
  HttpResponse get(const std::string &url, const std::string &what = "");
  // POSTs a multipart/form-data body holding one file part. Never follows a
  // redirect: that would send the request again without its body.
  HttpResponse post_file(const std::string &url, const std::string &field,
                         const std::string &file_name, const std::string &content_type,
                         const std::string &contents, const std::string &what = "");
  // What a download must leave and check. `free_reserve`: the writing stops
  // (`disk_full`) before the disk of `path` has less free. `check_chunked`
  // judges a body that came in chunks, whose end the transport cannot vouch
  // for; it takes the received file and returns true when it is whole.
  struct DownloadRules {
    std::uint64_t max_bytes = 0;
    std::uint64_t free_reserve = 0;
    std::function<bool(const std::string &)> check_chunked;
  };
  // GETs `url`; when `accept` takes the status and headers, streams the body
  // to `path` (replaced only once the whole body has arrived). A body larger
  // than `max_bytes`, a file that cannot be written, a malformed body or a
  // transport failure fails the request with its reason and leaves `path` as
  // it was.
  HttpResponse download(const std::string &url, const std::string &path, std::uint64_t max_bytes,
                        const std::function<bool(const HttpResponse &)> &accept,
                        const std::string &what);
  HttpResponse download(const std::string &url, const std::string &path, const DownloadRules &rules,
                        const std::function<bool(const HttpResponse &)> &accept,
                        const std::string &what);

  // Trusts the certificates of this PEM file instead of the system's.
  void set_trusted_certificates(const std::string &pem_file) { trusted_certificates_ = pem_file; }

  // One request's particulars, filled by the three calls above.
  struct Request;

 private:
  HttpResponse run(Request &request);

  bool log_exchange_;
  unsigned timeout_;
  unsigned exchange_deadline_;
  unsigned download_deadline_;
  JobWaiter *waiter_ = nullptr;
  std::function<void(bool)> busy_hook_;
  std::string trusted_certificates_;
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

// A size in words: "512 bytes", "1.5 MB".
std::string byte_count_text(std::uint64_t bytes);
