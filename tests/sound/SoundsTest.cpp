// The synthesized sounds themselves: each effect audible, short, never clipping and unlike every
// other; the music a loop without a seam; a silent service spared the synthesis; and the loader
// in parts making exactly what the loading at once makes, down to a note mixed in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/services/Services.h"
#include "sound/Sounds.h"
#include "sound/Synth.h"

namespace facet::sound {
namespace {

std::vector<float> Samples(const AudioClip& clip) {
  std::vector<float> out;
  out.reserve(clip.samples.size());
  for (std::int16_t s : clip.samples) out.push_back(static_cast<float>(s) / 32767.0f);
  return out;
}

// The best normalised correlation of two sounds over small shifts (up to 5 ms either way).
float Likeness(const std::vector<float>& a, const std::vector<float>& b) {
  double ea = 0, eb = 0;
  for (float v : a) ea += v * v;
  for (float v : b) eb += v * v;
  double best = 0;
  for (int shift = -110; shift <= 110; shift += 5) {
    double dot = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto j = static_cast<std::ptrdiff_t>(i) + shift;
      if (j >= 0 && j < static_cast<std::ptrdiff_t>(b.size())) dot += a[i] * b[static_cast<std::size_t>(j)];
    }
    best = std::max(best, std::abs(dot) / std::sqrt(ea * eb));
  }
  return static_cast<float>(best);
}

TEST(SoundsTest, EveryEffectIsAudibleShortUnclippedAndUnlikeTheOthers) {
  std::vector<std::vector<float>> all;
  for (int i = 0; i < kSfxCount; ++i) {
    const auto sfx = static_cast<Sfx>(i);
    const AudioClip clip = MakeClip(sfx, true);
    const std::string name(Name(sfx));
    EXPECT_EQ(clip.name, name);
    std::vector<float> s = Samples(clip);
    ASSERT_FALSE(s.empty()) << name;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.5f) << name;
    EXPECT_LT(peak, 0.99f) << name;  // headroom: never at full scale
    EXPECT_LE(clip.seconds, 1.2f) << name;
    EXPECT_NEAR(clip.seconds, static_cast<float>(s.size()) / static_cast<float>(clip.sampleRate), 1e-3f);
    // It ends in silence: no click when the voice stops.
    EXPECT_LT(std::abs(s.back()), 0.01f) << name;
    EXPECT_GT(clip.rules.gain, 0) << name;
    all.push_back(std::move(s));
  }
  for (int i = 0; i < kSfxCount; ++i) {
    for (int j = i + 1; j < kSfxCount; ++j) {
      EXPECT_LT(Likeness(all[static_cast<std::size_t>(i)], all[static_cast<std::size_t>(j)]), 0.8f)
          << Name(static_cast<Sfx>(i)) << " sounds like " << Name(static_cast<Sfx>(j));
    }
  }
}

TEST(SoundsTest, TheMusicLoopsWithoutASeam) {
  const AudioClip music = MakeMusic(true);
  std::vector<float> s = Samples(music);
  ASSERT_GT(music.seconds, 4.0f);
  float biggestStep = 0, rms = 0;
  for (std::size_t i = 1; i < s.size(); ++i) biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
  for (float v : s) rms += v * v;
  rms = std::sqrt(rms / static_cast<float>(s.size()));
  EXPECT_GT(rms, 0.05f);  // music all the way, not a blip
  // From the last sample back to the first is a step like any other.
  EXPECT_LE(std::abs(s.front() - s.back()), biggestStep);
  EXPECT_LT(music.rules.gain, 0.5f);  // light: under the effects
}

TEST(SoundsTest, ASilentServiceGetsTheLengthsWithoutTheSamples) {
  NullAudio silent;
  Load(silent);
  Load(silent);  // once is enough
  for (int i = 0; i < kSfxCount; ++i) {
    const auto sfx = static_cast<Sfx>(i);
    const AudioClip* clip = silent.clip(silent.FindClip(Name(sfx)));
    ASSERT_NE(clip, nullptr) << Name(sfx);
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_NEAR(clip->seconds, MakeClip(sfx, true).seconds, 1e-3f) << Name(sfx);
  }
  EXPECT_NE(silent.FindClip(kMenuMusic), kNoClip);
  EXPECT_EQ(silent.clip(kSfxCount + 1), nullptr);  // every effect and the music, nothing more
}

// A service that plays, so the clips carry their samples.
class SampledAudio final : public AudioService {
 public:
  bool wantsSamples() const override { return true; }
};

TEST(SoundsTest, ALoaderInPartsMakesWhatLoadingAtOnceMakes) {
  SampledAudio whole;
  Load(whole);

  Services services = Services::ForTests();
  services.audio = std::make_unique<SampledAudio>();
  AudioService& parts = *services.audio;
  World world(&services);
  Loader loader;
  ASSERT_TRUE(loader.Step(parts));
  // Begun in parts, the game's first sounds no longer make everything at once.
  SetMenuMusic(world, true);
  Play(world, Sfx::Win);
  EXPECT_EQ(parts.FindClip(kMenuMusic), kNoClip);
  int steps = 1;
  while (loader.Step(parts)) ++steps;
  EXPECT_GT(steps, kSfxCount + 4);  // the music too comes in several parts
  EXPECT_FALSE(loader.Step(parts));

  for (ClipId id = 0; id <= kSfxCount; ++id) {
    const AudioClip* a = whole.clip(id);
    const AudioClip* b = parts.clip(id);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr) << a->name;
    EXPECT_EQ(b->name, a->name);
    EXPECT_EQ(b->seconds, a->seconds) << a->name;
    EXPECT_EQ(b->rules.gain, a->rules.gain) << a->name;
    EXPECT_TRUE(b->samples == a->samples) << a->name;
  }
  EXPECT_EQ(parts.clip(kSfxCount + 1), nullptr);
}

// A note mixed a piece at a time carries its phase, filter and noise over each cut: the pieces
// make the very samples one Add makes, a loop's wrap included.
TEST(SoundsTest, ANoteMixedInPiecesIsTheNoteMixedAtOnce) {
  using synth::Tone;
  using synth::Wave;
  const struct {
    const char* name;
    Tone tone;
    bool wrap;
  } cases[] = {
      {"gliding high-passed noise",
       {.wave = Wave::Noise, .from = 3000, .to = 400, .seconds = 0.3f, .decay = 0.1f, .highPass = true},
       false},
      {"steady noise", {.wave = Wave::Noise, .from = 900, .seconds = 0.2f}, false},
      {"vibrato sine",
       {.wave = Wave::Sine, .from = 440, .seconds = 0.4f, .vibratoHz = 5, .vibratoDepth = 0.01f},
       false},
      {"FM saw round a short loop",
       {.wave = Wave::Saw, .from = 220, .to = 330, .seconds = 0.5f, .fmRatio = 2, .fmIndex = 3},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    synth::Buffer whole(c.wrap ? 4000 : 0, 0.0f);
    synth::Buffer pieces = whole;
    synth::Add(whole, 0.05f, c.tone, c.wrap);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
      synth::Buffer out = pieces;
      synth::Mixer mixer(out, 0.05f, c.tone, c.wrap);
      int calls = 1;
      while (mixer.Mix(piece)) ++calls;
      EXPECT_GT(calls, 1);
      EXPECT_TRUE(out == whole) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace facet::sound
