// The services of the web build: progress in localStorage (WebPrefs), the remote document's
// last good copy in localStorage and a fresh one fetched by the page (WebLive.h), analytics
// queued in localStorage for the collector (or, without one, lines on the browser console),
// vibration for the haptic tap where the browser has it, the built-in store review, and sound
// through the page's WebAudio (WebAudio.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/services/Services.h"

namespace facet::web {

struct WebServiceOptions {
  std::string remoteAddress;     // the remote document; empty: the cached copy only
  std::string analyticsAddress;  // the collector; empty: events go to the console only
  std::uint64_t seed = 0;        // 0: from the clock
};

// ?remote=URL and ?analytics=URL in the page's address, for tests and local tools, replace the
// shipped addresses in `options` -- only with an address on this machine: a link anyone can
// make must not point a player's game, its cache and its events at a server of theirs. Any
// other is refused with an error in the log.
void TakePageAddresses(WebServiceOptions& options);

Services WebServices(const WebServiceOptions& options = {});

// Sends log lines to the browser console at their level (info, warn, error), so a developer
// sees them in the page's tools and a test can tell errors apart.
void LogToConsole();

}  // namespace facet::web
