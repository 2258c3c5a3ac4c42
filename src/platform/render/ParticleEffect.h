// A particle effect: the coin bursts, the box-opening puff, the win celebration.
//
// Playing emits `burstCount` particles at once and then `rate` particles a second for
// `duration` seconds (again and again when it loops). Each particle leaves the object's world
// position in a direction within `spread` degrees of the object's up, at `speed`, falls with
// `gravity`, and dies after `lifetime`. The directions come from the effect's own seeded
// generator, so a run plays the same every time. The renderer draws `particles()`; it may fade
// them by age / lifetime.
//
// Stopping ends the emission at once; particles already out live on unless cleared. Like every
// component, the effect stands still while its object is inactive or it is disabled.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
};

// What an effect emits and how its particles fly. A template writes one with designated
// initializers, naming only what differs from these defaults:
//   effect.Set({.duration = 0.2f, .rate = 0, .burstCount = 24, .color = Color::Hex(0x40c057)});
struct ParticleSettings {
  // Emission.
  float duration = 1;  // seconds of one emission cycle
  bool loop = false;
  bool playOnEnable = false;  // plays each time it becomes active and enabled, and at its start
  float rate = 10;            // particles per second while emitting
  int burstCount = 0;         // particles at the start of each cycle
  int maxParticles = 500;     // emission pauses while this many are alive
  // Particles.
  float lifetime = 1;  // seconds
  float speed = 1;     // world units per second
  float spread = 180;  // degrees off the object's up; 180 sends them every way
  float gravity = 0;   // downward acceleration, world units per second squared
  float size = 0.1f;   // world units
  Color color = Color::White();
  std::uint32_t seed = 1;
};

class ParticleEffect : public Component, public ParticleSettings {
 public:
  // Takes every setting at once.
  void Set(const ParticleSettings& settings) { static_cast<ParticleSettings&>(*this) = settings; }

  // Starts from the beginning unless already playing.
  void Play();
  // Ends the emission; `clear` also removes the particles that are out.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }

  // From Play until Stop, or until a cycle that does not loop has ended and its last particle died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // Seconds since the last Play.
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Particles emitted since the last Play.
  int emittedCount() const { return emitted_; }

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Emit(int count);
  void EmitByRate(float cycleTime);
  float NextUnit();  // in [0, 1)

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0;
  float cycleTime_ = 0;
  int rateEmitted_ = 0;  // particles `rate` has emitted in this cycle
  int emitted_ = 0;
  std::uint32_t state_ = 0;
  bool seeded_ = false;
  bool everPlayed_ = false;
};

}  // namespace facet
