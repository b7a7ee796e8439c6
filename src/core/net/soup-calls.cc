#include "core/net/soup-calls.h"

#include "core/base/library-on-demand.h"

namespace {

// The library's name as the build's own libsoup 2.4 package installs it.
const char *const SOUP_LIBRARY = "libsoup-2.4.so.1";

const SoupCalls *open_soup() {
  static SoupCalls calls;
#define MAROLA_SOUP_CALL_ENTRY(name) {#name, reinterpret_cast<void **>(&calls.name)},
  const bool opened = open_library_calls(SOUP_LIBRARY, {MAROLA_SOUP_CALLS(MAROLA_SOUP_CALL_ENTRY)});
#undef MAROLA_SOUP_CALL_ENTRY
  return opened ? &calls : nullptr;
}

}  // namespace

const SoupCalls *soup_calls() {
  static const SoupCalls *const calls = open_soup();
  return calls;
}
