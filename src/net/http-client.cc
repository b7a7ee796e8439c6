/*
 * Sends blocking HTTP requests over one libsoup session and hands back plain copies of the
 * answers. Both request methods check the address first, build a message and pass it to send,
 * which marks the client busy and lets run_message do the exchange. A bad address never reaches
 * the session: the caller gets a malformed status, and the busy hook stays silent.
 */
#include "net/http-client.h"

#include <libsoup/soup.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "app/version.h"

// Scans in arrival order, so when a header is repeated the first value wins.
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
    // The whole text must be a number from 1 to 3600: "45" gives 45, while "45s", "0" and "3601"
    // fall back to 30. An overflowing number is clamped by strtol and so fails the range check
    // too.
    if (*end == '\0' && value >= 1 && value <= 3600) return static_cast<unsigned>(value);
  }
  return HTTP_TIMEOUT_SECONDS;
}

namespace {

void print_exchange_line(SoupLogger *, SoupLoggerLogLevel, char direction, const char *data,
                         gpointer) {
  std::printf("%c %s\n", direction, data);
  // Flushed per line so the log appears at once even when stdout is a pipe or file.
  std::fflush(stdout);
}

bool valid_http_address(const std::string &url) {
  SoupURI *uri = soup_uri_new(url.c_str());
  bool ok = uri && SOUP_URI_VALID_FOR_HTTP(uri);
  if (uri) soup_uri_free(uri);
  return ok;
}

// Runs the message and copies out everything the callers read.
HttpResponse run_message(SoupSession *session, SoupMessage *message) {
  HttpResponse response;
  response.status = static_cast<int>(soup_session_send_message(session, message));
  // Statuses below 100 are libsoup's own transport errors, which carry no answer to copy.
  if (response.status >= 100) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, message->response_headers);
    const char *name, *value;
    while (soup_message_headers_iter_next(&iter, &name, &value))
      response.headers.emplace_back(name, value);
    SoupBuffer *body = soup_message_body_flatten(message->response_body);
    // The explicit length keeps zero bytes in binary bodies.
    response.body.assign(body->data, body->length);
    soup_buffer_free(body);
  }
  g_object_unref(message);
  return response;
}

HttpResponse malformed() {
  HttpResponse response;
  response.status = SOUP_STATUS_MALFORMED;
  return response;
}

}  // namespace

HttpClient::HttpClient(bool log_exchange, unsigned timeout_seconds) {
  std::string agent = std::string("MAROLA-Survey/") + PROGRAM_VERSION;
  session_ = soup_session_new_with_options(SOUP_SESSION_TIMEOUT, timeout_seconds,
                                           SOUP_SESSION_IDLE_TIMEOUT, timeout_seconds,
                                           SOUP_SESSION_USER_AGENT, agent.c_str(), nullptr);
  if (log_exchange) {
    SoupLogger *logger = soup_logger_new(SOUP_LOGGER_LOG_BODY, -1);
    soup_logger_set_printer(logger, print_exchange_line, nullptr, nullptr);
    soup_session_add_feature(session_, SOUP_SESSION_FEATURE(logger));
    // The session holds its own reference to the logger, so this one can go.
    g_object_unref(logger);
  }
}

HttpClient::~HttpClient() {
  // Cancels what is still pending and closes connections before the reference is dropped.
  soup_session_abort(session_);
  g_object_unref(session_);
}

HttpResponse HttpClient::get(const std::string &url) {
  if (!valid_http_address(url)) return malformed();
  return send(soup_message_new(SOUP_METHOD_GET, url.c_str()));
}

HttpResponse HttpClient::post_file(const std::string &url, const std::string &field,
                                   const std::string &file_name, const std::string &content_type,
                                   const std::string &contents) {
  if (!valid_http_address(url)) return malformed();
  SoupMultipart *multipart = soup_multipart_new(SOUP_FORM_MIME_TYPE_MULTIPART);
  // The buffer copies the contents; the multipart and then the message keep what they need, so
  // each helper is freed as soon as it has been passed on.
  SoupBuffer *buffer = soup_buffer_new(SOUP_MEMORY_COPY, contents.data(), contents.size());
  soup_multipart_append_form_file(multipart, field.c_str(), file_name.c_str(), content_type.c_str(),
                                  buffer);
  soup_buffer_free(buffer);
  SoupMessage *message = soup_form_request_new_from_multipart(url.c_str(), multipart);
  soup_multipart_free(multipart);
  return send(message);
}

HttpResponse HttpClient::send(void *message) {
  // Its destructor reports the end of the busy state only after the response has been copied out.
  BusyScope busy(*this);
  return run_message(session_, static_cast<SoupMessage *>(message));
}
