/*
 * Routes a failed assertion to the installed handler, or prints and aborts when there is none.
 */
#include "platform/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace facet {

namespace {
AssertHandler g_handler = nullptr;
}

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = g_handler;
  g_handler = handler;
  return previous;
}

void AssertFailedAbort(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expr, file, line);
  std::abort();
}

void AssertFailed(const char* expr, const char* file, int line) {
  // A handler that returns lets execution carry on past the failed check.
  if (g_handler) {
    g_handler(expr, file, line);
    return;
  }
  AssertFailedAbort(expr, file, line);
}

}  // namespace facet
