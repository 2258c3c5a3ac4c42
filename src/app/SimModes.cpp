#include "app/SimModes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include "app/AutoPlayer.h"
#include "app/BalanceReport.h"
#include "app/Cli.h"
#include "app/Replay.h"
#include "app/RunSetup.h"
#include "app/Scenes.h"
#include "app/Sim.h"
#include "flow/Settings.h"
#include "level/Keys.h"
#include "platform/DataPaths.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/AnalyticsQueue.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/Services.h"
#include "platform/services/SqlitePrefs.h"

namespace facet::app {
namespace {

constexpr std::chrono::milliseconds kSimFlushTimeout{5000};

// Sim's services: the shipped headless ones, seeded; progress in a SQLite file when asked for.
std::unique_ptr<Services> HeadlessServices(const std::string& prefs, std::uint64_t seed) {
  auto services = std::make_unique<Services>(Services::ForHeadless(seed));
  if (!prefs.empty()) services->prefs = SqlitePrefs::Open(prefs);
  return services;
}

// The sim's events, with a collector: queued in the data folder (apart from the window's) and
// sent when the run ends.
AnalyticsQueue* UseCollector(Services& services, const RunOptions& o) {
  if (o.analytics.empty()) return nullptr;
  AnalyticsQueueOptions options{.collector = o.analytics, .background = false};
  options.http.caFile = o.caFile;
  std::unique_ptr<AnalyticsQueue> queue =
      AnalyticsQueue::Open(DataFolder() / "sim-analytics-queue.db", options);
  AnalyticsQueue* view = queue.get();
  if (queue) {
    services.analytics = std::make_unique<AnalyticsService>(std::move(queue), services.analytics->session(),
                                                            [] { return Services::kTestTimeMs; });
    // From the first event on: the settings panel applies it again when it comes.
    services.analytics->SetEnabled(settings::AnalyticsConsent(*services.prefs));
  }
  return view;
}

// A headless run of the loaded scene: its services and remote values, the world, and what a
// recording keeps. Open before the first frame, Close after the last.
class HeadlessSession {
 public:
  explicit HeadlessSession(const SimRequest& request)
      : request_(request), seed_(request.run.seed.value_or(1)) {}

  // kExitOk, or the code the sim ends with.
  int Open(std::ostream& err) {
    const RunOptions& run = request_.run;
    services_ = HeadlessServices(run.prefs, seed_);
    std::string configText;
    if (!UseConfigFile(*services_, run.config, err, &configText)) return kExitFailed;
    // Fetched before the first level, so the run can be repeated: a replay carries what came.
    // A server that is down costs at most the time-out, and the shipped defaults serve.
    if (!run.remote.empty()) services_->remoteConfig->Refresh(run.remote, RemoteHttp(run), &configText);
    collector_ = UseCollector(*services_, run);
    ApplyAdMode(*services_->ads, request_.options.ads);
    world_.emplace(services_.get());
    // The game flow controller writes the start value of "Level" when it exists; until then, here.
    keys::Level.GetOrStart(*services_->prefs);
    recording_ = Replay{.madeBy = "sim",
                        .scene = run.scene,
                        .seed = seed_,
                        .remoteConfig = RemoteDocument(configText),
                        .progress = services_->prefs->values()};
    return LoadScene(*world_, run.scene, "sim", err) ? kExitOk : kExitUsage;
  }

  // Sends the queued events and saves the recording; returns `code` unless saving failed.
  int Close(int code, std::ostream& err) {
    if (collector_ && !collector_->Flush(kSimFlushTimeout)) {
      log::Warn("sim: {} events stay queued for the next run", collector_->Queued());
    }
    if (recording()) {
      recording_.sim = request_.options;
      if (!SaveRecording(recording_, recorder_, *world_, request_.record, "sim", err)) return kExitFailed;
    }
    return code;
  }

  World& world() { return *world_; }
  std::uint64_t seed() const { return seed_; }
  bool recording() const { return !request_.record.empty(); }
  ReplayRecorder& recorder() { return recorder_; }

 private:
  const SimRequest& request_;
  std::uint64_t seed_;
  std::unique_ptr<Services> services_;
  AnalyticsQueue* collector_ = nullptr;
  std::optional<World> world_;
  Replay recording_;
  ReplayRecorder recorder_;
};

}  // namespace

int SimReport(const SimRequest& request, std::ostream& out, std::ostream& err) {
  const RunOptions& run = request.run;
  const SimOptions& options = request.options;
  ReportOptions ro{.seed = run.seed.value_or(1),
                   .ads = options.ads,
                   .multiplier = options.multiplier,
                   .upgrades = options.upgrades};
  if (request.frames >= 0) ro.framesPerLevel = request.frames;
  if (!run.config.empty()) {
    std::optional<std::string> config = ReadWholeFile(run.config);
    if (!config) {
      err << "facet sim: cannot read " << run.config << "\n";
      return kExitFailed;
    }
    ro.config = std::move(*config);
  }
  if (!run.remote.empty()) {
    // The candidate document as the game would take it, or no report at all.
    RemoteConfig candidate;
    if (!candidate.Refresh(run.remote, RemoteHttp(run), &ro.config)) {
      err << "facet sim: --report: no usable document from " << run.remote << " (see the log above)\n";
      return kExitFailed;
    }
  }
  return BalanceReport(ro, out, err);
}

int SimLevels(const SimRequest& request, std::ostream& out, std::ostream& err) {
  HeadlessSession session(request);
  if (int code = session.Open(err); code != kExitOk) return code;
  const SimOptions& options = request.options;
  AutoPlayerOptions playerOptions = AutoPlayerFor(options);
  playerOptions.seed = session.seed();
  AutoPlayer player(playerOptions);
  if (session.recording()) player.SetListener(session.recorder().Listener());
  const int code = PlayLevels(session.world(), options, player, out, err);
  return session.Close(code, err);
}

int SimFrames(const SimRequest& request, std::ostream& out, std::ostream& err) {
  HeadlessSession session(request);
  if (int code = session.Open(err); code != kExitOk) return code;
  World& world = session.world();
  world.StepFrames(static_cast<int>(request.frames < 0 ? 600 : request.frames));
  out << FramesSummary(world, session.seed()) << "\n" << std::flush;
  return session.Close(kExitOk, err);
}

}  // namespace facet::app
