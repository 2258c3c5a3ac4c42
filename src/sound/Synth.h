// The few building blocks the game's sounds are made of, rendered into a float buffer at start:
// tones with a pitch glide, an envelope and optional vibrato or FM shimmer, and filtered noise.
//
// A tone's pitch glides exponentially from `from` to `to` over its length; its level rises
// linearly over `attack`, then falls as exp(-t / decay) (no fall when decay is 0) and fades out
// over its last few milliseconds, so no tone ends in a click. Noise is a fixed sequence (same
// sound on every start), low-passed at a cutoff that glides like the pitch.
#pragma once

#include <cstdint>
#include <vector>

namespace facet::sound::synth {

inline constexpr int kRate = 22050;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Tone {
  Wave wave = Wave::Sine;
  float from = 440, to = 0;  // Hz; to 0: no glide. For noise: the low-pass cutoff
  float seconds = 0.1f;
  float attack = 0.004f;
  float decay = 0;  // seconds of the exponential fall; 0: none
  float gain = 1;
  float vibratoHz = 0, vibratoDepth = 0;  // depth: a fraction of the pitch
  float fmRatio = 0, fmIndex = 0;         // a sine modulator at from * ratio, index falling with the level
  bool highPass = false;                  // noise: keep what is above the cutoff instead
};

using Buffer = std::vector<float>;

// Mixes `tone` into `out` from `at` seconds on, growing it as needed. With `wrap`, what runs past
// the end comes in again at the start (a seamless loop of that length).
void Add(Buffer& out, float at, const Tone& tone, bool wrap = false);

// The same mix a piece at a time, so that a long note need not hold one frame: pieces of any
// sizes make exactly what one Add makes. `out` must outlive the mixer and keep its size.
class Mixer {
 public:
  Mixer(Buffer& out, float at, const Tone& tone, bool wrap = false);
  // Mixes up to the next `samples`; false once the whole tone is in.
  bool Mix(std::size_t samples);

 private:
  Buffer* out_;
  Tone tone_;
  bool wrap_;
  std::size_t start_, count_, next_ = 0;
  float phase_ = 0, fmPhase_ = 0, low_ = 0;
  std::uint32_t noise_ = 0x9E3779B9u;
};
// Scales to the given peak (a silent buffer stays silent).
void Normalize(Buffer& buffer, float peak);
// 16-bit samples, clamped.
std::vector<std::int16_t> ToPcm(const Buffer& buffer);

// A note's pitch: semitones from A4 (440 Hz).
float Note(int semitonesFromA4);

}  // namespace facet::sound::synth
