/*
 * Renders tones sample by sample into a float buffer, summing each onto what is already there. A
 * one-shot mix builds a mixer and drains it in a single call, so whole and piecewise mixing share
 * one loop. The mixer carries oscillator phases, filter state and noise seed from piece to piece.
 * Peak scaling and 16-bit conversion are separate passes for a finished mix.
 */
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace facet::sound::synth {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kFadeOut = 0.006f;

float Shape(Wave wave, float phase) {  // phase in [0, 1)
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 1 - 4 * std::abs(phase - 0.5f);
    case Wave::Square: return phase < 0.5f ? 0.7f : -0.7f;  // softened: squares are loud
    case Wave::Saw: return 2 * phase - 1;
    case Wave::Noise: return 0;
  }
  return 0;
}

}  // namespace

float Note(int semitonesFromA4) {
  return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

void Add(Buffer& out, float at, const Tone& tone, bool wrap) {
  Mixer mixer(out, at, tone, wrap);
  mixer.Mix(std::numeric_limits<std::size_t>::max());
}

Mixer::Mixer(Buffer& out, float at, const Tone& tone, bool wrap)
    : out_(&out),
      tone_(tone),
      wrap_(wrap),
      start_(static_cast<std::size_t>(std::max(0.0f, at) * kRate)),
      count_(static_cast<std::size_t>(tone.seconds * kRate)) {
  // Growing here lets Mix index without a bounds check. A wrapped buffer keeps its size, since
  // that size is the loop length.
  if (!wrap && out.size() < start_ + count_) out.resize(start_ + count_, 0.0f);
}

bool Mixer::Mix(std::size_t samples) {
  Buffer& out = *out_;
  const Tone& tone = tone_;
  // An empty buffer counts as finished, which also keeps the wrap below from taking a remainder by
  // zero.
  if (out.empty()) next_ = count_;
  // Limiting to what is left before adding means even the largest size_t cannot overflow.
  const std::size_t end = next_ + std::min(samples, count_ - next_);
  const float to = tone.to > 0 ? tone.to : tone.from;
  const float dt = 1.0f / kRate;
  // A tone that keeps its pitch (the power of 1 is 1) needs no power per sample, and a noise at
  // one cutoff no exponential: the sounds are made while the first level plays.
  const float glide = to / tone.from;
  const bool glides = glide != 1.0f;
  const bool steady = !glides && !(tone.vibratoDepth > 0);
  const float steadyK = 1 - std::exp(-kTwoPi * tone.from * dt);
  float phase = phase_, fmPhase = fmPhase_, low = low_;
  std::uint32_t noise = noise_;
  for (std::size_t i = next_; i < end; ++i) {
    const float t = static_cast<float>(i) * dt;
    const float along = tone.seconds > 0 ? t / tone.seconds : 0;
    // Equal times give equal pitch ratios: 1500 to 420 Hz passes about 794 Hz halfway, not 960.
    float freq = glides ? tone.from * std::pow(glide, along) : tone.from;
    if (tone.vibratoDepth > 0) freq *= 1 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * t);

    float level = tone.attack > 0 ? std::min(1.0f, t / tone.attack) : 1.0f;
    if (tone.decay > 0) level *= std::exp(-t / tone.decay);
    const float left = tone.seconds - t;
    if (left < kFadeOut) level *= std::max(0.0f, left / kFadeOut);

    float v = 0;
    if (tone.wave == Wave::Noise) {
      noise = noise * 1664525u + 1013904223u;
      // The top 24 bits map to -1 up to just below 1.
      const float white = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
      const float k = steady ? steadyK : 1 - std::exp(-kTwoPi * freq * dt);  // one-pole low-pass at `freq`
      low += k * (white - low);
      v = tone.highPass ? white - low : low;
    } else {
      float p = phase;
      if (tone.fmIndex > 0) {
        // The index is in radians, so dividing by two pi turns the offset into cycles. It shifts
        // only this sample's copy of the phase, and may push it below 0 or past 1, hence the floor
        // below.
        p += tone.fmIndex * level * std::sin(kTwoPi * fmPhase) / kTwoPi;
        fmPhase += freq * tone.fmRatio * dt;
        fmPhase -= std::floor(fmPhase);
      }
      v = Shape(tone.wave, p - std::floor(p));
      phase += freq * dt;
      phase -= std::floor(phase);
    }
    std::size_t j = start_ + i;
    // With 100 samples, position 105 lands on 5.
    if (wrap_) j %= out.size();
    out[j] += v * level * tone.gain;
  }
  phase_ = phase;
  fmPhase_ = fmPhase;
  low_ = low;
  noise_ = noise;
  next_ = end;
  return next_ < count_;
}

void Normalize(Buffer& buffer, float peak) {
  float most = 0;
  for (float v : buffer) most = std::max(most, std::abs(v));
  // Silence has no peak to divide by.
  if (most <= 0) return;
  const float k = peak / most;
  for (float& v : buffer) v *= k;
}

std::vector<std::int16_t> ToPcm(const Buffer& buffer) {
  std::vector<std::int16_t> out(buffer.size());
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // Clamping first keeps overlapping tones that sum past 1 from overflowing 16 bits.
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f));
  }
  return out;
}

}  // namespace facet::sound::synth
