// Developer log lines. They go to standard error; tests may capture them. Nothing in the game
// depends on them and the player never sees them.
//
// Every line has a level, and only lines at the shown level or above are written: warnings and
// errors by default, the game's diagnostic Info lines too when asked for (`--verbose`,
// FACET_VERBOSE=1, `?verbose` in the page's address). A hidden Info line is not even formatted.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace facet {

enum class LogLevel { Info, Warning, Error };

namespace log {

using Sink = std::function<void(LogLevel, std::string_view)>;

// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
Sink SetSink(Sink sink);
// The lowest level written (Warning unless set). Returns the previous one.
LogLevel SetLevel(LogLevel level);
LogLevel Level();
inline bool Shows(LogLevel level) { return level >= Level(); }
// Writes the line when its level is shown.
void Write(LogLevel level, std::string_view line);

template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
  if (!Shows(LogLevel::Info)) return;
  Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warn(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace log
}  // namespace facet
