// One of each service, bundled so a game world can carry them.
//
// ForTests() is all in memory with a seeded random source and silent sound, and keeps typed
// views of its test doubles for checks. ForDesktop() keeps progress in SQLite, the remote-config
// cache and the analytics log in the data folder, and plays sound on the default device. Fields are public: a
// headless run swaps single services (say, SQLite progress in a given file) after building a bundle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/DataPaths.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/AnalyticsQueue.h"
#include "platform/services/Audio.h"
#include "platform/services/Haptics.h"
#include "platform/services/PrefsStore.h"
#include "platform/services/Random.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/SqlitePrefs.h"
#include "platform/services/StoreReview.h"

namespace facet {

struct DesktopServiceOptions {
  std::filesystem::path dataFolder;  // empty: DataFolder()
  std::string remoteConfigAddress;   // https://... (http:// on loopback); empty: the cached copy only
  std::string analyticsAddress;      // the collector; empty: events go to analytics.jsonl only
  std::string caFile;                // trusted besides the system's authorities' list: empty, none
  std::uint64_t seed = 0;            // 0: from the clock
  bool sound = true;                 // false: silent, the sound device left alone
};

struct Services {
  std::unique_ptr<PrefsStore> prefs;
  std::unique_ptr<RemoteConfig> remoteConfig;
  std::unique_ptr<AnalyticsService> analytics;
  std::unique_ptr<HapticService> haptics;
  std::unique_ptr<StoreReviewService> storeReview;
  std::unique_ptr<Random> random;
  std::unique_ptr<AdService> ads;
  std::unique_ptr<AudioService> audio;

  // Views of the test doubles above; set by ForTests() only.
  AnalyticsRecorder* analyticsEvents = nullptr;
  CountingHaptics* hapticTaps = nullptr;
  BuiltInStoreReview* storeReviewCalls = nullptr;

  // Delivers the asynchronous completions that are due; the world calls it once per frame.
  // `dt` is the frame's unscaled length: advertisements count real time, not game time.
  void Pump(float dt) {
    if (storeReview) storeReview->Pump();
    if (ads) ads->Pump(dt);
    if (audio) audio->Pump(dt);
    if (remoteConfig) remoteConfig->Pump();
    if (analytics && analytics->sink()) analytics->sink()->Pump(dt);
  }

  // Where the wall clock is not wanted: tests get this fixed time.
  static constexpr std::int64_t kTestTimeMs = 1'700'000'000'000;

  static Services ForTests(std::uint64_t seed = 1) {
    Services services;
    services.prefs = std::make_unique<MemoryPrefs>();
    services.remoteConfig = std::make_unique<RemoteConfig>();
    services.random = std::make_unique<Random>(seed);
    auto recorder = std::make_unique<AnalyticsRecorder>();
    services.analyticsEvents = recorder.get();
    services.analytics = std::make_unique<AnalyticsService>(
        std::move(recorder), AnalyticsService::NewSessionId(*services.random), [] { return kTestTimeMs; });
    auto haptics = std::make_unique<CountingHaptics>();
    services.hapticTaps = haptics.get();
    services.haptics = std::move(haptics);
    auto review = std::make_unique<BuiltInStoreReview>();
    services.storeReviewCalls = review.get();
    services.storeReview = std::move(review);
    services.ads = std::make_unique<AdService>(AdSettings{}, seed);
    services.audio = std::make_unique<NullAudio>();
    return services;
  }

  // The shipped services of a headless run (the sim, a replay, the balance report): progress in
  // memory, the remote values only as given, no analytics log, no taps, no sound; advertisements
  // and the rating prompt as the game has them. Seeded like ForTests, with the same draws.
  static Services ForHeadless(std::uint64_t seed) {
    Services services;
    services.prefs = std::make_unique<MemoryPrefs>();
    services.remoteConfig = std::make_unique<RemoteConfig>();
    services.random = std::make_unique<Random>(seed);
    services.analytics = std::make_unique<AnalyticsService>(std::make_unique<NoAnalyticsSink>(),
                                                            AnalyticsService::NewSessionId(*services.random));
    services.haptics = std::make_unique<NoHaptics>();
    services.storeReview = std::make_unique<BuiltInStoreReview>();
    services.ads = std::make_unique<AdService>(AdSettings{}, seed);
    services.audio = std::make_unique<NullAudio>();
    return services;
  }

  // Reads the remote-config cache and, with an address, starts fetching a fresh document in the
  // background: the first level built after it arrives takes it.
  static Services ForDesktop(const DesktopServiceOptions& options = {}) {
    const std::filesystem::path folder = options.dataFolder.empty() ? DataFolder() : options.dataFolder;
    Services services;
    services.prefs = SqlitePrefs::Open(folder / "progress.db");
    services.remoteConfig = std::make_unique<RemoteConfig>(folder / "remote-config.json");
    services.remoteConfig->LoadCache();
    if (!options.remoteConfigAddress.empty()) {
      services.remoteConfig->StartRefresh(
          options.remoteConfigAddress, {.timeout = RemoteConfig::kRefreshTimeout, .caFile = options.caFile});
    }
    std::uint64_t seed = options.seed;
    if (seed == 0) seed = static_cast<std::uint64_t>(AnalyticsService::WallClockMs());
    services.random = std::make_unique<Random>(seed);
    // With a collector, events wait in a queue on disk until it takes them.
    std::unique_ptr<AnalyticsSink> sink;
    if (!options.analyticsAddress.empty()) {
      AnalyticsQueueOptions queue{.collector = options.analyticsAddress};
      queue.http.caFile = options.caFile;
      sink = AnalyticsQueue::Open(folder / "analytics-queue.db", std::move(queue));
    }
    if (!sink) sink = std::make_unique<JsonLinesSink>(folder / "analytics.jsonl");
    services.analytics =
        std::make_unique<AnalyticsService>(std::move(sink), AnalyticsService::NewSessionId(*services.random));
    services.haptics = std::make_unique<NoHaptics>();
    services.storeReview = std::make_unique<BuiltInStoreReview>();
    services.ads = std::make_unique<AdService>(AdSettings{}, seed);
    if (options.sound) services.audio = OpenAlAudio::Open();
    if (!services.audio) services.audio = std::make_unique<NullAudio>();
    return services;
  }
};

}  // namespace facet
