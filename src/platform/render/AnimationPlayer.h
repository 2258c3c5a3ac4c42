// Plays named clips on an object: the win screen's swinging arrow, and whatever else moves on
// a timeline and calls the game at set moments.
//
// A clip has a length, a loop flag, a pose function that places the object at a clip time, and
// events: game operations called when playback passes their time. Each frame the player
// advances by the scaled frame time times `speed` (0 freezes it where it is). An event fires
// exactly once per pass over its time, even when one frame passes several events or several
// loops; the events of a frame fire in playback order. A pass covers [start, length]: an event
// at 0 fires on the first frame of each pass, one at the length at its end.
//
// An event may call Play or Stop on its own player; the events left in that frame then do not
// fire. It may Destroy its object (deferred), but never DestroyNow it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace facet {

struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::function<void()> action;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds; more than 0
  bool loop = false;
  std::vector<AnimationEvent> events;
  // Places the object at a clip time; called on Play and whenever the time moves. May be empty.
  std::function<void(GameObject& object, float time)> pose;
};

class AnimationPlayer : public Component {
 public:
  float speed = 1;  // playback rate; 0 freezes, below 0 counts as 0
  // Played from its start each time the player becomes active and enabled (and at its start
  // step if nothing has played by then, for fields set after AddComponent); empty for none.
  std::string defaultClip;

  // Adds a clip, or replaces the one of the same name.
  void AddClip(AnimationClip clip);
  bool HasClip(const std::string& name) const;

  // Starts a clip at a point of its length (0..1), without firing the events before it.
  // An unknown name is a content fault: logged, and playback stays as it was.
  void Play(const std::string& name, float normalizedTime = 0);
  // Stops where it is; the pose stays.
  void Stop();

  // True from Play until Stop or the end of a clip that does not loop.
  bool isPlaying() const { return playing_; }
  // The clip played last; empty before the first Play.
  const std::string& currentClip() const;
  // Seconds into the current pass, 0..length.
  float time() const { return time_; }
  // Fraction of the current pass, 0..1.
  float normalizedTime() const;
  // Passes completed since Play (a clip that does not loop completes at most one).
  int passes() const { return passes_; }

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  // Fires the events of the current clip in [from, to), or [from, to] when `closed`. False when
  // an event stopped, restarted or destroyed this player.
  bool FireEvents(float from, float to, bool closed);
  void Pose();

  std::vector<AnimationClip> clips_;
  int current_ = -1;
  bool playing_ = false;
  float time_ = 0;
  int passes_ = 0;
  unsigned playCount_ = 0;  // changes on every Play and Stop, so events can tell
};

}  // namespace facet
