#include "core/net/http-client.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/base/i18n.h"
#include "core/base/words.h"
#include "core/base/report.h"
#include "core/base/version.h"

std::optional<std::string> HttpResponse::header(const std::string &name) const {
  for (const auto &[key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return std::nullopt;
}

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
  const std::string *contents = nullptr;
  std::string what;
  unsigned deadline = 0;
  // A download's file, limit and judge of the headers.
  std::string path;
  std::uint64_t max_bytes = 0;
  const std::function<bool(const HttpResponse &)> *accept = nullptr;
};

namespace {

constexpr const char *CANT_CONNECT = N_("cannot connect to the server");
constexpr const char *BROKE_OFF = N_("the connection to the server broke off");

void set_failure(HttpResponse &response, const Words &reason) {
  response.failure = reason.english;
  response.failure_shown = reason.shown;
}

Words cannot_write(const std::string &path) {
  const int error_number = errno;
  return words(N_("cannot write ")) + (path + ": " + std::strerror(error_number));
}

void print_exchange_line(SoupLogger *, SoupLoggerLogLevel, char direction, const char *data,
                         gpointer) {
  std::printf("%c %s\n", direction, data);
  std::fflush(stdout);
}

bool valid_http_address(const std::string &url) {
  SoupURI *uri = soup_uri_new(url.c_str());
  bool ok = uri && SOUP_URI_VALID_FOR_HTTP(uri);
  if (uri) soup_uri_free(uri);
  return ok;
}

SoupSession *new_session(unsigned timeout, bool log_exchange) {
  std::string agent = std::string("MAROLA-Survey/") + PROGRAM_VERSION;
  SoupSession *session =
      soup_session_new_with_options(SOUP_SESSION_TIMEOUT, timeout, SOUP_SESSION_IDLE_TIMEOUT,
                                    timeout, SOUP_SESSION_USER_AGENT, agent.c_str(), nullptr);
  // No content coding: a small compressed answer could decode to gigabytes,
  // and the archive is compressed already.
  soup_session_remove_feature_by_type(session, SOUP_TYPE_CONTENT_DECODER);
  if (log_exchange) {
    // Request bodies are surveys; answers are not read, so none is logged whole.
    SoupLogger *logger = soup_logger_new(SOUP_LOGGER_LOG_BODY, 64 * 1024);
    soup_logger_set_printer(logger, print_exchange_line, nullptr, nullptr);
    soup_session_add_feature(session, SOUP_SESSION_FEATURE(logger));
    g_object_unref(logger);
  }
  return session;
}

SoupMessage *new_message(const HttpClient::Request &request);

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

// The reason of a transport failure in the user's words.
Words transport_reason(int status, const GError *error, unsigned timeout) {
  if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT)
    return words_format("the server did not answer within %u s", timeout);
  if (error && error->domain == G_IO_ERROR &&
      (error->code == G_IO_ERROR_CONNECTION_CLOSED || error->code == G_IO_ERROR_BROKEN_PIPE ||
       error->code == G_IO_ERROR_PARTIAL_INPUT))
    return words(BROKE_OFF);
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

void copy_headers(SoupMessage *message, HttpResponse &response) {
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, message->response_headers);
  const char *name, *value;
  while (soup_message_headers_iter_next(&iter, &name, &value))
    response.headers.emplace_back(name, value);
}

// Streams the body to a temporary file beside `path`, renamed over it once
// complete; returns the failure reason or "".
Words save_body(GInputStream *in, const HttpClient::Request &request, SoupMessage *message,
                      BackgroundJob &job, unsigned timeout) {
  goffset length = soup_message_headers_get_content_length(message->response_headers);
  std::int64_t total =
      soup_message_headers_get_encoding(message->response_headers) == SOUP_ENCODING_CONTENT_LENGTH
          ? static_cast<std::int64_t>(length)
          : -1;
  const Words too_large = words_format("the server sent more than %s",
                                       byte_count_text(request.max_bytes).c_str());
  if (total > static_cast<std::int64_t>(request.max_bytes)) return too_large;
  job.set_progress(0, total);
  std::string part = request.path + ".part";
  int fd = g_open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return cannot_write(part);
  Words failure;
  std::uint64_t received = 0;
  std::vector<char> block(64 * 1024);
  for (;;) {
    GError *error = nullptr;
    gssize got = g_input_stream_read(in, block.data(), block.size(), job.cancellable(), &error);
    if (got < 0) {
      failure = transport_reason(SOUP_STATUS_IO_ERROR, error, timeout);
      if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT)
        failure = words_format("the server sent nothing more for %u s", timeout);
      g_error_free(error);
      break;
    }
    if (got == 0) break;
    received += static_cast<std::uint64_t>(got);
    if (received > request.max_bytes) {
      failure = too_large;
      break;
    }
    for (gssize written = 0; written < got && failure.english.empty();) {
      ssize_t n = write(fd, block.data() + written, static_cast<size_t>(got - written));
      if (n < 0 && errno != EINTR) failure = cannot_write(part);
      if (n > 0) written += n;
    }
    if (!failure.english.empty()) break;
    job.set_progress(received, total);
  }
  if (close(fd) != 0 && failure.english.empty()) failure = cannot_write(part);
  if (failure.english.empty() && g_rename(part.c_str(), request.path.c_str()) != 0)
    failure = cannot_write(request.path);
  if (!failure.english.empty()) g_unlink(part.c_str());
  return failure;
}

void perform(const HttpClient::Request &request, unsigned timeout, bool log_exchange,
             BackgroundJob &job, HttpResponse &response) {
  SoupSession *session = new_session(timeout, log_exchange);
  SoupMessage *message = new_message(request);
  GError *error = nullptr;
  GInputStream *in = soup_session_send(session, message, job.cancellable(), &error);
  if (in) {
    response.status = static_cast<int>(message->status_code);
    copy_headers(message, response);
    if (request.accept && (*request.accept)(response))
      set_failure(response, save_body(in, request, message, job, timeout));
    // What is left of the answer is not wanted: drop it unread rather than
    // wait for it on closing.
    soup_session_abort(session);
    g_object_unref(in);
  } else {
    response.status = transport_status(message, error);
    set_failure(response, transport_reason(response.status, error, timeout));
  }
  if (error) g_error_free(error);
  if (job.cancelled()) {
    // The reason is the English one; run() gives its shown form.
    response.failure = job.cancel_reason();
    response.failure_shown = response.failure;
    response.status =
        response.failure == CANCELLED_REASON ? SOUP_STATUS_CANCELLED : SOUP_STATUS_IO_ERROR;
  }
  if (!response.failure.empty() && response.status < 100) response.headers.clear();
  g_object_unref(message);
  g_object_unref(session);
}

SoupMessage *new_message(const HttpClient::Request &request) {
  if (!request.post) return soup_message_new(SOUP_METHOD_GET, request.url.c_str());
  SoupMultipart *multipart = soup_multipart_new(SOUP_FORM_MIME_TYPE_MULTIPART);
  SoupBuffer *buffer =
      soup_buffer_new(SOUP_MEMORY_TEMPORARY, request.contents->data(), request.contents->size());
  soup_multipart_append_form_file(multipart, request.field.c_str(), request.file_name.c_str(),
                                  request.content_type.c_str(), buffer);
  soup_buffer_free(buffer);
  SoupMessage *message = soup_form_request_new_from_multipart(request.url.c_str(), multipart);
  soup_multipart_free(multipart);
  soup_message_set_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  return message;
}

}  // namespace

HttpClient::HttpClient(bool log_exchange, unsigned timeout_seconds)
    : log_exchange_(log_exchange),
      timeout_(timeout_seconds),
      exchange_deadline_(EXCHANGE_DEADLINE_TIMEOUTS * timeout_seconds),
      download_deadline_(DOWNLOAD_DEADLINE_TIMEOUTS * timeout_seconds) {}

HttpResponse HttpClient::get(const std::string &url, const std::string &what) {
  Request request;
  request.url = url;
  request.what = what;
  request.deadline = exchange_deadline_;
  return run(request);
}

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

HttpResponse HttpClient::download(const std::string &url, const std::string &path,
                                  std::uint64_t max_bytes,
                                  const std::function<bool(const HttpResponse &)> &accept,
                                  const std::string &what) {
  Request request;
  request.url = url;
  request.what = what;
  request.deadline = download_deadline_;
  request.path = path;
  request.max_bytes = max_bytes;
  request.accept = &accept;
  return run(request);
}

HttpResponse HttpClient::run(Request &request) {
  HttpResponse response;
  if (!valid_http_address(request.url)) {
    response.status = SOUP_STATUS_MALFORMED;
    set_failure(response, words("the server address is not a web address"));
    return response;
  }
  BusyScope busy(*this);
  const Words too_slow =
      words_format("the server did not finish its answer within %u s", request.deadline);
  BackgroundJob job(request.what.empty() ? _("Contacting the MAROLA server") : request.what,
                    request.deadline, too_slow.english);
  job.counts_bytes = request.accept != nullptr;
  run_job(
      job, [&] { perform(request, timeout_, log_exchange_, job, response); }, waiter_);
  if (response.failure == too_slow.english) response.failure_shown = too_slow.shown;
  if (response.failure == CANCELLED_REASON) response.failure_shown = _(CANCELLED_REASON);
  return response;
}
