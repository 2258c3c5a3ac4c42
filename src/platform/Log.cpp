/*
 * Drops lines below the shown level and hands the rest to the installed sink or, without one, to
 * standard error. Sink and level are function-local statics, so they are ready even for a line
 * logged during static initialisation.
 */
#include "platform/Log.h"

#include <cstdio>
#include <utility>

namespace facet::log {

namespace {
Sink& CurrentSink() {
  static Sink sink;
  return sink;
}
LogLevel& ShownLevel() {
  static LogLevel level = LogLevel::Warning;
  return level;
}
}  // namespace

Sink SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

LogLevel SetLevel(LogLevel level) { return std::exchange(ShownLevel(), level); }

LogLevel Level() { return ShownLevel(); }

void Write(LogLevel level, std::string_view line) {
  if (!Shows(level)) return;
  if (const Sink& sink = CurrentSink()) {
    sink(level, line);
    return;
  }
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  // A string_view need not end in a null byte, so its length is passed.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace facet::log
