#include "app/Sim.h"

#include "app/AutoPlayer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/JourneyCheck.h"
#include "app/StateHash.h"
#include "combat/GateValue.h"
#include "combat/SingleDoorScript.h"
#include "content/ArenaTemplate.h"
#include "content/MainScene.h"
#include "content/OfferScreens.h"
#include "content/Resources.h"
#include "content/Screens.h"
#include "course/LevelInitilazier.h"
#include "finish/FinishSingleLiner.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PlayerMiniGameScript.h"
#include "platform/Collider.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"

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

int PlayLevels(World& world, const SimOptions& opts, std::ostream& out, std::ostream& err) {
  AutoPlayer player(AutoPlayerOptions{.steer = opts.autoplay,
                                      .skill = opts.skill,
                                      .ads = opts.ads,
                                      .multiplier = opts.multiplier,
                                      .upgrades = opts.upgrades,
                                      .offers = opts.offers,
                                      .failEvery = opts.failEvery});
  return PlayLevels(world, opts, player, out, err);
}

int PlayLevels(World& world, const SimOptions& opts, Finger& player, std::ostream& out, std::ostream& err) {
  RunStats stats;
  std::optional<JourneyCheck> check;
  if (opts.check) check.emplace(opts.checkWithout);
  // The first breach ends the run: one line, exit 1.
  auto breached = [&] {
    if (!check || !check->breach()) return false;
    err << *check->breach() << "\n" << std::flush;
    return true;
  };
  for (long long played = 0; played < opts.levels; ++played) {
    LevelWatch watch;
    if (!watch.Begin(world)) {
      err << "facet sim: --levels needs the level scene (" << kLevelScene << ") with its run objects\n";
      return kExitUsage;
    }
    GameManager* gm = GameManager::instance;
    const Ref<GameManager> flow(gm);
    player.NewLevel();
    if (check) check->BeginLevel(world);

    long long frames = 0;
    bool gaveUp = false;
    for (;;) {
      player.BeforeFrame(world);
      world.Step();
      ++frames;
      if (check) check->AfterFrame(world);
      if (breached()) return kExitFailed;
      if (!watch.Alive()) {
        err << "facet sim: the level scene was reloaded before the level ended\n";
        return kExitFailed;
      }
      if (watch.AfterFrame(world)) break;
      if (frames >= opts.framesPerLevel && !gaveUp) {
        gaveUp = true;
        if (gm->started) {
          gm->FailGame();  // the level took too long: give up, as a player would
        } else {
          if (check) {
            check->Stuck(world, "start screen");
            if (breached()) return kExitFailed;
          }
          watch.GiveUp(frames);
          world.ReloadScene();  // it never started: there is no fail screen to leave by
          break;
        }
      }
    }

    // Leave the level by its screen: continue after a win, the next level after a failure. The last level
    // too, so that the saved progress goes on from the next one.
    int credited = flow ? flow->paidOut() : 0;
    for (long long guard = 0; watch.Alive() && guard < 60LL * 60; ++guard) {
      player.BeforeFrame(world);
      world.Step();
      if (const GameManager* g = flow.get()) credited = g->paidOut();
      if (check && watch.Alive()) check->AfterFrame(world);
      if (breached()) return kExitFailed;
    }
    if (watch.Alive()) {
      if (check) {
        check->Stuck(world, watch.result().result == "won" ? "win screen" : "fail screen");
        if (breached()) return kExitFailed;
      }
      err << "facet sim: the level's end screen did not lead on\n";
      return kExitFailed;
    }
    LevelResult result = watch.result();
    result.coins = credited;
    result.balance = keys::Coin.Get(*world.services().prefs);
    out << ToJsonLine(result) << "\n" << std::flush;
    if (opts.onLevel) opts.onLevel(result);
    if (check) {
      check->EndLevel(world, result);
      if (breached()) return kExitFailed;
    }
    if (opts.stats) stats.AfterLevel(played + 1);
  }
  if (opts.stats) stats.Print(err);
  return kExitOk;
}

}  // namespace facet::app
