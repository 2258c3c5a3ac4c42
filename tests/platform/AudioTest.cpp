// The audio service's mix rules, on the recording backend: gaps, voices, priorities, the two
// switches and the music's fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/services/Audio.h"

namespace facet {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A recorder that can be held back, as a browser does before the first touch.
class HeldAudio final : public AudioService {
 public:
  bool ready = true;
  int started = 0, stopped = 0;
  bool musicPlaying = false;
  float musicGain = 0;

 protected:
  bool Ready() override { return ready; }
  void StartVoice(int, ClipId, float, float) override { ++started; }
  void StopVoice(int) override { ++stopped; }
  void StartMusic(ClipId, float gain) override {
    musicPlaying = true;
    musicGain = gain;
  }
  void SetMusicGain(float gain) override { musicGain = gain; }
  void StopMusic() override { musicPlaying = false; }
};

ClipId Clip(AudioService& audio, const std::string& name, float seconds, ClipRules rules) {
  return audio.AddClip({.name = name, .seconds = seconds, .rules = rules});
}

void Frames(AudioService& audio, int n) {
  for (int i = 0; i < n; ++i) audio.Pump(kFrame);
}

TEST(AudioServiceTest, AClipKeepsItsGapAndItsVoices) {
  struct Case {
    const char* what;
    ClipRules rules;
    int requestsPerFrame, frames;
    int wantPlayed;
  } cases[] = {
      // 100 requests a frame for a second: one every 3 frames gets through (a gap of 0.04 s).
      {"gap", {.gain = 0.1f, .minGap = 0.04f, .maxVoices = 16}, 100, 60, 20},
      // No gap, but at most 2 at once of a 0.09 s clip: 2 every 6 frames.
      {"voices", {.gain = 0.1f, .maxVoices = 2}, 100, 60, 20},
      // Both: the gap thins first, then the voices cap what still overlaps.
      {"both", {.gain = 0.1f, .minGap = 0.02f, .maxVoices = 1}, 100, 60, 10},
  };
  for (const Case& c : cases) {
    HeldAudio audio;
    const ClipId id = Clip(audio, "tick", 0.09f, c.rules);
    int played = 0;
    for (int f = 0; f < c.frames; ++f) {
      for (int r = 0; r < c.requestsPerFrame; ++r) played += audio.Play(id) ? 1 : 0;
      audio.Pump(kFrame);
    }
    EXPECT_NEAR(played, c.wantPlayed, 1) << c.what;
    EXPECT_EQ(played, audio.started) << c.what;
  }
}

TEST(AudioServiceTest, AFullMixGivesTheOldestLowerVoiceToAHigherPriority) {
  HeldAudio audio;
  // Quiet ones: sixteen of them fit in the mix's headroom.
  const ClipId low = Clip(audio, "low", 5, {.gain = 0.05f, .maxVoices = 99, .priority = 0});
  const ClipId mid = Clip(audio, "mid", 5, {.gain = 0.05f, .maxVoices = 99, .priority = 1});
  const ClipId high = Clip(audio, "high", 5, {.gain = 0.05f, .maxVoices = 99, .priority = 2});
  for (int i = 0; i < AudioService::kVoices; ++i) {
    ASSERT_TRUE(audio.Play(i < 8 ? low : mid));
    audio.Pump(kFrame);
  }
  EXPECT_EQ(audio.busyVoices(), AudioService::kVoices);
  EXPECT_TRUE(audio.Play(low));  // a low one takes the oldest low one's place

  EXPECT_EQ(audio.stopped, 1);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(audio.Play(high));  // the rest of the lows go first...
  EXPECT_EQ(audio.stopped, 9);
  EXPECT_TRUE(audio.Play(high));  // ...then the mids
  EXPECT_EQ(audio.stopped, 10);
  for (int i = 0; i < AudioService::kVoices; ++i) audio.Play(high);
  EXPECT_FALSE(audio.Play(mid));  // nothing below it is left
  EXPECT_EQ(audio.busyVoices(), AudioService::kVoices);
  Frames(audio, 5 * 60 + 1);
  EXPECT_EQ(audio.busyVoices(), 0);  // every clip has run its length
}

TEST(AudioServiceTest, TheVoicesSoundingNeverAddUpPastTheHeadroom) {
  RecordingAudio audio;
  const ClipId thud = Clip(audio, "thud", 1, {.gain = 0.4f, .maxVoices = 99, .priority = 1});
  const ClipId fanfare = Clip(audio, "fanfare", 1, {.gain = 0.7f, .maxVoices = 1, .priority = 5});
  const ClipId tick = Clip(audio, "tick", 1, {.gain = 0.3f, .maxVoices = 99, .priority = 0});
  struct Case {
    ClipId clip;
    bool played;
    float gain;  // as it was given a voice
  } cases[] = {
      {thud, true, 0.4f},    {thud, true, 0.4f}, {thud, true, 0.2f},  // what is left of the headroom
      {thud, false, 0},       // nothing left, and no one below it to make way
      {fanfare, true, 0.7f},  // the two oldest thuds make way for the big moment
      {tick, true, 0.1f},     // it fits at a third of its level
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audio.Play(c.clip), c.played) << audio.clip(c.clip)->name;
    if (c.played) {
      EXPECT_NEAR(audio.played().back().gain, c.gain, 1e-5f) << audio.clip(c.clip)->name;
    }
  }
  EXPECT_EQ(audio.busyVoices(), 3);  // the last thud, the fanfare, the tick
  EXPECT_FALSE(audio.Play(tick));    // less than a quarter of its level would fit
}

TEST(AudioServiceTest, SoundOffSilencesEffectsAndLeavesTheMusic) {
  HeldAudio audio;
  const ClipId beep = Clip(audio, "beep", 1, {});
  audio.SetMusic(Clip(audio, "loop", 8, {.gain = 0.5f}));
  audio.SetMusicWanted(true);
  ASSERT_TRUE(audio.Play(beep));
  audio.SetSoundOn(false);
  EXPECT_EQ(audio.stopped, 1);  // what was sounding stops
  EXPECT_EQ(audio.busyVoices(), 0);
  EXPECT_FALSE(audio.Play(beep));
  Frames(audio, 60);
  EXPECT_TRUE(audio.musicPlaying);
  EXPECT_FLOAT_EQ(audio.musicGain, 0.5f);  // faded in to the loop's level

  audio.SetSoundOn(true);
  audio.SetMusicOn(false);
  EXPECT_TRUE(audio.Play(beep));
  Frames(audio, 18);
  EXPECT_TRUE(audio.musicPlaying);  // fading out, not cut
  EXPECT_LT(audio.musicGain, 0.5f);
  Frames(audio, 30);
  EXPECT_FALSE(audio.musicPlaying);
}

TEST(AudioServiceTest, NothingSoundsUntilTheOutputIsReady) {
  HeldAudio audio;
  audio.ready = false;
  const ClipId beep = Clip(audio, "beep", 1, {});
  audio.SetMusic(Clip(audio, "loop", 8, {}));
  audio.SetMusicWanted(true);
  EXPECT_FALSE(audio.Play(beep));  // dropped, not kept for later: no pile-up at the first touch
  Frames(audio, 60);
  EXPECT_FALSE(audio.musicPlaying);
  audio.ready = true;
  Frames(audio, 1);
  EXPECT_TRUE(audio.musicPlaying);  // the music waits and then fades in
  EXPECT_TRUE(audio.Play(beep));
  EXPECT_EQ(audio.started, 1);

  audio.SetMusicWanted(false);
  Frames(audio, 60);
  EXPECT_FALSE(audio.musicPlaying);
}

TEST(AudioServiceTest, JitterStaysInsideItsRulesAndAClipIsRegisteredOnce) {
  RecordingAudio audio;
  const ClipId id =
      Clip(audio, "pat", 0.05f, {.gain = 0.5f, .maxVoices = 99, .pitchJitter = 0.1f, .gainJitter = 0.4f});
  EXPECT_EQ(Clip(audio, "pat", 3, {}), id);
  EXPECT_FLOAT_EQ(audio.clip(id)->seconds, 0.05f);
  EXPECT_EQ(audio.FindClip("nothing"), kNoClip);
  EXPECT_FALSE(audio.Play(kNoClip));
  float lowPitch = 2, highPitch = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(audio.Play(id, 1, 2));
    const RecordingAudio::Played& p = audio.played().back();
    EXPECT_GE(p.pitch, 1.8f - 1e-5f);
    EXPECT_LE(p.pitch, 2.2f + 1e-5f);
    EXPECT_GE(p.gain, 0.3f - 1e-5f);
    EXPECT_LE(p.gain, 0.5f + 1e-5f);
    lowPitch = std::min(lowPitch, p.pitch);
    highPitch = std::max(highPitch, p.pitch);
    audio.Pump(kFrame);
  }
  EXPECT_GT(highPitch - lowPitch, 0.2f);  // it does vary
  EXPECT_EQ(audio.Count("pat"), 200);
}

}  // namespace
}  // namespace facet
