/*
 * Rebuilds the recorded run's starting state, feeds its input back frame by frame, and compares
 * where it ends with the recording. Seed, progress, remote values and ad mode are put in place
 * before the scene loads, because the scene may read them as it is built. A sim recording with
 * levels goes through PlayLevels; other recordings are stepped here, with a LevelWatch supplying
 * the level lines. Both paths meet at the final check of frame count and state hash.
 */
#include "app/PlayReplay.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/Cli.h"
#include "app/LevelWatch.h"
#include "app/Replay.h"
#include "app/Scenes.h"
#include "app/Sim.h"
#include "app/StateHash.h"
#include "platform/Records.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet::app {

int PlayReplay(const std::string& file, bool stats, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<app::Replay> replay = LoadReplay(file, &error);
  if (!replay) {
    err << "facet sim: --replay " << file << ": " << error << "\n";
    return kExitFailed;
  }
  auto services = std::make_unique<Services>(Services::ForHeadless(replay->seed));
  // The recorded progress is held in memory, in place of whatever store the headless services came
  // with.
  services->prefs = std::make_unique<MemoryPrefs>(replay->progress);
  if (replay->reseed) services->random->Seed(replay->seed);  // as play does after its set-up
  services->remoteConfig->LoadDocument(DumpJson(replay->remoteConfig), "the replay's remote values");
  if (replay->madeBy == "sim") ApplyAdMode(*services->ads, replay->sim.ads);
  World world(services.get());
  if (!LoadScene(world, replay->scene, "sim", err)) {
    err << "facet sim: --replay " << file << ": the recorded scene cannot be loaded\n";
    return kExitFailed;
  }
  // The finger keeps only a pointer to this list, so the replay must outlive it.
  ReplayFinger finger(replay->input);
  if (replay->madeBy == "sim" && replay->sim.levels > 0) {
    // Everything but `stats` comes from the recording; that one is the present caller's choice.
    SimOptions options = replay->sim;
    options.stats = stats;
    if (int code = PlayLevels(world, options, finger, out, err); code != kExitOk) return code;
  } else {
    // A window session, or frames without levels: the same frames, and the line of every level
    // that ended in them.
    LevelWatch watch;
    bool watching = false, told = false;
    while (world.time().frame < replay->frames) {
      // True at the start and again once the watched scene is gone; Begin has to come before the
      // new scene's first step.
      if (!watch.Alive()) {
        watching = watch.Begin(world);
        told = false;
      }
      finger.BeforeFrame(world);
      world.Step();
      // AfterFrame goes on returning true while the end screen shows, so `told` keeps the level to
      // one line.
      if (watching && !told && watch.AfterFrame(world)) {
        out << ToJsonLine(watch.result()) << "\n";
        told = true;
      }
    }
    out << FramesSummary(world, replay->seed) << "\n" << std::flush;
  }
  const std::string hash = StateHash(world);
  // Both must match: an equal frame count alone would not show that the game state had drifted.
  if (world.time().frame != replay->frames || hash != replay->endHash) {
    err << "facet sim: --replay " << file << ": the run went another way: it ended after "
        << world.time().frame << " frames in state " << hash << ", the recording after " << replay->frames
        << " in " << replay->endHash << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace facet::app
