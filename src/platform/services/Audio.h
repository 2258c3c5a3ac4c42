// Sound: short clips played on a fixed set of voices, and one music loop.
//
// The service keeps the mix in check before anything reaches a backend:
//   - Sound off plays nothing and silences what plays; music off fades the loop out. The two
//     switches are independent.
//   - Each clip has rules: its level, a shortest gap between two of its plays, the most voices
//     it may hold at once, and a priority. A play that breaks a rule is dropped, so a burst of
//     hundreds of requests a second thins out to a texture instead of piling up.
//   - When every voice is busy, a play takes the voice of the lowest priority not above its
//     own (the oldest of those), or is dropped.
//   - The levels of the voices sounding add up to at most kHeadroom, so the mix never clips: a
//     play gets what is left, after voices of lower priority than its own make room; with less
//     than a quarter of its level left it is dropped.
//   - Each play may vary its pitch and level a little, from the service's own random source:
//     sound never draws from the game's seeded one, so it cannot change a run.
// Time is the service's own clock, advanced by Pump once per frame; a voice counts as busy for
// its clip's length at its pitch. Nothing here feeds back into the game.
//
// Backends: NullAudio (headless runs and tests: plays nothing), RecordingAudio (tests: keeps
// what was played), OpenAL (platform/audio) on the desktop, and WebAudio (platform/web) in the
// browser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/services/Random.h"

namespace facet {

using ClipId = int;
inline constexpr ClipId kNoClip = -1;

struct ClipRules {
  float gain = 1;         // the clip's level in the mix, 0..1
  float minGap = 0;       // seconds: a play sooner than this after the clip's last one is dropped
  int maxVoices = 4;      // plays of this clip sounding at once
  int priority = 1;       // who keeps a voice when the mix is full; higher wins
  float pitchJitter = 0;  // each play's pitch varies by up to this fraction either way
  float gainJitter = 0;   // and its level drops by up to this fraction
};

// A mono clip: 16-bit samples at `sampleRate`. Backends that play nothing are given the length
// alone (`samples` empty), so no one synthesizes sound for a headless run.
struct AudioClip {
  std::string name;
  float seconds = 0;
  int sampleRate = 22050;
  std::vector<std::int16_t> samples;
  ClipRules rules;
};

class AudioService {
 public:
  static constexpr int kVoices = 16;
  static constexpr float kMusicFadeSeconds = 0.6f;
  static constexpr float kHeadroom = 1.0f;  // the most the effects' levels may add up to

  virtual ~AudioService() = default;

  // Whether clips need their samples (false: give the length alone).
  virtual bool wantsSamples() const { return false; }

  // Registers a clip; a second clip of the same name replaces nothing and returns the first.
  ClipId AddClip(AudioClip clip);
  ClipId FindClip(std::string_view name) const;
  const AudioClip* clip(ClipId id) const;

  // Plays a clip at `gain` (times its rules' level) and `pitch` (a speed factor); false when a
  // rule, a switch or a full mix dropped it.
  bool Play(ClipId id, float gain = 1, float pitch = 1);

  // The loop that plays while music is wanted and on (faded in and out).
  void SetMusic(ClipId id) { music_ = id; }
  void SetMusicWanted(bool wanted) { musicWanted_ = wanted; }

  // The player's switches.
  void SetSoundOn(bool on);
  void SetMusicOn(bool on) { musicOn_ = on; }
  bool soundOn() const { return soundOn_; }
  bool musicOn() const { return musicOn_; }

  // The screen buttons' press.
  void SetButtonClip(ClipId id) { button_ = id; }
  void PlayButton() { Play(button_); }

  // Advances the service's clock by one frame and moves the music's fade.
  void Pump(float dt);

  double clock() const { return clock_; }
  int busyVoices() const;
  float musicLevel() const { return musicLevel_; }  // 0..1 of the fade

 protected:
  // Backend steps. A voice index is in [0, kVoices).
  virtual void Upload(ClipId, const AudioClip&) {}
  virtual void StartVoice(int /*voice*/, ClipId, float /*gain*/, float /*pitch*/) {}
  virtual void StopVoice(int /*voice*/) {}
  virtual void StartMusic(ClipId, float /*gain*/) {}
  virtual void SetMusicGain(float /*gain*/) {}
  virtual void StopMusic() {}
  // False while the output may not sound yet (a browser before the first touch): plays are
  // dropped then, and the music waits.
  virtual bool Ready() { return true; }

 private:
  struct Voice {
    ClipId clip = kNoClip;
    int priority = 0;
    float gain = 0;
    double startedAt = 0;
    double endsAt = 0;
  };
  int PickVoice(int priority) const;
  void Stop(int voice);

  std::vector<AudioClip> clips_;
  std::vector<double> lastPlay_;  // by clip
  std::unordered_map<std::string, ClipId> byName_;
  Voice voices_[kVoices];
  Random random_{0x50F7};  // the service's own: never the game's
  double clock_ = 0;
  bool soundOn_ = true, musicOn_ = true;
  ClipId music_ = kNoClip, button_ = kNoClip;
  bool musicWanted_ = false, musicPlaying_ = false;
  float musicLevel_ = 0;
};

// Headless runs: every rule is kept, nothing sounds.
class NullAudio final : public AudioService {};

// Tests: what was played, in order, and the music's state.
class RecordingAudio final : public AudioService {
 public:
  struct Played {
    std::string clip;
    float gain = 0, pitch = 0;
    double at = 0;  // the service's clock
  };
  const std::vector<Played>& played() const { return played_; }
  int Count(std::string_view clip) const;
  void Clear() { played_.clear(); }
  bool musicPlaying() const { return musicPlaying_; }
  float musicGain() const { return musicGain_; }

 protected:
  void StartVoice(int voice, ClipId id, float gain, float pitch) override;
  void StartMusic(ClipId, float gain) override {
    musicPlaying_ = true;
    musicGain_ = gain;
  }
  void SetMusicGain(float gain) override { musicGain_ = gain; }
  void StopMusic() override { musicPlaying_ = false; }

 private:
  std::vector<Played> played_;
  bool musicPlaying_ = false;
  float musicGain_ = 0;
};

}  // namespace facet
