#include "platform/web/WebServices.h"

#include <emscripten/console.h>
#include <emscripten/emscripten.h>

#include <chrono>
#include <string>

#include "platform/Log.h"
#include "platform/web/PageAddress.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebLive.h"
#include "platform/web/WebPrefs.h"

// clang-format off
EM_JS(void, facet_vibrate, (int milliseconds), {
  // Browsers refuse (and complain) before the player has touched the page.
  if (!navigator.vibrate) return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  try {
    navigator.vibrate(milliseconds);
  } catch (e) {
  }
});
// clang-format on

// clang-format off
EM_JS(void, facet_console_analytics, (const char* line), { console.info("analytics " + UTF8ToString(line)); });
// clang-format on

namespace facet::web {
namespace {

// A phone's light tap: a short buzz; browsers without vibration (desktop, iOS) do nothing.
// Prints press dozens of times a second, several in one frame's steps: the steps only note that
// a tap is wanted, and the frame asks the browser once after them (each ask is a trip out of the
// page), and not while the last buzz still runs. A tap on the heels of the last buzz is a run of
// them: its buzz is a longer one that covers the next frames' taps too, so a run asks a few times
// a second, not every frame. The player feels one continuous buzz either way.
class VibrationHaptics final : public HapticService {
 public:
  void Flush() override {
    if (!wanted_) return;
    wanted_ = false;
    if (!enabled()) return;  // switched off since the tap
    const double now = emscripten_get_now();
    if (now < buzzingUntil_) return;
    const int ms = now - buzzingUntil_ < kBuzzMs ? kRunBuzzMs : kBuzzMs;
    buzzingUntil_ = now + ms;
    facet_vibrate(ms);
  }

 protected:
  void Tap() override { wanted_ = true; }

 private:
  static constexpr int kBuzzMs = 12, kRunBuzzMs = 60;
  bool wanted_ = false;      // a tap came since the last Flush
  double buzzingUntil_ = 0;  // emscripten_get_now() when the last buzz ends
};

// One line per event on the console, when no collector is given.
class ConsoleAnalyticsSink final : public AnalyticsSink {
 public:
  void Record(const AnalyticsEvent& event) override { facet_console_analytics(ToJsonLine(event).c_str()); }
};

// Sound through the page's WebAudio: nothing plays until the browser lets the page sound.
std::unique_ptr<AudioService> OpenSound() {
  std::unique_ptr<AudioService> audio = WebAudio::Open();
  if (!audio) return std::make_unique<NullAudio>();
  return audio;
}

}  // namespace

void TakePageAddresses(WebServiceOptions& options) {
  auto take = [](const char* name, std::string& into) {
    std::string address = PageParameter(name);
    if (address.empty()) return;
    if (!IsLoopbackAddress(address)) {
      log::Error("web: ?{}={} is not an address on this machine; the page's address may name only those",
                 name, address);
      return;
    }
    into = std::move(address);
  };
  take("remote", options.remoteAddress);
  take("analytics", options.analyticsAddress);
}

Services WebServices(const WebServiceOptions& options) {
  Services services;
  services.prefs = WebPrefs::Open();
  services.remoteConfig = std::make_unique<RemoteConfig>(std::make_unique<StorageDocumentCache>());
  services.remoteConfig->LoadCache();
  if (!options.remoteAddress.empty()) {
    // The page's fetch runs beside the frames, so a phone's slower network gets longer than the
    // desktop's; what it brings counts from the next level built.
    services.remoteConfig->StartRefresh(options.remoteAddress, {.timeout = std::chrono::milliseconds(5000)});
  }
  std::uint64_t seed = options.seed;
  if (seed == 0) seed = static_cast<std::uint64_t>(AnalyticsService::WallClockMs());
  services.random = std::make_unique<Random>(seed);
  std::unique_ptr<AnalyticsSink> sink;
  WebAnalyticsQueue* queue = nullptr;
  if (!options.analyticsAddress.empty()) {
    auto owned = std::make_unique<WebAnalyticsQueue>(AnalyticsQueueOptions{
        .collector = options.analyticsAddress, .maxEvents = WebAnalyticsQueue::kMaxEvents});
    queue = owned.get();
    sink = std::move(owned);
  } else {
    sink = std::make_unique<ConsoleAnalyticsSink>();
  }
  services.analytics =
      std::make_unique<AnalyticsService>(std::move(sink), AnalyticsService::NewSessionId(*services.random));
  WatchLive(services.remoteConfig.get(), queue);
  services.haptics = std::make_unique<VibrationHaptics>();
  services.storeReview = std::make_unique<BuiltInStoreReview>();
  services.ads = std::make_unique<AdService>(AdSettings{}, seed);
  services.audio = OpenSound();
  return services;
}

void LogToConsole() {
  log::SetSink([](LogLevel level, std::string_view line) {
    std::string text(line);
    switch (level) {
      case LogLevel::Info: emscripten_console_log(text.c_str()); break;
      case LogLevel::Warning: emscripten_console_warn(text.c_str()); break;
      case LogLevel::Error: emscripten_console_error(text.c_str()); break;
    }
  });
}

}  // namespace facet::web
