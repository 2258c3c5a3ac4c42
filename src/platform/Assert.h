// Programmer mistakes: FACET_ASSERT(cond && "why"). The handler can be replaced so tests can trap
// an assert instead of aborting. Content and data faults never assert: they log and fall back.
#pragma once

namespace facet {

using AssertHandler = void (*)(const char* expr, const char* file, int line);

// Returns the previous handler. The default prints and aborts.
AssertHandler SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailedAbort(const char* expr, const char* file, int line);
void AssertFailed(const char* expr, const char* file, int line);

}  // namespace facet

#ifndef NDEBUG
#define FACET_ASSERT(cond) ((cond) ? void(0) : ::facet::AssertFailed(#cond, __FILE__, __LINE__))
#else
#define FACET_ASSERT(cond) ((void)0)
#endif
