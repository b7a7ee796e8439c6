/*
 * Declares a table of pointers to the libsoup functions the HTTP client needs, so that callers
 * reach the library through soup_calls() and not by a direct call. One name list drives the table:
 * expanding it gives SoupCalls one field for each function. A caller takes the table, checks it
 * for null, and only then calls through a field, as in calls->soup_uri_new(text). Every pointer
 * has the type libsoup's own header gives the function, so wrong arguments still fail to compile.
 */
#pragma once

#include <libsoup/soup.h>

// The libsoup calls the HTTP client makes. The library, with what it brings
// (Kerberos, SQLite, the public-suffix list), is opened on the first request:
// most runs of the program never reach the network.
#define MAROLA_SOUP_CALLS(X)                                                                  \
  X(soup_buffer_free)                                                                         \
  X(soup_buffer_new)                                                                          \
  X(soup_content_decoder_get_type)                                                            \
  X(soup_form_request_new_from_multipart)                                                     \
  X(soup_logger_new)                                                                          \
  X(soup_logger_set_printer)                                                                  \
  X(soup_message_get_uri)                                                                     \
  X(soup_message_headers_get_content_length)                                                  \
  X(soup_message_headers_get_encoding)                                                        \
  X(soup_message_headers_get_one)                                                             \
  X(soup_message_headers_iter_init)                                                           \
  X(soup_message_headers_iter_next)                                                           \
  X(soup_message_new)                                                                         \
  X(soup_message_set_flags)                                                                   \
  X(soup_multipart_append_form_file)                                                          \
  X(soup_multipart_free)                                                                      \
  X(soup_multipart_new)                                                                       \
  X(soup_session_abort)                                                                       \
  X(soup_session_add_feature)                                                                 \
  X(soup_session_new_with_options)                                                            \
  X(soup_session_remove_feature_by_type)                                                      \
  X(soup_session_send)                                                                        \
  X(soup_uri_free)                                                                            \
  X(soup_uri_new)                                                                             \
  X(soup_uri_new_with_base)                                                                   \
  X(soup_uri_to_string)

// A field starts as null and can be called only once the opened library's address has been stored
// in it.
struct SoupCalls {
// The leading :: names the global libsoup function and not the field being declared, which has the
// same name. decltype only asks for the type and does not evaluate the name, so this needs no
// symbol at link time. For soup_uri_free it gives a void (*)(SoupURI *) field set to nullptr.
#define MAROLA_SOUP_CALL_FIELD(name) decltype(&::name) name = nullptr;
  // A new libsoup call needs just its name in the list above; a name the header does not declare
  // stops the build here.
  MAROLA_SOUP_CALLS(MAROLA_SOUP_CALL_FIELD)
#undef MAROLA_SOUP_CALL_FIELD
};

// The calls, the library opened on first use; null when it cannot be opened.
const SoupCalls *soup_calls();
