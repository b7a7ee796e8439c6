/*
 * Sends HTTP GETs, file posts and downloads through libsoup 2.4, whose functions are reached by a
 * table of calls opened at run time. The public methods fill a Request and hand it to run(), which
 * checks the library and the address and then lets perform() do the exchange inside a job while
 * the caller waits. There send_following() walks the redirects, and save_body() streams a body
 * that the caller accepted to a temporary file. Status, headers and failure gather in one
 * HttpResponse, the failure both in English and as shown to the user. soup() dereferences the
 * table, so nothing may call it before run() has found the library open.
 */
#include "core/net/http-client.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/base/i18n.h"
#include "core/base/report.h"
#include "core/base/version.h"
#include "core/base/words.h"
#include "core/net/soup-calls.h"
#include "core/net/unpack.h"

// The first header with a matching name wins; later ones of the same name can only be seen in
// `headers` itself.
std::optional<std::string> HttpResponse::header(const std::string &name) const {
  for (const auto &[key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return std::nullopt;
}

// Takes the variable only if the whole text is a number from 1 to 3600: "45" gives 45, while
// "45s", "0" and "3601" fall back to the default. A number too big for a long is clamped by strtol
// and so falls outside the range as well.
unsigned http_timeout_seconds() {
  const char *text = std::getenv("MAROLA_HTTP_TIMEOUT");
  if (text && *text) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 1 && value <= 3600) return static_cast<unsigned>(value);
  }
  return HTTP_TIMEOUT_SECONDS;
}

std::string byte_count_text(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char *units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  return format_message("%.1f %s", value, units[unit]);
}

struct HttpClient::Request {
  std::string url;
  bool post = false;
  std::string field, file_name, content_type;
  // Borrowed from the caller of post_file(), not copied, so it must outlive run(). Null for a GET.
  const std::string *contents = nullptr;
  std::string what;
  // Seconds for the whole request with its redirects, unlike the time-out, which limits each
  // single wait.
  unsigned deadline = 0;
  // A download's file, rules and judge of the headers.
  std::string path;
  DownloadRules rules;
  // Borrowed like `contents`. Null for anything but a download: perform() then reads no body, and
  // run() does not count bytes.
  const std::function<bool(const HttpResponse &)> *accept = nullptr;
  std::string trusted_certificates;
};

// N_ only marks the text for translation. The constant stays English so that it can serve as a
// cancel reason, which run() translates at the end.
const char *const MALFORMED_ANSWER = N_("the server's answer was malformed");
const char *const MALFORMED_OR_LARGE_ANSWER = N_("the server's answer was malformed or too large");

namespace {

constexpr const char *CANT_CONNECT = N_("cannot connect to the server");
constexpr const char *BROKE_OFF = N_("the connection to the server broke off");

// Sets both forms together so that they cannot disagree. Empty Words leave the failure empty,
// which is how a body saved in full is recorded.
void set_failure(HttpResponse &response, const Words &reason) {
  response.failure = reason.english;
  response.failure_shown = reason.shown;
}

// Must be called straight after the failing call. errno is copied first because building the text
// may change it.
Words cannot_write(const std::string &path) {
  const int error_number = errno;
  return words(N_("cannot write ")) + (path + ": " + std::strerror(error_number));
}

Words no_disk_space(const std::string &folder) {
  return words_format("not enough free disk space in %s", folder.c_str());
}

Words too_large(std::uint64_t max_bytes) {
  return words_format("the server sent more than %s", byte_count_text(max_bytes).c_str());
}

// Flushed line by line, so the log keeps up with the exchange even when stdout is a pipe or a
// file.
void print_exchange_line(SoupLogger *, SoupLoggerLogLevel, char direction, const char *data,
                         gpointer) {
  std::printf("%c %s\n", direction, data);
  std::fflush(stdout);
}

// Opened by run() before any other call.
const SoupCalls &soup() { return *soup_calls(); }

// An address the client can send to: http or https, with a host. The library
// keeps its schemes as interned strings.
bool valid_for_http(const SoupURI *uri) {
  // Equal interned strings share one address, so comparing the pointers is enough. The null test
  // comes first because libsoup gives null for an address it cannot parse.
  return uri && (uri->scheme == g_intern_static_string("http") ||
                 uri->scheme == g_intern_static_string("https")) &&
         uri->host && uri->path;
}

bool valid_http_address(const std::string &url) {
  SoupURI *uri = soup().soup_uri_new(url.c_str());
  bool ok = uri && valid_for_http(uri);
  if (uri) soup().soup_uri_free(uri);
  return ok;
}

// Each request gets a session of its own, so its time-out, certificates and logging are settled
// here. The caller owns the reference.
SoupSession *new_session(unsigned timeout, bool log_exchange, const std::string &trusted) {
  std::string agent = std::string("MAROLA-Survey/") + PROGRAM_VERSION;
  SoupSession *session = soup().soup_session_new_with_options(
      SOUP_SESSION_TIMEOUT, timeout, SOUP_SESSION_IDLE_TIMEOUT, timeout, SOUP_SESSION_USER_AGENT,
      agent.c_str(), nullptr);
  if (!trusted.empty()) {
    // A file that cannot be read trusts nothing rather than everything.
    GTlsDatabase *database = g_tls_file_database_new(trusted.c_str(), nullptr);
    if (database) {
      // The session takes its own reference to the database, so the one held here is dropped right
      // after.
      g_object_set(session, SOUP_SESSION_TLS_DATABASE, database, nullptr);
      g_object_unref(database);
    } else {
      g_object_set(session, SOUP_SESSION_SSL_USE_SYSTEM_CA_FILE, FALSE, nullptr);
    }
  }
  // No content coding: a small compressed answer could decode to gigabytes,
  // and the archive is compressed already.
  soup().soup_session_remove_feature_by_type(session, soup().soup_content_decoder_get_type());
  // The logger is given a body limit of 64 KiB. The session holds its own reference once the
  // feature is added.
  if (log_exchange) {
    // Request bodies are surveys; answers are not read, so none is logged whole.
    SoupLogger *logger = soup().soup_logger_new(SOUP_LOGGER_LOG_BODY, 64 * 1024);
    soup().soup_logger_set_printer(logger, print_exchange_line, nullptr, nullptr);
    soup().soup_session_add_feature(session, reinterpret_cast<SoupSessionFeature *>(logger));
    g_object_unref(logger);
  }
  return session;
}

SoupMessage *new_message(const HttpClient::Request &request, const std::string &url);

// Turns a failed send into a libsoup status below 100, which callers can tell from a server's
// answer. The message's own transport status wins; only without one is the error's domain used,
// and what fits no case counts as an I/O error.
int transport_status(SoupMessage *message, const GError *error) {
  if (SOUP_STATUS_IS_TRANSPORT_ERROR(message->status_code)) return message->status_code;
  if (!error) return SOUP_STATUS_IO_ERROR;
  if (error->domain == G_RESOLVER_ERROR) return SOUP_STATUS_CANT_RESOLVE;
  if (error->domain == G_TLS_ERROR) return SOUP_STATUS_SSL_FAILED;
  if (error->domain == G_IO_ERROR &&
      (error->code == G_IO_ERROR_CONNECTION_REFUSED || error->code == G_IO_ERROR_HOST_UNREACHABLE ||
       error->code == G_IO_ERROR_NETWORK_UNREACHABLE))
    return SOUP_STATUS_CANT_CONNECT;
  return SOUP_STATUS_IO_ERROR;
}

// libsoup says a header line or the whole header broke its limits only in
// the words of its error (in the user's language, when translated).
bool header_too_big(const GError *error) {
  static const char *const TOO_BIG = "Header too big";
  return error->message && (std::strcmp(error->message, TOO_BIG) == 0 ||
                            std::strcmp(error->message, g_dgettext("libsoup", TOO_BIG)) == 0);
}

// The reason of a transport failure in the user's words.
Words transport_reason(int status, const GError *error, unsigned timeout) {
  // The specific errors are tested before the status, which would blur them. This case must also
  // precede the broken connection below, because both carry G_IO_ERROR_PARTIAL_INPUT and only the
  // message text tells them apart.
  if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PARTIAL_INPUT &&
      header_too_big(error))
    return words(MALFORMED_OR_LARGE_ANSWER);
  if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT)
    return words_format("the server did not answer within %u s", timeout);
  if (error && error->domain == G_IO_ERROR &&
      (error->code == G_IO_ERROR_CONNECTION_CLOSED || error->code == G_IO_ERROR_BROKEN_PIPE ||
       error->code == G_IO_ERROR_PARTIAL_INPUT))
    return words(BROKE_OFF);
  // Tested before the switch because transport_status() maps the whole TLS domain to
  // SOUP_STATUS_SSL_FAILED, which would blame the server's certificate.
  if (error && error->domain == G_TLS_ERROR && error->code == G_TLS_ERROR_UNAVAILABLE)
    return words("secure connections are not available on this computer");
  switch (status) {
    case SOUP_STATUS_CANT_RESOLVE:
    case SOUP_STATUS_CANT_RESOLVE_PROXY:
      return words("cannot find the server");
    case SOUP_STATUS_CANT_CONNECT:
    case SOUP_STATUS_CANT_CONNECT_PROXY:
      return words(CANT_CONNECT);
    case SOUP_STATUS_SSL_FAILED:
      return words("the server's certificate is not trusted");
    case SOUP_STATUS_MALFORMED:
      return words("the server's answer could not be understood");
    default:
      break;
  }
  if (error) return words_format("the exchange with the server failed (%s)", error->message);
  return words(BROKE_OFF);
}

// Headers that are sent more than once stay separate entries, in the order the iterator gives
// them.
void copy_headers(SoupMessage *message, HttpResponse &response) {
  SoupMessageHeadersIter iter;
  soup().soup_message_headers_iter_init(&iter, message->response_headers);
  const char *name, *value;
  while (soup().soup_message_headers_iter_next(&iter, &name, &value))
    response.headers.emplace_back(name, value);
}

// "data/x.part" gives "data"; a bare "x.part" gives ".", the current folder.
std::string folder_of(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Writes one block, unless it would leave the disk with less free than the
// reserve; returns the failure reason or "".
Words write_block(int fd, const char *data, std::size_t size,
                        const HttpClient::Request &request, const std::string &part,
                        HttpResponse &response) {
  const HttpClient::DownloadRules &rules = request.rules;
  // Measured anew for each block, since other programs use the disk too. With a reserve of 1000000
  // and a block of 65536 bytes, 1065536 free bytes are enough and 1065535 are not. A reserve of 0
  // turns the check off.
  if (rules.free_reserve > 0 && free_disk_bytes(folder_of(part)) < rules.free_reserve + size) {
    response.disk_full = true;
    return no_disk_space(folder_of(part));
  }
  // write() may take only part of the block, so the loop goes on from where it stopped; a call
  // interrupted by a signal is simply repeated.
  for (std::size_t written = 0; written < size;) {
    ssize_t n = write(fd, data + written, size - written);
    // A disk that fills up despite the check, or with no reserve asked, sets the same flag.
    if (n < 0 && errno == ENOSPC) response.disk_full = true;
    if (n < 0 && errno != EINTR) return cannot_write(part);
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  return Words();
}

// Reads the body into the open file `fd`; returns the failure reason or "".
Words read_body(GInputStream *in, int fd, const HttpClient::Request &request,
                      const std::string &part, std::int64_t total, BackgroundJob &job,
                      unsigned timeout, HttpResponse &response) {
  // Counted here because a body sent in chunks declares no length. The limit is tested before the
  // block is written, so the file never grows past `max_bytes`.
  std::uint64_t received = 0;
  std::vector<char> block(64 * 1024);
  for (;;) {
    GError *error = nullptr;
    gssize got = g_input_stream_read(in, block.data(), block.size(), job.cancellable(), &error);
    if (got < 0) {
      // The headers have arrived by now, so the usual time-out text, that the server did not
      // answer, would be untrue and is replaced below.
      Words failure = transport_reason(SOUP_STATUS_IO_ERROR, error, timeout);
      if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT)
        failure = words_format("the server sent nothing more for %u s", timeout);
      g_error_free(error);
      return failure;
    }
    // Zero is the end of the body, not an error.
    if (got == 0) return Words();
    received += static_cast<std::uint64_t>(got);
    if (received > request.rules.max_bytes) return too_large(request.rules.max_bytes);
    Words failure =
        write_block(fd, block.data(), static_cast<std::size_t>(got), request, part, response);
    if (!failure.english.empty()) return failure;
    job.set_progress(received, total);
  }
}

// Streams the body to a temporary file beside `path`, renamed over it once
// complete; returns the failure reason or "".
Words save_body(GInputStream *in, const HttpClient::Request &request, SoupMessage *message,
                      BackgroundJob &job, unsigned timeout, HttpResponse &response) {
  // The length counts only if the body is framed by it; otherwise `total` is -1 for unknown, which
  // passes the size test below and goes to the job's progress as it is.
  SoupEncoding encoding = soup().soup_message_headers_get_encoding(message->response_headers);
  goffset length = soup().soup_message_headers_get_content_length(message->response_headers);
  std::int64_t total =
      encoding == SOUP_ENCODING_CONTENT_LENGTH ? static_cast<std::int64_t>(length) : -1;
  // A declared size over the limit is refused before a file is created. read_body() still counts,
  // for bodies that declare none.
  if (total > static_cast<std::int64_t>(request.rules.max_bytes))
    return too_large(request.rules.max_bytes);
  job.set_progress(0, total);
  std::string part = request.path + ".part";
  // Looks at the whole declared size, so that a download that cannot fit ends before its first
  // byte. Testing `total > 0` first also keeps -1 from being cast to a huge unsigned number.
  if (total > 0 && request.rules.free_reserve > 0 &&
      free_disk_bytes(folder_of(part)) <
          request.rules.free_reserve + static_cast<std::uint64_t>(total)) {
    response.disk_full = true;
    return no_disk_space(folder_of(part));
  }
  // O_TRUNC reuses a part file left from an earlier run. The file lies in the folder of `path`, so
  // the rename below stays within one file system and replaces the target in one step.
  int fd = g_open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return cannot_write(part);
  Words failure = read_body(in, fd, request, part, total, job, timeout, response);
  // close() can be the first to report a failed write, so its result counts too, but it does not
  // replace an earlier failure.
  if (close(fd) != 0 && failure.english.empty()) failure = cannot_write(part);
  // A chunk size the transport cannot read ends the body early without an
  // error; only the body itself can show that it is whole.
  if (failure.english.empty() && encoding == SOUP_ENCODING_CHUNKED && request.rules.check_chunked &&
      !request.rules.check_chunked(part))
    failure = words(MALFORMED_ANSWER);
  // Reached with no failure only when the body is written, closed and checked. Until then `path`
  // has its old content.
  if (failure.english.empty() && g_rename(part.c_str(), request.path.c_str()) != 0)
    failure = cannot_write(request.path);
  // After a successful rename the part file no longer exists under this name, so only failures
  // have something to remove.
  if (!failure.english.empty()) g_unlink(part.c_str());
  return failure;
}

// What a request watches while it runs: the informational answers before
// its answer and whether its body has gone out.
struct Watch {
  BackgroundJob *job = nullptr;
  // One Watch serves all hops of a request, so the limit holds for the redirects together, not for
  // each.
  int informational = 0;
  // Set when a message's body has been written and not reset between hops.
  bool body_sent = false;
};

// With a limit of 10, the eleventh informational answer cancels the job, which ends a server's
// endless stream of them.
void on_informational(SoupMessage *, gpointer data) {
  auto *watch = static_cast<Watch *>(data);
  if (++watch->informational > MAX_INFORMATIONAL_ANSWERS)
    watch->job->cancel(MALFORMED_OR_LARGE_ANSWER);  // shown translated, see run()
}

void on_wrote_body(SoupMessage *, gpointer data) { static_cast<Watch *>(data)->body_sent = true; }

// The address a redirect sends the request to; empty when it names none.
std::string redirect_target(SoupMessage *message) {
  // A relative Location is resolved against the address just asked: "/new/file" keeps the scheme
  // and host. A target that is not http or https, or has no host, gives an empty string, and
  // send_following() then returns the redirect itself as the answer.
  const char *location = soup().soup_message_headers_get_one(message->response_headers, "Location");
  if (!location) return "";
  SoupURI *next = soup().soup_uri_new_with_base(soup().soup_message_get_uri(message), location);
  std::string target;
  if (next && valid_for_http(next)) {
    char *text = soup().soup_uri_to_string(next, FALSE);
    target = text;
    g_free(text);
  }
  if (next) soup().soup_uri_free(next);
  return target;
}

// Narrower than HttpResponse::is_redirect(): 300 and 304, for example, are not followed.
bool is_followed_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_https(const std::string &url) { return g_ascii_strncasecmp(url.c_str(), "https:", 6) == 0; }

// Sends the request, following redirects of a GET; returns the body of the
// last answer (null on a transport failure, with `message` the last one).
GInputStream *send_following(SoupSession *session, const HttpClient::Request &request,
                             BackgroundJob &job, Watch &watch, SoupMessage *&message,
                             HttpResponse &response, GError **error) {
  // Both the returned stream and `message` pass to the caller, who must release them. `message` is
  // set even when the stream is null, because perform() reads the transport status from it.
  std::string url = request.url;
  for (int hops = 0;; ++hops) {
    message = new_message(request, url);
    g_signal_connect(message, "got-informational", G_CALLBACK(on_informational), &watch);
    g_signal_connect(message, "wrote-body", G_CALLBACK(on_wrote_body), &watch);
    GInputStream *in = soup().soup_session_send(session, message, job.cancellable(), error);
    if (!in || !is_followed_redirect(static_cast<int>(message->status_code))) return in;
    std::string target = redirect_target(message);
    // Tested before the rule that posts are not followed, so a post sent on to a plain address is
    // reported too. The stream is still returned, so the status and headers are recorded, while
    // the failure keeps the body from being saved.
    if (!target.empty() && is_https(url) && !is_https(target)) {
      set_failure(response,
                  words_format("the server sent the request to an unencrypted address (%s)",
                               target.c_str()));
      return in;
    }
    // `hops` is 0 for the first request, so with a limit of 20 twenty redirects are followed; a
    // twenty-first is returned as the answer, with its 3xx status.
    if (request.post || target.empty() || hops == MAX_REDIRECTS) return in;
    // This hop's stream and message are released before the next round overwrites `message`; the
    // last hop's are left to perform().
    g_object_unref(in);
    g_signal_handlers_disconnect_by_data(message, &watch);
    g_object_unref(message);
    url = target;
  }
}

// Runs inside the job and fills `response`, which run() completes once the job is over. All that
// it opens is released at its end, on success and on failure.
void perform(const HttpClient::Request &request, unsigned timeout, bool log_exchange,
             BackgroundJob &job, HttpResponse &response) {
  SoupSession *session = new_session(timeout, log_exchange, request.trusted_certificates);
  SoupMessage *message = nullptr;
  Watch watch;
  watch.job = &job;
  GError *error = nullptr;
  GInputStream *in = send_following(session, request, job, watch, message, response, &error);
  if (in) {
    // Status and headers must be in place before `accept` is called, as it judges by them.
    response.status = static_cast<int>(message->status_code);
    copy_headers(message, response);
    if (response.failure.empty() && request.accept && (*request.accept)(response))
      set_failure(response, save_body(in, request, message, job, timeout, response));
    // What is left of the answer is not wanted: drop it unread rather than
    // wait for it on closing.
    soup().soup_session_abort(session);
    g_object_unref(in);
  } else {
    // No stream means no usable answer: the status becomes one below 100, and the reason is worked
    // out from it and the error.
    response.status = transport_status(message, error);
    set_failure(response, transport_reason(response.status, error, timeout));
  }
  if (error) g_error_free(error);
  response.request_sent = watch.body_sent;
  // Comes after the other outcomes because a cancel or a passed deadline also surfaces as a failed
  // send or read; the job's reason says what really happened and replaces that text.
  if (job.cancelled()) {
    // The reason is the English one; run() gives its shown form.
    response.failure = job.cancel_reason();
    // Cleared so that run() sees that the shown form is still to be filled in.
    response.failure_shown.clear();
    response.status =
        response.failure == CANCELLED_REASON ? SOUP_STATUS_CANCELLED : SOUP_STATUS_IO_ERROR;
  }
  // A cancel can strike after the headers were copied, and a status below 100 promises none. A
  // download refused for its size keeps the server's status and headers beside the failure.
  if (!response.failure.empty() && response.status < 100) response.headers.clear();
  // The handlers point to `watch` on this stack, so they go before it does, even if something else
  // still holds the message.
  g_signal_handlers_disconnect_by_data(message, &watch);
  g_object_unref(message);
  g_object_unref(session);
}

// The caller owns the new message.
SoupMessage *new_message(const HttpClient::Request &request, const std::string &url) {
  // Redirects are followed here, where the address they lead to is checked.
  if (!request.post) {
    SoupMessage *message = soup().soup_message_new("GET", url.c_str());
    soup().soup_message_set_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    return message;
  }
  SoupMultipart *multipart = soup().soup_multipart_new(SOUP_FORM_MIME_TYPE_MULTIPART);
  // SOUP_MEMORY_TEMPORARY marks the bytes as borrowed: libsoup copies them if it has to keep them
  // for longer.
  SoupBuffer *buffer = soup().soup_buffer_new(SOUP_MEMORY_TEMPORARY, request.contents->data(),
                                              request.contents->size());
  soup().soup_multipart_append_form_file(multipart, request.field.c_str(),
                                         request.file_name.c_str(), request.content_type.c_str(),
                                         buffer);
  // The multipart holds its own reference to the buffer, so this one can be dropped before the
  // message is built.
  soup().soup_buffer_free(buffer);
  SoupMessage *message = soup().soup_form_request_new_from_multipart(url.c_str(), multipart);
  soup().soup_multipart_free(multipart);
  soup().soup_message_set_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  return message;
}

}  // namespace

// The deadlines follow from the time-out: 30 s gives 90 s for an exchange and 1800 s for a
// download. set_deadlines() can replace both later.
HttpClient::HttpClient(bool log_exchange, unsigned timeout_seconds)
    : log_exchange_(log_exchange),
      timeout_(timeout_seconds),
      exchange_deadline_(EXCHANGE_DEADLINE_TIMEOUTS * timeout_seconds),
      download_deadline_(DOWNLOAD_DEADLINE_TIMEOUTS * timeout_seconds) {}

// Without an `accept` the body is dropped unread, so the result is the status and the headers.
HttpResponse HttpClient::get(const std::string &url, const std::string &what) {
  Request request;
  request.url = url;
  request.what = what;
  request.deadline = exchange_deadline_;
  return run(request);
}

// `contents` is passed on by address, which holds because run() does not return before the job is
// done.
HttpResponse HttpClient::post_file(const std::string &url, const std::string &field,
                                   const std::string &file_name, const std::string &content_type,
                                   const std::string &contents, const std::string &what) {
  Request request;
  request.url = url;
  request.post = true;
  request.field = field;
  request.file_name = file_name;
  request.content_type = content_type;
  request.contents = &contents;
  request.what = what;
  request.deadline = exchange_deadline_;
  return run(request);
}

// The short form: only the size is limited, with no free space kept back and no check of a chunked
// body.
HttpResponse HttpClient::download(const std::string &url, const std::string &path,
                                  std::uint64_t max_bytes,
                                  const std::function<bool(const HttpResponse &)> &accept,
                                  const std::string &what) {
  DownloadRules rules;
  rules.max_bytes = max_bytes;
  return download(url, path, rules, accept, what);
}

HttpResponse HttpClient::download(const std::string &url, const std::string &path,
                                  const DownloadRules &rules,
                                  const std::function<bool(const HttpResponse &)> &accept,
                                  const std::string &what) {
  Request request;
  request.url = url;
  request.what = what;
  request.deadline = download_deadline_;
  request.path = path;
  request.rules = rules;
  // Its being set is what makes the request a download, and the longer deadline above goes with
  // it.
  request.accept = &accept;
  return run(request);
}

HttpResponse HttpClient::run(Request &request) {
  HttpResponse response;
  // Has to come first, since even the address check below calls into libsoup.
  if (!soup_calls()) {
    response.status = SOUP_STATUS_IO_ERROR;
    set_failure(response, words("the network library (libsoup 2.4) cannot be opened"));
    return response;
  }
  // Refuses a bad address before a job is started. Redirect targets go through the same test in
  // redirect_target().
  if (!valid_http_address(request.url)) {
    response.status = SOUP_STATUS_MALFORMED;
    set_failure(response, words("the server address is not a web address"));
    return response;
  }
  request.trusted_certificates = trusted_certificates_;
  // Created after the early returns, so those do not call the busy hook. Its destructor clears the
  // busy state on return.
  BusyScope busy(*this);
  // Both forms are made up front: the English one goes to the job as the reason for a passed
  // deadline, and is compared below to find the shown one. It contains a number already filled in,
  // so the catalogue could not look it up.
  const Words too_slow =
      words_format("the server did not finish its answer within %u s", request.deadline);
  BackgroundJob job(request.what.empty() ? _("Contacting the MAROLA server") : request.what,
                    request.deadline, too_slow.english);
  job.counts_bytes = request.accept != nullptr;
  // The lambda uses `job`, `request` and `response` by reference, so run_job() must not return
  // while perform() is still running.
  run_job(
      job, [&] { perform(request, timeout_, log_exchange_, job, response); }, waiter_);
  // A cancel's reason is one of the catalogue's texts, or the deadline's.
  if (response.failure_shown.empty() && !response.failure.empty())
    response.failure_shown =
        response.failure == too_slow.english ? too_slow.shown : _(response.failure.c_str());
  return response;
}
