// What the player hears: one short effect for each moment of the game, and a light music loop
// for the menus. Every sound is synthesized from code when the audio service is first used, so
// the game ships no sound files.
//
// Game code plays a moment with one call, `sound::Play(world(), Sfx::GateHit, amount)`. Each
// effect's rules keep the mix soft: a print is quiet and thinned out (a full stack presses
// hundreds a second; a few dozen are heard, varied in pitch), hits that come in bursts have a
// shortest gap, and the big moments (a gate passed, the win) have the highest priority for a
// voice. Playing never changes the game, and draws nothing from its random source.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/services/Audio.h"
#include "sound/Synth.h"

namespace facet {
class World;
}  // namespace facet

namespace facet::sound {

enum class Sfx {
  Print,           // a diamond pressed a print into the road
  GateHit,         // a diamond or a bullet raised a gate's number: value = the new number
  CountGate,       // the vehicle drove through a Count gate
  PowerGate,       // ... a Power gate
  WrongGate,       // ... a gate with a negative number
  LockDrain,       // a hit took power off a gate's lock
  LockOpen,        // a lock ran out and the gate opened
  Shot,            // a bullet fired
  BarrelHit,       // a hit took a point off a barrel
  BarrelFall,      // a barrel emptied and fell
  Money,           // a money piece picked up
  Finish,          // the finish line crossed
  FinalSwell,      // a final collectable swelled: value = how swollen, 0..1
  Win,             // the level won
  Melt,            // a field diamond started melting in a polishing volume
  ArenaDiamond,    // a full bar won a diamond in the arena
  MachineLevelUp,  // the weapon machine reached its next level
  Button,          // a screen button pressed
  ArrowStop,       // the multiplier arrow stopped
  CoinTick,        // the coin counter counted up by one step
  OfferOpen,       // an offer's screen opened
};
inline constexpr int kSfxCount = static_cast<int>(Sfx::OfferOpen) + 1;
inline constexpr std::string_view kMenuMusic = "MenuMusic";

std::string_view Name(Sfx sfx);

// Plays the moment's effect through the world's audio service (nothing when it has none).
void Play(World& world, Sfx sfx, float value = 0);
// The menu music plays (fading in) while wanted and the player's music switch is on.
void SetMenuMusic(World& world, bool wanted);

// Registers every effect, the music and the button press with `audio`; the first call does the
// work, later ones find it done. Samples are synthesized only for a service that plays them.
void Load(AudioService& audio);

// The same registrations a part at a time (an effect, or a piece of one note of the music), so
// that a page can spread them over its first frames instead of holding its first step for them.
// Once a loader has begun, Play and SetMenuMusic no longer do it all at once: a clip not yet
// registered is not heard, and the music starts when it is ready.
class Loader {
 public:
  Loader() = default;
  Loader(const Loader&) = delete;  // the note being mixed writes into this loader's music
  Loader& operator=(const Loader&) = delete;

  // Does the next part; false once every clip is registered.
  bool Step(AudioService& audio);

 private:
  std::size_t effects_ = 0;  // effects registered
  std::vector<float> music_;
  std::size_t notes_ = 0;               // of the music, mixed in
  std::optional<synth::Mixer> mixing_;  // the note being mixed, into music_
};

// One effect or the music as registered: its rules, length and (when asked) its samples.
AudioClip MakeClip(Sfx sfx, bool withSamples);
AudioClip MakeMusic(bool withSamples);

}  // namespace facet::sound
