/*
 * Feeds arbitrary bytes to the game's text readers and level builder, and aborts the process when
 * a rule about the result fails. The three file readers share one pattern: parse the input,
 * require a reason if it is refused, otherwise write the value out, read it back and compare. The
 * remote document is instead queried through its keys, and the builder runs inside a small world.
 * Each target makes its own world, services or config, so no object here carries over from one
 * input to the next.
 */
#include "Targets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Replay.h"
#include "content/ArenaTemplate.h"
#include "content/MainScene.h"
#include "content/RunObjects.h"
#include "content/Templates.h"
#include "course/AuthoringScene.h"
#include "course/LevelInitilazier.h"
#include "course/LevelSaver.h"
#include "level/Keys.h"
#include "level/LevelFile.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet::fuzz {
namespace {

// Aborting, rather than returning an error, is what makes libFuzzer record the input as a crash
// and keep it.
[[noreturn]] void Broken(const char* promise, const std::string& detail) {
  std::fprintf(stderr, "fuzz: broken promise: %s (%s)\n", promise, detail.c_str());
  std::abort();
}

// The do/while makes the check a single statement, so it is usable in an unbraced if. The detail
// expression is evaluated only on failure, and the condition's own source text becomes the
// message.
#define FACET_FUZZ_CHECK(condition, detail)       \
  do {                                            \
    if (!(condition)) Broken(#condition, detail); \
  } while (false)

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The fuzzer harness calls this once at start-up, before the first input.
void QuietLogs() {
  log::SetSink([](LogLevel, std::string_view) {});
}

void LevelReader(std::string_view input) {
  std::vector<level::LevelFault> faults = level::CheckLevelFile(input);
  std::string error;
  std::optional<LevelData> level = level::ReadLevelFile(input, &error);
  // The builder takes exactly what check-level calls good.
  FACET_FUZZ_CHECK(faults.empty() == level.has_value(), error);
  if (!level) {
    FACET_FUZZ_CHECK(!error.empty(), "a refusal says why");
    return;
  }
  // The round trip compares parsed values, not text, so the input's spacing or key order may
  // differ from the writer's.
  std::string text = level::WriteLevelFile(*level);
  std::optional<LevelData> back = level::ReadLevelFile(text, &error);
  FACET_FUZZ_CHECK(back && *back == *level, text);
}

void AuthoringReader(std::string_view input) {
  World world;
  std::string error;
  if (!level::LoadAuthoringScene(world, input, "Fuzzed", &error)) {
    FACET_FUZZ_CHECK(!error.empty(), "a refusal says why");
    return;
  }
  std::optional<LevelData> level = LevelSaver::ScanLevel(world, &error);
  // A scene can load and still hold no level that can be scanned, so this refusal ends the run
  // without a failure.
  if (!level) return;
  // What the exporter would write: check-level either takes it whole or names a fault, and the
  // exporter writes only what it takes.
  std::string text = level::WriteLevelFile(*level);
  if (level::CheckLevelFile(text).empty()) {
    std::optional<LevelData> back = level::ReadLevelFile(text, &error);
    FACET_FUZZ_CHECK(back && *back == *level, text);
  }
}

void RemoteDocument(std::string_view input) {
  RemoteConfig remote;
  std::string why;
  const bool good = RemoteConfig::CheckDocument(input, &why).has_value();
  FACET_FUZZ_CHECK(remote.LoadDocument(input, "the fuzzed document") == good, why);
  if (!good) {
    // A refused document must also leave the config empty, not half loaded.
    FACET_FUZZ_CHECK(!why.empty() && remote.size() == 0, why);
    return;
  }
  for (const RemoteKey& key : keys::KnownRemoteKeys()) {
    (void)remote.Get(key.name, "{}");
    (void)remote.GetInt(key.name, 0);
    (void)remote.GetFloat(key.name, 0.0f);
  }
  // Each number key as the game reads it, each record as its reader takes it.
  for (float f :
       {keys::InGameVarilTime.Get(remote), keys::MultiplierSpeedMultiplier.Get(remote),
        keys::CountUpgradeIncreaseMultiplier.Get(remote), keys::PowerUpgradeIncreaseMultiplier.Get(remote),
        keys::DoubleShotIncreaseMultiplierDoor.Get(remote),
        keys::DoubleShotIncreaseMultiplierMiniGame.Get(remote),
        keys::DoubleShotLevelEndMultiplier.Get(remote)}) {
    // Both ends are allowed: 0 and 3600 pass, while -1, 3601, NaN and infinity abort.
    FACET_FUZZ_CHECK(std::isfinite(f) && f >= 0 && f <= 3600, std::to_string(f));
  }
  (void)keys::LevelFunnel.Read(remote, "{}");
  (void)keys::DoorCoefficients.Read(remote, "{}");
  (void)keys::FinalVarilPowers.Read(remote, "{}");
  (void)keys::MiniGameMeltSpeeds.Read(remote, "{}");
  (void)keys::WeaponPowersNeeded.Read(remote, "{}");
  PriceList prices = keys::UpgradePrices.Read(remote, "{}");
  FACET_FUZZ_CHECK(PricesCanBeCharged(prices, &why), why);
  (void)keys::NewDiamondLevels.Read(remote, "{}");
  (void)keys::DiamondOffers.Read(remote, "{}");
  (void)keys::NewRollerLevels.Read(remote, "{}");
  (void)keys::RollerUpgradeLevels.Read(remote, "{}");
  (void)keys::NewMachineLevels.Read(remote, "{}");
  (void)keys::AddMoreLevels.Read(remote, "{}");
}

void ReplayReader(std::string_view input) {
  std::string error;
  std::optional<app::Replay> replay = app::ParseReplay(input, &error);
  if (!replay) {
    FACET_FUZZ_CHECK(!error.empty(), "a refusal says why");
    return;
  }
  FACET_FUZZ_CHECK(replay->sim.levels >= 0 && replay->sim.framesPerLevel >= 0, "counts are not negative");
  std::string text = app::ReplayText(*replay);
  std::optional<app::Replay> back = app::ParseReplay(text, &error);
  // Only the frames and the input are compared; the other replay settings could change in the
  // round trip unnoticed.
  FACET_FUZZ_CHECK(back && back->frames == replay->frames && back->input == replay->input, error);
}

// The text reaches the builder unchecked, so malformed levels are exercised too. The funnel's
// single entry, 0, is the index of the one level added.
void LevelBuilder(std::string_view input) {
  Services services = Services::ForTests();
  World world(&services);
  const std::string text(input);
  world.RegisterScene("Fuzzed", [&text](World& w) {
    auto& builder = w.CreateObject("LevelInitilazier").AddComponent<LevelInitilazier>();
    content::SetCourseTemplates(builder);  // every fixture the game has, as the level scene holds them
    builder.levelJsons.push_back({"fuzzed", text});
    builder.defaultLevelFunnel = {"funnel", R"({"levelFunnel":[0]})"};
    builder.defaultCoefficients = {"coefficients", R"({"doorCoefficients":[1]})"};
    content::AddRunObjects(w);
  });
  // The scene callback holds the text by reference, so the text has to outlive this load.
  world.LoadSceneNow("Fuzzed");
  world.StepFrames(2);
  // Only root objects are checked; a bad position on a child would pass.
  for (const GameObject* root : world.roots()) {
    FACET_FUZZ_CHECK(Finite(root->position()), root->name());
  }
}

}  // namespace facet::fuzz
