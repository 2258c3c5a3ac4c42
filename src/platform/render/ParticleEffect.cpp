#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

namespace facet {

void ParticleEffect::Play() {
  if (playing_) return;
  everPlayed_ = true;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  cycleTime_ = 0;
  rateEmitted_ = 0;
  emitted_ = 0;
  Emit(burstCount);
}

void ParticleEffect::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleEffect::OnEnable() {
  if (playOnEnable) {
    Stop(true);
    Play();
  }
}

// Fields set after AddComponent on a live object miss OnEnable; the start step catches them.
void ParticleEffect::OnStart() {
  if (playOnEnable && !everPlayed_) Play();
}

void ParticleEffect::OnUpdate() {
  const float dt = DeltaTime();
  if (dt <= 0) return;

  // Age and move what is out first, so new particles start at the emitter this frame.
  const Vec3 fall = Vec3::Down() * (gravity * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += fall;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });

  if (!playing_) return;
  time_ += dt;
  if (emitting_) {
    if (duration <= 0) {
      emitting_ = false;  // a burst only
    } else {
      const float cycle = std::max(duration, 1e-3f);  // keeps the loop below short
      cycleTime_ += dt;
      while (cycleTime_ >= cycle) {
        EmitByRate(cycle);  // the rest of the cycle that just ended
        if (!loop) {
          emitting_ = false;
          break;
        }
        cycleTime_ -= cycle;
        rateEmitted_ = 0;
        Emit(burstCount);
      }
      if (emitting_) EmitByRate(cycleTime_);
    }
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

// Counts from the start of the cycle rather than adding fractions each frame, so a cycle
// emits exactly rate x duration particles.
void ParticleEffect::EmitByRate(float cycleTime) {
  const int due = static_cast<int>(std::floor(rate * cycleTime + 1e-3f));
  if (due > rateEmitted_) {
    Emit(due - rateEmitted_);
    rateEmitted_ = due;
  }
}

void ParticleEffect::Emit(int count) {
  if (count <= 0) return;
  const GameObject& o = gameObject();
  const Vec3 origin = o.position();
  const Quat rotation = o.rotation();
  const float cosSpread = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDegToRad);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the cap of the unit sphere around +y that `spread` allows.
    float cosTheta = 1.0f - NextUnit() * (1.0f - cosSpread);
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = NextUnit() * 2.0f * kPi;
    Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
    particles_.push_back({origin, rotation * local * speed, 0});
    ++emitted_;
  }
}

float ParticleEffect::NextUnit() {
  if (!seeded_) {
    state_ = seed ? seed : 1;
    seeded_ = true;
  }
  // xorshift32: small, fast and the same on every platform.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

}  // namespace facet
