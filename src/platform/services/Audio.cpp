/*
 * Decides which sounds play on a fixed set of voices and fades a music loop in and out. Play puts
 * a request through its clip's rules, picks a voice, makes room in the mix and only then calls
 * StartVoice. Time is clock_, which Pump advances by each frame's dt, so gaps, voice ends and
 * fades are measured in pumped time.
 */
#include "platform/services/Audio.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace facet {

// A name is registered once: adding it again returns the first id and ignores the new clip. Ids
// index both clips_ and lastPlay_, so the two must grow together.
ClipId AudioService::AddClip(AudioClip clip) {
  if (ClipId found = FindClip(clip.name); found != kNoClip) return found;
  const auto id = static_cast<ClipId>(clips_.size());
  // Comes before the move below, which may leave clip.name empty.
  byName_.emplace(clip.name, id);
  clips_.push_back(std::move(clip));
  // Minus infinity lets the first play pass any finite minGap, even at clock 0.
  lastPlay_.push_back(-std::numeric_limits<double>::infinity());
  Upload(id, clips_.back());
  return id;
}

ClipId AudioService::FindClip(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? kNoClip : it->second;
}

const AudioClip* AudioService::clip(ClipId id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= clips_.size()) return nullptr;
  return &clips_[static_cast<std::size_t>(id)];
}

int AudioService::busyVoices() const {
  return static_cast<int>(std::count_if(std::begin(voices_), std::end(voices_),
                                        [this](const Voice& v) { return v.endsAt > clock_; }));
}

// A free voice, else the busy one of the lowest priority not above `priority`, oldest first.
int AudioService::PickVoice(int priority) const {
  int best = -1;
  for (int i = 0; i < kVoices; ++i) {
    const Voice& v = voices_[i];
    if (v.endsAt <= clock_) return i;
    // An equal priority may be taken over, a higher one not. With all voices busy at priorities 1,
    // 2 or 3, a request of 2 takes the oldest 1, and a request of 0 gets -1.
    if (v.priority > priority) continue;
    if (best < 0 || v.priority < voices_[best].priority ||
        (v.priority == voices_[best].priority && v.startedAt < voices_[best].startedAt)) {
      best = i;
    }
  }
  return best;
}

bool AudioService::Play(ClipId id, float gain, float pitch) {
  const AudioClip* c = clip(id);
  if (!c || !soundOn_ || !Ready()) return false;
  const ClipRules& rules = c->rules;
  const auto index = static_cast<std::size_t>(id);
  // Refused plays do not update lastPlay_, so repeated requests cannot stretch the gap.
  if (clock_ - lastPlay_[index] < static_cast<double>(rules.minGap)) return false;
  const auto ofThisClip = std::count_if(std::begin(voices_), std::end(voices_),
                                        [&](const Voice& v) { return v.clip == id && v.endsAt > clock_; });
  if (ofThisClip >= rules.maxVoices) return false;
  const int voice = PickVoice(rules.priority);
  if (voice < 0) return false;

  if (rules.pitchJitter > 0) pitch *= 1 + random_.Range(-rules.pitchJitter, rules.pitchJitter);
  // Gain jitter only lowers: 0.2 gives a factor from 0.8 to 1, while a pitch jitter of 0.1 gives
  // 0.9 to 1.1.
  if (rules.gainJitter > 0) gain *= 1 - random_.Range(0.0f, rules.gainJitter);
  pitch = std::clamp(pitch, 0.25f, 4.0f);
  gain = std::clamp(gain * rules.gain, 0.0f, 1.0f);

  // Room in the mix: the voice being taken gives its level back, and voices of a lower priority
  // make way, weakest and oldest first; nothing stops unless the play then fits.
  // On the stack: a play is a step's business, and a burst of them should not ask for memory.
  std::array<int, kVoices> makeWay;
  std::size_t ways = 0;
  float sounding = 0;
  for (int i = 0; i < kVoices; ++i) {
    if (i == voice || voices_[i].endsAt <= clock_) continue;
    sounding += voices_[i].gain;
    if (voices_[i].priority < rules.priority) makeWay[ways++] = i;
  }
  std::sort(makeWay.begin(), makeWay.begin() + static_cast<std::ptrdiff_t>(ways), [this](int a, int b) {
    const Voice &x = voices_[a], &y = voices_[b];
    return x.priority != y.priority ? x.priority < y.priority : x.startedAt < y.startedAt;
  });
  std::size_t giving = 0;
  while (kHeadroom - sounding < gain && giving < ways) sounding -= voices_[makeWay[giving++]].gain;
  const float room = kHeadroom - sounding;
  // A play may be turned down to a quarter of its gain, no further. At gain 0.8 a room of 0.3
  // plays at 0.3, but a room of 0.1 is under 0.2 and is refused.
  if (room < gain * 0.25f) return false;
  gain = std::min(gain, room);
  for (std::size_t i = 0; i < giving; ++i) Stop(makeWay[i]);
  if (voices_[voice].endsAt > clock_) Stop(voice);

  Voice& v = voices_[voice];
  // Pitch shortens the sound: a 2 second clip at pitch 2 ends after 1 second. The clamp above
  // keeps the divisor at 0.25 or more.
  v = {.clip = id,
       .priority = rules.priority,
       .gain = gain,
       .startedAt = clock_,
       .endsAt = clock_ + static_cast<double>(c->seconds / pitch)};
  lastPlay_[index] = clock_;
  StartVoice(voice, id, gain, pitch);
  return true;
}

void AudioService::Stop(int voice) {
  StopVoice(voice);
  voices_[voice] = {};
}

// Switching off cuts the sounding voices at once; switching on brings none back. Music is not
// touched here, as Pump goes by musicOn_.
void AudioService::SetSoundOn(bool on) {
  soundOn_ = on;
  if (on) return;
  for (int i = 0; i < kVoices; ++i) {
    if (voices_[i].endsAt > clock_) Stop(i);
  }
}

void AudioService::Pump(float dt) {
  clock_ += static_cast<double>(dt);
  const AudioClip* loop = clip(music_);
  const bool want = loop && musicWanted_ && musicOn_ && Ready();
  const float step = dt / kMusicFadeSeconds;
  // A frame lasting a tenth of the fade moves the level by 0.1. A change of mind midway turns the
  // fade round from where it stands, without a jump.
  musicLevel_ = want ? std::min(1.0f, musicLevel_ + step) : std::max(0.0f, musicLevel_ - step);
  const float gain = musicLevel_ * (loop ? loop->rules.gain : 0);
  // Music starts once the level rises above 0 and stops only when it is back at 0, so the fade-out
  // is heard. musicPlaying_ keeps start and stop to one call each per run.
  if (musicLevel_ > 0 && !musicPlaying_) {
    StartMusic(music_, gain);
    musicPlaying_ = true;
  } else if (musicLevel_ > 0) {
    SetMusicGain(gain);
  } else if (musicPlaying_) {
    StopMusic();
    musicPlaying_ = false;
  }
}

int RecordingAudio::Count(std::string_view name) const {
  return static_cast<int>(
      std::count_if(played_.begin(), played_.end(), [&](const Played& p) { return p.clip == name; }));
}

void RecordingAudio::StartVoice(int /*voice*/, ClipId id, float gain, float pitch) {
  // Play has already found the clip, so the lookup is not null on that path. The gain and pitch
  // kept are the final ones, after jitter and the fit into the mix.
  played_.push_back({.clip = clip(id)->name, .gain = gain, .pitch = pitch, .at = clock()});
}

}  // namespace facet
