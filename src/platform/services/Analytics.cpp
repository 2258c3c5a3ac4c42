/*
 * Turns reported events into lines of JSON and appends them to a log file. AnalyticsService::Event
 * adds the time, session and running number and hands the event to its sink; JsonLinesSink, one
 * such sink, opens its file on the first event and writes what ToJsonLine returns.
 */
#include "platform/services/Analytics.h"

#include <fmt/format.h>

#include <chrono>
#include <system_error>

#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/services/Random.h"

namespace facet {

std::string ToJsonLine(const AnalyticsEvent& event) {
  Json params = Json::object();
  for (const Params::Entry& entry : event.params.entries()) {
    // The visit keeps the stored type, so an int stays a number and text becomes a string. A name
    // added twice keeps its last value.
    std::visit([&](const auto& value) { params[entry.name] = value; }, entry.value);
  }
  Json line = Json::object();
  line["time"] = event.timeMs;
  line["session"] = event.session;
  if (event.seq > 0) line["seq"] = event.seq;
  line["level"] = event.level;
  line["name"] = event.name;
  line["params"] = std::move(params);
  return DumpJson(line);
}

JsonLinesSink::~JsonLinesSink() {
  if (out_) std::fclose(out_);
}

void JsonLinesSink::Record(const AnalyticsEvent& event) {
  if (failed_) return;
  if (!out_) {
    std::error_code ignored;  // fopen below says what went wrong
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ignored);
    out_ = std::fopen(file_.c_str(), "a");
  }
  std::string line = ToJsonLine(event) + "\n";
  if (!out_ || std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0) {
    log::Warn("analytics: cannot write {}; events of this run are dropped", file_.string());
    failed_ = true;
  }
}

AnalyticsService::AnalyticsService(std::unique_ptr<AnalyticsSink> sink, std::string session, Clock clock)
    : sink_(std::move(sink)), session_(std::move(session)), clock_(std::move(clock)) {}

void AnalyticsService::Event(std::string_view name, int level, Params params) {
  if (!enabled_ || !sink_) return;
  // Numbered only after the switch is checked, so events dropped by it leave no gap in seq.
  sink_->Record({clock_(), session_, level, std::string(name), std::move(params), ++sent_});
}

std::int64_t AnalyticsService::WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string AnalyticsService::NewSessionId(Random& random) {
  // Separate statements fix the order of the two draws; as call arguments it would be unspecified.
  // Padding keeps 16 digits: 10 becomes 0000000a.
  std::uint32_t high = random.NextUInt32();
  std::uint32_t low = random.NextUInt32();
  return fmt::format("{:08x}{:08x}", high, low);
}

}  // namespace facet
