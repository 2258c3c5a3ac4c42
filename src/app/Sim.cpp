#include "app/Sim.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "app/Cli.h"
#include "app/JourneyCheck.h"
#include "app/LevelWatch.h"
#include "app/StateHash.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "level/LevelInPlay.h"
#include "platform/Handle.h"
#include "platform/World.h"
#include "platform/services/AdService.h"
#include "platform/services/Services.h"

namespace facet::app {

std::string_view Name(AdMode mode) {
  switch (mode) {
    case AdMode::Finished: return "finished";
    case AdMode::Skipped: return "skipped";
    case AdMode::Failed: return "failed";
    case AdMode::Unavailable: return "unavailable";
  }
  return "finished";
}

std::string_view Name(MultiplierMode mode) { return mode == MultiplierMode::Always ? "always" : "never"; }

std::string_view Name(OfferPolicy policy) {
  switch (policy) {
    case OfferPolicy::Ignore: return "ignore";
    case OfferPolicy::Take: return "take";
    case OfferPolicy::Decline: return "decline";
    case OfferPolicy::Random: return "random";
  }
  return "ignore";
}

std::optional<OfferPolicy> ParseOfferPolicy(std::string_view name) {
  for (OfferPolicy p : {OfferPolicy::Ignore, OfferPolicy::Take, OfferPolicy::Decline, OfferPolicy::Random}) {
    if (Name(p) == name) return p;
  }
  return std::nullopt;
}

std::optional<AdMode> ParseAdMode(std::string_view name) {
  for (AdMode m : {AdMode::Finished, AdMode::Skipped, AdMode::Failed, AdMode::Unavailable}) {
    if (Name(m) == name) return m;
  }
  return std::nullopt;
}

std::optional<MultiplierMode> ParseMultiplierMode(std::string_view name) {
  for (MultiplierMode m : {MultiplierMode::Never, MultiplierMode::Always}) {
    if (Name(m) == name) return m;
  }
  return std::nullopt;
}

std::optional<Skill> ParseSkill(std::string_view name) {
  for (const Skill& s : kSkills) {
    if (s.name == name) return s;
  }
  return std::nullopt;
}

void ApplyAdMode(AdService& ads, AdMode mode) {
  AdSettings& s = ads.settings();
  s.rewardedAvailable = mode != AdMode::Unavailable;
  s.interstitialAvailable = mode != AdMode::Unavailable;
  s.fill = mode == AdMode::Failed ? 0.0f : 1.0f;
  // A skipping player closes it by hand; everyone else waits for the end and it closes itself.
  s.closeWhenDone = mode != AdMode::Skipped;
}

std::string FramesSummary(const World& world, std::uint64_t seed) {
  nlohmann::ordered_json summary;
  summary["scene"] = world.sceneName();
  summary["seed"] = seed;
  summary["frames"] = world.time().frame;
  summary["objects"] = world.objectCount();
  summary["hash"] = StateHash(world);
  return summary.dump();
}

long CurrentRssKib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakRssKib() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_maxrss;  // KiB on Linux
}

namespace {

// The memory figures of a long run, to judge whether it stays flat.
class RunStats {
 public:
  void AfterLevel(long long played) {
    if (played == 10 || played == 100 || played == 500 || played == 1000) rss_[played] = CurrentRssKib();
    last_ = played;
    lastRss_ = CurrentRssKib();
  }
  void Print(std::ostream& err) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    err << "stats: levels " << last_ << ", seconds " << std::fixed << std::setprecision(1) << seconds << "\n";
    for (const auto& [level, kib] : rss_) err << "stats: rss_after_level_" << level << "_kib " << kib << "\n";
    err << "stats: rss_at_end_kib " << lastRss_ << "\n";
    err << "stats: peak_rss_kib " << PeakRssKib() << "\n" << std::flush;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::map<long long, long> rss_;
  long long last_ = 0;
  long lastRss_ = 0;
};

}  // namespace

AutoPlayerOptions AutoPlayerFor(const SimOptions& opts) {
  return {.steer = opts.autoplay,
          .skill = opts.skill,
          .ads = opts.ads,
          .multiplier = opts.multiplier,
          .upgrades = opts.upgrades,
          .offers = opts.offers,
          .failEvery = opts.failEvery};
}

int PlayLevels(World& world, const SimOptions& opts, std::ostream& out, std::ostream& err) {
  AutoPlayer player(AutoPlayerFor(opts));
  return PlayLevels(world, opts, player, out, err);
}

namespace {

// A level the end screen of which never leads on is given up after this many frames.
constexpr long long kEndScreenFrames = 60LL * 60;

// Plays the levels one after another. Each step returns kExitOk to go on, or the run's exit code;
// with the journey check, its first breach ends the run.
class Journey {
 public:
  Journey(World& world, const SimOptions& opts, Finger& player, std::ostream& out, std::ostream& err)
      : world_(world), opts_(opts), player_(player), out_(out), err_(err) {
    if (opts.check) check_.emplace(opts.checkWithout);
  }

  int Play() {
    for (long long played = 0; played < opts_.levels; ++played) {
      if (int code = PlayLevel(); code != kExitOk) return code;
      if (opts_.stats) stats_.AfterLevel(played + 1);
    }
    if (opts_.stats) stats_.Print(err_);
    return kExitOk;
  }

 private:
  // One level: played to its end screen, left by it, and its line written.
  int PlayLevel() {
    LevelWatch watch;
    if (!watch.Begin(world_)) {
      err_ << "facet sim: --levels needs the level scene (" << kLevelScene << ") with its run objects\n";
      return kExitUsage;
    }
    GameManager& gm = *GameManager::instance;
    const Ref<GameManager> flow(&gm);
    player_.NewLevel();
    if (check_) check_->BeginLevel(world_);
    if (int code = PlayToEndScreen(watch, gm); code != kExitOk) return code;
    int credited = flow ? flow->paidOut() : 0;
    if (int code = LeaveEndScreen(watch, flow, credited); code != kExitOk) return code;
    return Finish(watch.result(), credited);
  }

  // Frames until the level's end screen shows. A level over its frame budget is given up as a
  // player would (the flow's FailGame); one that never started is reloaded, having no fail screen.
  int PlayToEndScreen(LevelWatch& watch, GameManager& gm) {
    long long frames = 0;
    bool gaveUp = false;
    for (;;) {
      player_.BeforeFrame(world_);
      world_.Step();
      ++frames;
      if (check_) check_->AfterFrame(world_);
      if (Breached()) return kExitFailed;
      if (!watch.Alive()) {
        err_ << "facet sim: the level scene was reloaded before the level ended\n";
        return kExitFailed;
      }
      if (watch.AfterFrame(world_)) return kExitOk;
      if (frames < opts_.framesPerLevel || gaveUp) continue;
      gaveUp = true;
      if (gm.started) {
        gm.FailGame();
        continue;
      }
      if (Stuck("start screen")) return kExitFailed;
      watch.GiveUp(frames);
      world_.ReloadScene();
      return kExitOk;
    }
  }

  // Leaves the level by its screen: continue after a win, the next level after a failure. The
  // last level too, so that the saved progress goes on from the next one. `credited` follows
  // what the payout paid.
  int LeaveEndScreen(const LevelWatch& watch, const Ref<GameManager>& flow, int& credited) {
    for (long long guard = 0; watch.Alive() && guard < kEndScreenFrames; ++guard) {
      player_.BeforeFrame(world_);
      world_.Step();
      if (const GameManager* g = flow.get()) credited = g->paidOut();
      if (check_ && watch.Alive()) check_->AfterFrame(world_);
      if (Breached()) return kExitFailed;
    }
    if (!watch.Alive()) return kExitOk;
    if (Stuck(watch.result().result == "won" ? "win screen" : "fail screen")) return kExitFailed;
    err_ << "facet sim: the level's end screen did not lead on\n";
    return kExitFailed;
  }

  // The level's line, with what it credited and the balance after it.
  int Finish(LevelResult result, int credited) {
    result.coins = credited;
    result.balance = keys::Coin.Get(*world_.services().prefs);
    out_ << ToJsonLine(result) << "\n" << std::flush;
    if (opts_.onLevel) opts_.onLevel(result);
    if (check_) check_->EndLevel(world_, result);
    return Breached() ? kExitFailed : kExitOk;
  }

  // The check is told the level stays on `screen`; true when that is its first breach.
  bool Stuck(const char* screen) {
    if (!check_) return false;
    check_->Stuck(world_, screen);
    return Breached();
  }

  // The first breach: one line to `err`.
  bool Breached() {
    if (!check_ || !check_->breach()) return false;
    err_ << *check_->breach() << "\n" << std::flush;
    return true;
  }

  World& world_;
  const SimOptions& opts_;
  Finger& player_;
  std::ostream& out_;
  std::ostream& err_;
  RunStats stats_;
  std::optional<JourneyCheck> check_;
};

}  // namespace

int PlayLevels(World& world, const SimOptions& opts, Finger& player, std::ostream& out, std::ostream& err) {
  return Journey(world, opts, player, out, err).Play();
}

}  // namespace facet::app
