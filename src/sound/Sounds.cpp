#include "sound/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/World.h"
#include "platform/services/Services.h"
#include "sound/Synth.h"

namespace facet::sound {
namespace {

using synth::Add;
using synth::Buffer;
using synth::Note;
using synth::Tone;
using synth::Wave;

// Notes by name, as semitones from A4.
constexpr int C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22;

// Every effect: its name, its rules in the mix, and how it is made (normalised to peak 1; the
// rules' gain sets its level).
struct Recipe {
  Sfx sfx;
  std::string_view name;
  ClipRules rules;
  Buffer (*make)();
};

Buffer Made(std::initializer_list<std::pair<float, Tone>> tones) {
  Buffer b;
  for (const auto& [at, tone] : tones) Add(b, at, tone);
  return b;
}

// A soft pat: a short low thump under a breath of noise.
Buffer Print() {
  return Made({{0, {.wave = Wave::Sine, .from = 190, .to = 120, .seconds = 0.06f, .decay = 0.018f}},
               {0, {.wave = Wave::Noise, .from = 1800, .seconds = 0.03f, .decay = 0.008f, .gain = 0.5f}}});
}

// A bright tink; its pitch is set per play by the gate's number.
Buffer GateHit() {
  return Made({{0, {.from = Note(E6), .seconds = 0.09f, .decay = 0.03f}},
               {0, {.from = Note(E6) * 2.01f, .seconds = 0.05f, .decay = 0.015f, .gain = 0.35f}}});
}

// Two rising notes, round and happy.
Buffer CountGate() {
  return Made({{0, {.wave = Wave::Triangle, .from = Note(C6), .seconds = 0.09f, .decay = 0.08f}},
               {0.08f, {.wave = Wave::Triangle, .from = Note(G6), .seconds = 0.16f, .decay = 0.09f}},
               {0.08f, {.from = Note(G6) * 2, .seconds = 0.12f, .decay = 0.05f, .gain = 0.25f}}});
}

// A swelling sweep upward: power.
Buffer PowerGate() {
  return Made({{0,
                {.wave = Wave::Saw,
                 .from = 160,
                 .to = 640,
                 .seconds = 0.26f,
                 .attack = 0.03f,
                 .decay = 0.2f,
                 .gain = 0.5f,
                 .vibratoHz = 18,
                 .vibratoDepth = 0.03f}},
               {0,
                {.wave = Wave::Noise,
                 .from = 600,
                 .to = 4000,
                 .seconds = 0.26f,
                 .attack = 0.08f,
                 .decay = 0.15f,
                 .gain = 0.6f}}});
}

// Falling, out of tune: that gate took something away.
Buffer WrongGate() {
  return Made(
      {{0, {.wave = Wave::Square, .from = 330, .to = 150, .seconds = 0.32f, .decay = 0.2f}},
       {0, {.wave = Wave::Square, .from = 349, .to = 159, .seconds = 0.32f, .decay = 0.2f, .gain = 0.8f}}});
}

// A dull metallic clink.
Buffer LockDrain() {
  return Made({{0, {.from = 720, .seconds = 0.07f, .decay = 0.02f, .fmRatio = 1.41f, .fmIndex = 3}},
               {0,
                {.wave = Wave::Noise,
                 .from = 5000,
                 .seconds = 0.02f,
                 .decay = 0.005f,
                 .gain = 0.4f,
                 .highPass = true}}});
}

// A clunk, then a chime going up.
Buffer LockOpen() {
  return Made({{0, {.wave = Wave::Sine, .from = 140, .to = 90, .seconds = 0.08f, .decay = 0.03f}},
               {0.05f, {.from = Note(A5), .seconds = 0.18f, .decay = 0.08f, .fmRatio = 3, .fmIndex = 1}},
               {0.12f, {.from = Note(E6), .seconds = 0.24f, .decay = 0.1f, .fmRatio = 3, .fmIndex = 1}}});
}

// A small pew.
Buffer Shot() { return Made({{0, {.from = 1500, .to = 420, .seconds = 0.08f, .decay = 0.035f}}}); }

// A hollow thud.
Buffer BarrelHit() {
  return Made({{0, {.from = 130, .to = 80, .seconds = 0.1f, .decay = 0.035f}},
               {0, {.wave = Wave::Noise, .from = 900, .seconds = 0.05f, .decay = 0.015f, .gain = 0.6f}}});
}

// A tumble: noise falling away over a low drop.
Buffer BarrelFall() {
  return Made(
      {{0, {.wave = Wave::Noise, .from = 2500, .to = 300, .seconds = 0.42f, .decay = 0.14f}},
       {0, {.wave = Wave::Triangle, .from = 220, .to = 55, .seconds = 0.36f, .decay = 0.12f, .gain = 0.8f}}});
}

// The coin: two quick high notes.
Buffer Money() {
  return Made(
      {{0, {.wave = Wave::Square, .from = Note(B5) * 2, .seconds = 0.06f, .decay = 0.1f, .gain = 0.6f}},
       {0.055f,
        {.wave = Wave::Square, .from = Note(E6) * 2, .seconds = 0.2f, .decay = 0.08f, .gain = 0.6f}}});
}

// A rush of air, and a bell.
Buffer Finish() {
  return Made({{0,
                {.wave = Wave::Noise,
                 .from = 400,
                 .to = 3000,
                 .seconds = 0.45f,
                 .attack = 0.2f,
                 .decay = 0.3f,
                 .gain = 0.5f}},
               {0.25f, {.from = Note(C5), .seconds = 0.7f, .decay = 0.3f, .fmRatio = 3.5f, .fmIndex = 2}},
               {0.25f, {.from = Note(G5), .seconds = 0.7f, .decay = 0.3f, .gain = 0.5f}}});
}

// A rubbery squeak; higher as the collectable swells.
Buffer FinalSwell() {
  return Made({{0,
                {.wave = Wave::Triangle,
                 .from = 260,
                 .to = 520,
                 .seconds = 0.13f,
                 .attack = 0.01f,
                 .decay = 0.08f,
                 .vibratoHz = 30,
                 .vibratoDepth = 0.04f}}});
}

// A fanfare: up the major chord, the top note held.
Buffer Win() {
  Buffer b;
  const int notes[] = {C5, E5, G5, C6};
  for (int i = 0; i < 4; ++i) {
    const float at = 0.11f * static_cast<float>(i);
    const float hold = i == 3 ? 0.6f : 0.14f;
    Add(b, at,
        {.wave = Wave::Triangle, .from = Note(notes[i]), .seconds = hold, .decay = i == 3 ? 0.35f : 0.1f});
    Add(b, at, {.from = Note(notes[i]) * 2, .seconds = hold, .decay = 0.08f, .gain = 0.25f});
  }
  Add(b, 0.33f, {.wave = Wave::Square, .from = Note(C5) / 2, .seconds = 0.6f, .decay = 0.3f, .gain = 0.35f});
  return b;
}

// A sizzle that flutters.
Buffer Melt() {
  return Made({{0,
                {.wave = Wave::Noise,
                 .from = 3000,
                 .seconds = 0.2f,
                 .attack = 0.02f,
                 .decay = 0.08f,
                 .vibratoHz = 40,
                 .vibratoDepth = 0.5f,
                 .highPass = true}}});
}

// A sparkle: two bell notes.
Buffer ArenaDiamond() {
  return Made(
      {{0, {.from = Note(G6), .seconds = 0.25f, .decay = 0.09f, .fmRatio = 2.76f, .fmIndex = 1.5f}},
       {0.07f, {.from = Note(C6) * 2, .seconds = 0.3f, .decay = 0.1f, .fmRatio = 2.76f, .fmIndex = 1.5f}}});
}

// A level-up run of four notes.
Buffer MachineLevelUp() {
  Buffer b;
  const int notes[] = {G5 - 12, B5 - 12, D5, G5};
  for (int i = 0; i < 4; ++i) {
    Add(b, 0.075f * static_cast<float>(i),
        {.wave = Wave::Square,
         .from = Note(notes[i]),
         .seconds = i == 3 ? 0.3f : 0.08f,
         .decay = 0.12f,
         .gain = 0.7f});
  }
  return b;
}

// A light click.
Buffer Button() {
  return Made({{0, {.from = 1000, .to = 700, .seconds = 0.04f, .decay = 0.012f}},
               {0, {.wave = Wave::Noise, .from = 6000, .seconds = 0.01f, .decay = 0.003f, .gain = 0.5f}}});
}

// A knock and a ding: the arrow has stopped.
Buffer ArrowStop() {
  return Made({{0, {.wave = Wave::Noise, .from = 1200, .seconds = 0.04f, .decay = 0.01f}},
               {0.01f, {.wave = Wave::Triangle, .from = Note(A5), .seconds = 0.25f, .decay = 0.1f}},
               {0.01f, {.from = Note(E6), .seconds = 0.2f, .decay = 0.06f, .gain = 0.4f}}});
}

// A tiny tick, one per step of the counter.
Buffer CoinTick() { return Made({{0, {.from = 2900, .seconds = 0.03f, .decay = 0.008f}}}); }

// A swoosh up into a soft chord: something to look at.
Buffer OfferOpen() {
  return Made(
      {{0,
        {.from = 380,
         .to = 1150,
         .seconds = 0.2f,
         .attack = 0.02f,
         .decay = 0.12f,
         .vibratoHz = 9,
         .vibratoDepth = 0.02f}},
       {0.16f, {.wave = Wave::Triangle, .from = Note(E5), .seconds = 0.3f, .decay = 0.12f, .gain = 0.6f}},
       {0.16f, {.wave = Wave::Triangle, .from = Note(A5), .seconds = 0.3f, .decay = 0.12f, .gain = 0.6f}}});
}

const std::array<Recipe, kSfxCount> kRecipes = {{
    {Sfx::Print,
     "Print",
     {.gain = 0.2f, .minGap = 0.04f, .maxVoices = 3, .priority = 0, .pitchJitter = 0.15f, .gainJitter = 0.5f},
     Print},
    {Sfx::GateHit, "GateHit", {.gain = 0.4f, .minGap = 0.05f, .maxVoices = 3, .priority = 1}, GateHit},
    {Sfx::CountGate, "CountGate", {.gain = 0.7f, .minGap = 0.1f, .maxVoices = 2, .priority = 4}, CountGate},
    {Sfx::PowerGate, "PowerGate", {.gain = 0.6f, .minGap = 0.1f, .maxVoices = 2, .priority = 4}, PowerGate},
    {Sfx::WrongGate, "WrongGate", {.gain = 0.5f, .minGap = 0.1f, .maxVoices = 2, .priority = 4}, WrongGate},
    {Sfx::LockDrain,
     "LockDrain",
     {.gain = 0.35f, .minGap = 0.06f, .maxVoices = 2, .priority = 1, .pitchJitter = 0.05f},
     LockDrain},
    {Sfx::LockOpen, "LockOpen", {.gain = 0.6f, .minGap = 0.1f, .maxVoices = 2, .priority = 3}, LockOpen},
    {Sfx::Shot,
     "Shot",
     {.gain = 0.22f, .minGap = 0.07f, .maxVoices = 2, .priority = 1, .pitchJitter = 0.06f},
     Shot},
    {Sfx::BarrelHit,
     "BarrelHit",
     {.gain = 0.4f, .minGap = 0.05f, .maxVoices = 3, .priority = 1, .pitchJitter = 0.08f},
     BarrelHit},
    {Sfx::BarrelFall,
     "BarrelFall",
     {.gain = 0.5f, .minGap = 0.08f, .maxVoices = 2, .priority = 2},
     BarrelFall},
    {Sfx::Money, "Money", {.gain = 0.25f, .minGap = 0.05f, .maxVoices = 3, .priority = 2}, Money},
    {Sfx::Finish, "Finish", {.gain = 0.6f, .minGap = 0.5f, .maxVoices = 1, .priority = 4}, Finish},
    {Sfx::FinalSwell,
     "FinalSwell",
     {.gain = 0.35f, .minGap = 0.06f, .maxVoices = 2, .priority = 1},
     FinalSwell},
    {Sfx::Win, "Win", {.gain = 0.7f, .minGap = 1, .maxVoices = 1, .priority = 5}, Win},
    {Sfx::Melt,
     "Melt",
     {.gain = 0.25f, .minGap = 0.06f, .maxVoices = 3, .priority = 0, .pitchJitter = 0.1f, .gainJitter = 0.3f},
     Melt},
    {Sfx::ArenaDiamond,
     "ArenaDiamond",
     {.gain = 0.5f, .minGap = 0.05f, .maxVoices = 3, .priority = 3},
     ArenaDiamond},
    {Sfx::MachineLevelUp,
     "MachineLevelUp",
     {.gain = 0.4f, .minGap = 0.2f, .maxVoices = 1, .priority = 4},
     MachineLevelUp},
    {Sfx::Button, "Button", {.gain = 0.45f, .minGap = 0.03f, .maxVoices = 2, .priority = 5}, Button},
    {Sfx::ArrowStop, "ArrowStop", {.gain = 0.6f, .minGap = 0.2f, .maxVoices = 1, .priority = 5}, ArrowStop},
    {Sfx::CoinTick,
     "CoinTick",
     {.gain = 0.25f, .minGap = 0.045f, .maxVoices = 2, .priority = 2, .pitchJitter = 0.03f},
     CoinTick},
    {Sfx::OfferOpen, "OfferOpen", {.gain = 0.5f, .minGap = 0.2f, .maxVoices = 1, .priority = 4}, OfferOpen},
}};

// The menu loop: a plucked arpeggio over soft chords and a bass, four bars of C, A minor, F and
// G at 100 beats a minute. Notes that ring past the end come in again at the start, so the loop
// has no seam.
constexpr float kBeat = 0.6f;
constexpr float kMusicSeconds = 16 * kBeat;

struct MusicNote {
  float at;
  Tone tone;
};

// The loop's notes in the order they are mixed (a float sum: the order is part of the sound).
std::vector<MusicNote> MusicNotes() {
  struct Chord {
    int root;      // the bass, from A4
    int tones[3];  // the arpeggio, from A4
  };
  const Chord chords[] = {{C5 - 24, {C5, E5, G5}},
                          {A5 - 36, {A5 - 12, C5, E5}},
                          {C5 - 31, {C5 - 7, A5 - 12, C5}},
                          {C5 - 29, {D5 - 5, B5 - 12, D5}}};
  std::vector<MusicNote> notes;
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = chords[bar];
    const float start = static_cast<float>(bar) * 4 * kBeat;
    notes.push_back({start,
                     {.wave = Wave::Triangle,
                      .from = Note(c.root),
                      .seconds = 3.8f * kBeat,
                      .attack = 0.02f,
                      .decay = 1.2f,
                      .gain = 0.5f}});
    for (int tone : c.tones) {
      notes.push_back({start,
                       {.wave = Wave::Sine,
                        .from = Note(tone),
                        .seconds = 4 * kBeat,
                        .attack = 0.4f,
                        .decay = 2.5f,
                        .gain = 0.08f,
                        .vibratoHz = 4,
                        .vibratoDepth = 0.002f}});
    }
    const int pattern[] = {0, 1, 2, 1, 0, 2, 1, 2};  // eighth notes
    for (int step = 0; step < 8; ++step) {
      const int tone = c.tones[pattern[step]] + (step >= 4 && step % 2 == 1 ? 12 : 0);
      notes.push_back({start + static_cast<float>(step) * kBeat / 2,
                       {.wave = Wave::Triangle,
                        .from = Note(tone),
                        .seconds = 0.9f,
                        .attack = 0.005f,
                        .decay = 0.22f,
                        .gain = 0.28f}});
    }
  }
  return notes;
}

Buffer EmptyMusic() { return Buffer(static_cast<std::size_t>(kMusicSeconds * synth::kRate), 0.0f); }

Buffer Music() {
  Buffer b = EmptyMusic();
  for (const MusicNote& n : MusicNotes()) Add(b, n.at, n.tone, true);
  return b;
}

constexpr ClipRules kMusicRules{.gain = 0.32f, .maxVoices = 1, .priority = 0};

// A finished buffer as a clip: normalised, and as 16-bit samples when the service plays them.
AudioClip ClipOf(std::string_view name, const ClipRules& rules, Buffer b, bool withSamples) {
  AudioClip clip{.name = std::string(name), .seconds = 0, .sampleRate = synth::kRate, .rules = rules};
  synth::Normalize(b, 0.95f);
  clip.seconds = static_cast<float>(b.size()) / synth::kRate;
  if (withSamples) clip.samples = synth::ToPcm(b);
  return clip;
}

const Recipe& RecipeOf(Sfx sfx) { return kRecipes[static_cast<std::size_t>(sfx)]; }

AudioClip ClipFrom(std::string_view name, const ClipRules& rules, Buffer (*make)(), float seconds,
                   bool withSamples) {
  AudioClip clip{.name = std::string(name), .seconds = seconds, .sampleRate = synth::kRate, .rules = rules};
  if (!withSamples && seconds > 0) return clip;
  return ClipOf(name, rules, make(), withSamples);
}

// The effects' lengths, worked out once so that a silent service need not synthesize them.
float LengthOf(Sfx sfx) {
  static const std::array<float, kSfxCount> lengths = [] {
    std::array<float, kSfxCount> out{};
    for (const Recipe& r : kRecipes) {
      out[static_cast<std::size_t>(r.sfx)] = static_cast<float>(r.make().size()) / synth::kRate;
    }
    return out;
  }();
  return lengths[static_cast<std::size_t>(sfx)];
}

}  // namespace

std::string_view Name(Sfx sfx) { return RecipeOf(sfx).name; }

AudioClip MakeClip(Sfx sfx, bool withSamples) {
  const Recipe& r = RecipeOf(sfx);
  return ClipFrom(r.name, r.rules, r.make, withSamples ? 0 : LengthOf(sfx), withSamples);
}

AudioClip MakeMusic(bool withSamples) {
  return ClipFrom(kMenuMusic, kMusicRules, Music, withSamples ? 0 : kMusicSeconds, withSamples);
}

void Load(AudioService& audio) {
  Loader loader;  // every part at once
  while (loader.Step(audio)) {
  }
}

bool Loader::Step(AudioService& audio) {
  if (audio.FindClip(kMenuMusic) != kNoClip) return false;
  const bool samples = audio.wantsSamples();
  if (effects_ < kRecipes.size()) {
    audio.AddClip(MakeClip(kRecipes[effects_++].sfx, samples));
    if (effects_ == kRecipes.size()) audio.SetButtonClip(audio.FindClip(Name(Sfx::Button)));
    return true;
  }
  if (!samples) {
    audio.SetMusic(audio.AddClip(MakeMusic(false)));
    return false;
  }
  if (music_.empty()) music_ = EmptyMusic();
  static const std::vector<MusicNote> notes = MusicNotes();
  if (notes_ < notes.size()) {
    // A long note in pieces: one part stays well inside a frame of a slow phone.
    constexpr std::size_t kPieceSamples = 4096;
    if (!mixing_) mixing_.emplace(music_, notes[notes_].at, notes[notes_].tone, true);
    if (!mixing_->Mix(kPieceSamples)) {
      mixing_.reset();
      ++notes_;
    }
    return true;
  }
  audio.SetMusic(audio.AddClip(ClipOf(kMenuMusic, kMusicRules, std::move(music_), true)));
  music_ = {};
  return false;
}

namespace {

// Everything at once, unless a Loader has begun: then what it has not reached yet stays silent.
void LoadUnlessBegun(AudioService& audio) {
  if (audio.FindClip(Name(kRecipes[0].sfx)) == kNoClip) Load(audio);
}

}  // namespace

void Play(World& world, Sfx sfx, float value) {
  AudioService* audio = world.services().audio.get();
  if (!audio) return;
  LoadUnlessBegun(*audio);
  float pitch = 1;
  switch (sfx) {
    // A third of a semitone per number: an octave up at 36, down to two thirds at -12.
    case Sfx::GateHit: pitch = std::pow(2.0f, std::clamp(value, -12.0f, 36.0f) / 36.0f); break;
    case Sfx::FinalSwell: pitch = 1 + std::clamp(value, 0.0f, 1.0f); break;
    default: break;
  }
  audio->Play(audio->FindClip(Name(sfx)), 1, pitch);
}

void SetMenuMusic(World& world, bool wanted) {
  AudioService* audio = world.services().audio.get();
  if (!audio) return;
  LoadUnlessBegun(*audio);
  audio->SetMusicWanted(wanted);
}

}  // namespace facet::sound
