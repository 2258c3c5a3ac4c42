// Log lines kept for a test instead of printed: LogCapture for any test, LogFixture for a scene
// test that reads the game's lines as text.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "support/SceneFixture.h"

namespace facet::test {

// Collects log lines while alive, instead of printing them: the lines shown at the level in force,
// or from `from` up when given.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  explicit LogCapture(std::optional<LogLevel> from = std::nullopt)
      : previousLevel_(from ? log::SetLevel(*from) : log::Level()) {
    previous_ = log::SetSink([this](LogLevel level, std::string_view text) {
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() {
    log::SetSink(std::move(previous_));
    log::SetLevel(previousLevel_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  int Count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
  }
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  LogLevel previousLevel_;
  log::Sink previous_;
};

// A scene fixture that keeps the log's lines once asked to, the diagnostic ones too.
class LogFixture : public SceneFixture {
 protected:
  std::vector<std::string> logLines;

  void TearDown() override {
    log::SetSink({});
    log::SetLevel(LogLevel::Warning);
  }

  void CaptureLog() {  // the diagnostic lines too: tests read them
    log::SetLevel(LogLevel::Info);
    log::SetSink([this](LogLevel, std::string_view line) { logLines.emplace_back(line); });
  }
  int LogCount(std::string_view line) const {
    return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
  }
};

}  // namespace facet::test
