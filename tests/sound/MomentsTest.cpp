// The moments of a run, heard: a scripted run through three gates to the finish on the recording
// backend, then the same run without sound to show that sound changes nothing in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "app/Cli.h"
#include "combat/SingleDoorScript.h"
#include "content/GateTemplates.h"
#include "flow/MenuMusic.h"
#include "level/Keys.h"
#include "sound/Sounds.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

using sound::Sfx;

class MomentsTest : public RunFixture {
 protected:
  RecordingAudio* audio = nullptr;

  void SetUp() override {
    auto recorder = std::make_unique<RecordingAudio>();
    audio = recorder.get();
    world.services().audio = std::move(recorder);
    roadLength = 160;
    finishZ = 110;
    course = [](World& w) {
      struct Gate {
        float z;
        DoorType type;
        float amount;
      } gates[] = {{25, DoorType::Amount, 5}, {50, DoorType::FirePower, 3}, {75, DoorType::Amount, -60}};
      for (const Gate& g : gates) {
        auto& door = *w.Spawn(content::DoorTemplate(), {0, 0, g.z}).GetComponent<SingleDoorScript>();
        door._doorType = g.type;
        door.amount = g.amount;
      }
    };
  }

  int Heard(Sfx sfx) const { return audio->Count(sound::Name(sfx)); }

  // Plays the run until the finish line is well behind, at most `seconds`.
  void RunToTheEnd(float seconds = 25) {
    StartRun();
    for (int f = 0; f < static_cast<int>(seconds * 60) && vehicle().position().z < finishZ + 5; ++f) Step();
  }
};

TEST_F(MomentsTest, AScriptedRunIsHeardMomentByMoment) {
  Load();
  Step(10);
  EXPECT_TRUE(audio->musicPlaying());  // the start screen has its music
  audio->Clear();
  stack().AddDiamond(30, nullptr, false);  // a stack that presses many prints a second
  RunToTheEnd();
  ASSERT_GT(vehicle().position().z, finishZ);

  EXPECT_EQ(Heard(Sfx::Button), 1);  // the start tap
  EXPECT_EQ(Heard(Sfx::CountGate), 1);
  EXPECT_EQ(Heard(Sfx::PowerGate), 1);
  EXPECT_EQ(Heard(Sfx::WrongGate), 1);
  EXPECT_EQ(Heard(Sfx::Finish), 1);
  EXPECT_GT(Heard(Sfx::Shot), 0);
  EXPECT_FALSE(audio->musicPlaying());  // a run has no menu music

  // Prints are thinned to a texture: far fewer heard than pressed, and never two in a frame.
  const int prints = static_cast<int>(Prints().size());
  EXPECT_GT(Heard(Sfx::Print), 10);
  EXPECT_LT(Heard(Sfx::Print), prints / 2) << prints << " prints";
  double last = -1;
  for (const RecordingAudio::Played& p : audio->played()) {
    if (p.clip != "Print") continue;
    EXPECT_GT(p.at - last, 0.03);
    last = p.at;
  }

  // Each gate's hits rise in pitch as its number climbs (the third gate stays below zero).
  std::vector<float> hits;
  for (const RecordingAudio::Played& p : audio->played()) {
    if (p.clip == "GateHit") hits.push_back(p.pitch);
  }
  ASSERT_GE(hits.size(), 3u);
  int rises = 0, falls = 0;
  for (std::size_t i = 1; i < hits.size(); ++i) (hits[i] > hits[i - 1] ? rises : falls) += 1;
  EXPECT_GT(rises, falls);
  EXPECT_LT(*std::min_element(hits.begin(), hits.end()), 1.0f);  // a negative number sounds low
}

TEST_F(MomentsTest, SoundChangesNothingInTheGame) {
  std::map<bool, std::string> hashes;
  std::map<bool, std::uint32_t> nextRandom;
  // The same run twice in fresh worlds, once with sound on and once off.
  for (bool on : {true, false}) {
    Services services = Services::ForTests(7);
    services.audio = std::make_unique<RecordingAudio>();
    keys::SoundOn.Set(*services.prefs, on ? 1 : 2);
    keys::MusicOn.Set(*services.prefs, on ? 1 : 2);
    World w(&services);
    w.RegisterScene(kLevelScene, [this](World& built) {
      built.Spawn(content::PlatformTemplate(), {0, 0, roadLength / 2 - 10})
          .SetLocalScale({content::kRoadWidth, 1, roadLength});
      built.Spawn(content::FinishTemplate(), {0, 0, finishZ});
      course(built);
      content::AddRunObjects(built);
    });
    w.LoadSceneNow(kLevelScene);
    w.StepFrames(2);
    GameObject* start = GameManager::instance->startCanvas->FindChild(content::kStartButton);
    const Vec2 at = start->GetComponent<UiRect>()->ScreenRect().center();
    w.input().QueuePointerDown(at);
    w.StepFrames(1);
    w.input().QueuePointerUp(at);
    w.StepFrames(600);
    auto* recorder = static_cast<RecordingAudio*>(services.audio.get());
    EXPECT_EQ(recorder->played().empty(), !on);
    hashes[on] = app::StateHash(w);
    nextRandom[on] = services.random->NextUInt32();
  }
  EXPECT_EQ(hashes[true], hashes[false]);
  EXPECT_EQ(nextRandom[true], nextRandom[false]);  // the game's random source is untouched
}

TEST_F(MomentsTest, TheMenuMusicWaitsForTheWinToSound) {
  Load();
  Step(60);
  EXPECT_TRUE(audio->musicPlaying());
  StartRun();
  Step(60);
  EXPECT_FALSE(audio->musicPlaying());
  gm().WinGame();
  EXPECT_EQ(Heard(Sfx::Win), 1);
  Step(60);
  EXPECT_FALSE(audio->musicPlaying());  // the win first
  StepSeconds(MenuMusic::kAfterRunSeconds);
  EXPECT_TRUE(audio->musicPlaying());  // then the menu under the win screen
}

}  // namespace
}  // namespace facet::test
