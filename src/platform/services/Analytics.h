// Analytics: the game reports level starts, completions and named events with parameters.
//
// Every event carries the time (ms since the epoch, from an injectable clock), the session (a
// random id per start of the game), the level number given by the caller, its name and its
// parameters in the order they were added. Sinks decide where events go: a JSON-lines file in
// the data folder on desktop (or a queue delivered to a collector, AnalyticsQueue), a recorder in memory for
// tests. Sending never fails and never waits on the network; with the consent switch off, events are dropped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace facet {

class Random;

// An event's parameters: name -> int, float or text, in order. Params().Add("NewHand", 4)
class Params {
 public:
  using Value = std::variant<int, float, std::string>;
  struct Entry {
    std::string name;
    Value value;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  Params& Add(std::string name, int value) { return Push(std::move(name), value); }
  Params& Add(std::string name, float value) { return Push(std::move(name), value); }
  Params& Add(std::string name, std::string value) { return Push(std::move(name), std::move(value)); }

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  friend bool operator==(const Params&, const Params&) = default;

 private:
  Params& Push(std::string name, Value value) {
    entries_.push_back({std::move(name), std::move(value)});
    return *this;
  }
  std::vector<Entry> entries_;
};

struct AnalyticsEvent {
  std::int64_t timeMs = 0;
  std::string session;
  int level = 0;
  std::string name;
  Params params;
  // The event's number in its session, from 1 (0: not numbered): a collector that was sent an
  // event twice keeps one of each (session, seq).
  std::int64_t seq = 0;
};

// One compact JSON object: {"time":..,"session":..,"seq":..,"level":..,"name":..,"params":{..}}
// ("seq" only when numbered).
std::string ToJsonLine(const AnalyticsEvent& event);

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void Record(const AnalyticsEvent& event) = 0;
  // Forgets every event kept and not yet delivered (the player withdrew consent).
  virtual void Drop() {}
  // Once per frame (Services::Pump), for a sink that delivers between frames; `dt` in seconds.
  virtual void Pump(float /*dt*/) {}
};

// Keeps every event in order, for tests.
class AnalyticsRecorder final : public AnalyticsSink {
 public:
  void Record(const AnalyticsEvent& event) override { events_.push_back(event); }
  const std::vector<AnalyticsEvent>& events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  std::vector<AnalyticsEvent> events_;
};

// Keeps nothing: a headless run has no analytics log.
class NoAnalyticsSink final : public AnalyticsSink {
 public:
  void Record(const AnalyticsEvent&) override {}
};

// Appends one line per event to a file, flushed at once so a crash keeps what was sent. A file
// that cannot be written is reported once; later events are then dropped.
class JsonLinesSink final : public AnalyticsSink {
 public:
  explicit JsonLinesSink(std::filesystem::path file) : file_(std::move(file)) {}
  ~JsonLinesSink() override;
  JsonLinesSink(const JsonLinesSink&) = delete;
  JsonLinesSink& operator=(const JsonLinesSink&) = delete;

  void Record(const AnalyticsEvent& event) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::FILE* out_ = nullptr;  // opened on the first event
  bool failed_ = false;
};

class AnalyticsService {
 public:
  using Clock = std::function<std::int64_t()>;

  // The consent switch starts on: the game has no consent screen yet, only this switch for it.
  AnalyticsService(std::unique_ptr<AnalyticsSink> sink, std::string session, Clock clock = WallClockMs);

  void LevelStarted(int level) { Event("LevelStarted", level); }
  void LevelCompleted(int level) { Event("LevelCompleted", level); }
  void Event(std::string_view name, int level, Params params = {});

  // Off drops what the sink still keeps: nothing recorded before is sent after.
  void SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && sink_) sink_->Drop();
  }
  AnalyticsSink* sink() const { return sink_.get(); }
  bool enabled() const { return enabled_; }
  const std::string& session() const { return session_; }

  static std::int64_t WallClockMs();
  // 16 hex digits.
  static std::string NewSessionId(Random& random);

 private:
  std::unique_ptr<AnalyticsSink> sink_;
  std::string session_;
  Clock clock_;
  bool enabled_ = true;
  std::int64_t sent_ = 0;
};

}  // namespace facet
