// The services of the web build: progress in localStorage (WebPrefs), the remote configuration's
// shipped defaults only, analytics lines on the browser console, vibration for the haptic tap
// where the browser has it, and the built-in store review.
#pragma once

#include <cstdint>

#include "platform/services/Services.h"

namespace facet::web {

// `seed` 0 takes one from the clock.
Services WebServices(std::uint64_t seed = 0);

// Sends log lines to the browser console at their level (info, warn, error), so a developer
// sees them in the page's tools and a test can tell errors apart.
void LogToConsole();

}  // namespace facet::web
