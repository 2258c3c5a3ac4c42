/*
 * Advances one clip at a time and calls its events on the way. OnUpdate splits a frame's time into
 * stretches that end at the clip's length, hands each to FireEvents, and moves the clock only
 * after those events have run. Pose then places the object once, at the final time. Clips are held
 * by index and playCount_ marks each Play or Stop, so event code may change the player while it is
 * being stepped.
 */
#include "platform/render/AnimationPlayer.h"

#include <algorithm>

#include "platform/Assert.h"
#include "platform/Log.h"

namespace facet {

void AnimationPlayer::AddClip(AnimationClip clip) {
  FACET_ASSERT(clip.length > 0 && "an animation clip needs a length");
  if (!(clip.length > 0)) clip.length = 1e-3f;  // release builds: never loop forever on it
  // FireEvents stops at the first event past its range, so it needs this order; the stable sort
  // keeps events of equal time in the order they were given.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  for (auto& c : clips_) {
    if (c.name == clip.name) {
      // Replacing in place keeps the clip's index, so current_ stays valid.
      c = std::move(clip);
      return;
    }
  }
  clips_.push_back(std::move(clip));
}

bool AnimationPlayer::HasClip(const std::string& name) const {
  return std::any_of(clips_.begin(), clips_.end(), [&](const AnimationClip& c) { return c.name == name; });
}

void AnimationPlayer::Play(const std::string& name, float normalizedTime) {
  auto it =
      std::find_if(clips_.begin(), clips_.end(), [&](const AnimationClip& c) { return c.name == name; });
  if (it == clips_.end()) {
    log::Warn("AnimationPlayer on '{}': no clip named '{}'", gameObject().name(), name);
    return;
  }
  current_ = static_cast<int>(it - clips_.begin());
  playing_ = true;
  time_ = Clamp01(normalizedTime) * it->length;
  passes_ = 0;
  ++playCount_;
  Pose();
}

void AnimationPlayer::Stop() {
  playing_ = false;
  ++playCount_;
}

const std::string& AnimationPlayer::currentClip() const {
  static const std::string kNone;
  return current_ >= 0 ? clips_[static_cast<std::size_t>(current_)].name : kNone;
}

float AnimationPlayer::normalizedTime() const {
  if (current_ < 0) return 0;
  // AddClip lets no zero length in, so this division is defined.
  return time_ / clips_[static_cast<std::size_t>(current_)].length;
}

void AnimationPlayer::OnEnable() {
  if (!defaultClip.empty()) Play(defaultClip);
}

void AnimationPlayer::OnStart() {
  if (current_ < 0 && !defaultClip.empty()) Play(defaultClip);
}

void AnimationPlayer::OnUpdate() {
  if (!playing_ || current_ < 0) return;
  float remaining = DeltaTime() * std::max(speed, 0.0f);
  if (remaining <= 0) return;

  float from = time_;
  // Each turn covers one pass. With length 1, a looping clip at 0.9 and 0.25 to advance, the first
  // turn fires [0.9, 1] and leaves 0.15; the second fires [0, 0.15) and ends at 0.15.
  for (;;) {
    // Look the clip up again each pass: an event may have added clips.
    const AnimationClip& clip = clips_[static_cast<std::size_t>(current_)];
    const float length = clip.length;
    const bool loop = clip.loop;
    float to = from + remaining;
    if (to < length) {
      // On false the event has already set the playback state, so neither the time nor the pose
      // may be touched here.
      if (!FireEvents(from, to, false)) return;
      time_ = to;
      break;
    }
    // This frame reaches the end of the pass.
    if (!FireEvents(from, length, true)) return;
    ++passes_;
    if (!loop) {
      time_ = length;
      playing_ = false;
      break;
    }
    remaining = to - length;
    from = 0;
    time_ = 0;
  }
  Pose();
}

// The open end leaves an event exactly at `to` for the next stretch, which starts there, so it
// fires once.
bool AnimationPlayer::FireEvents(float from, float to, bool closed) {
  const Ref<GameObject> self(&gameObject());
  const unsigned play = playCount_;
  const int clipIndex = current_;
  for (std::size_t i = 0; i < clips_[static_cast<std::size_t>(clipIndex)].events.size(); ++i) {
    const AnimationEvent& e = clips_[static_cast<std::size_t>(clipIndex)].events[i];
    if (e.time < from) continue;
    if (e.time > to || (!closed && e.time == to)) break;  // events are sorted by time
    if (!e.action) continue;
    auto action = e.action;  // the event may replace the clip that holds it
    action();
    // The reference is tested first because playCount_ belongs to this component, which may be
    // gone with its object.
    if (!self || playCount_ != play) return false;
  }
  return true;
}

void AnimationPlayer::Pose() {
  const AnimationClip& clip = clips_[static_cast<std::size_t>(current_)];
  if (clip.pose) {
    // The copy keeps the function alive if it replaces its own clip while running.
    auto pose = clip.pose;
    pose(gameObject(), time_);
  }
}

}  // namespace facet
