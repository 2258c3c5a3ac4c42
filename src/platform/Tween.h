// Tweens: values that glide to a target over time.
//
//   world.tweens().Scale(label, Vec3::One() * 1.1f, 0.2f).SetEase(Ease::OutBack).OnComplete([&] { ... });
//   world.tweens().Move(coin, counter, 0.3f).SetDelay(0.2f);
//   world.tweens().Move(vehicle, Axis::Y, startY, fallSpeed);        // one coordinate, the others free
//   world.tweens().To(bar, bar.fill, 1.0f, 0.1f);                     // a field of a component
//   world.tweens().Kill(bar);                                         // stop the tweens of the bar
//
// Every tween has a target: the key that Kill and IsTweening name (an object, a component, a
// material...), and the object it belongs to. A tween keeps running while that object is
// inactive; once the object is destroyed the tween is dropped silently, without its completion
// action, before it could write to freed memory.
//
// Timing. Tweens count the scaled frame time given to Update. A tween waits out its delay, then
// reads its start value (so tweens chained by delays start where the one before left off) and
// runs its duration; the time a step overshoots the delay is spent on the tween. On its last
// step it lands exactly on its end value, calls its update action, then its completion action.
// A tween of duration 0 ends on its first step after the delay. Loops run the tween again from
// its start (Restart) or back and forth (Yoyo, each way one loop); -1 loops forever.
//
// Actions may start and kill tweens freely. A tween started during Update first advances in the
// next Update; killed tweens are freed only after the pass, so no action runs on freed storage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Ease.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace facet {

class GameObject;
class Component;
class TweenSystem;

enum class LoopType : std::uint8_t {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // odd loops run back from the end value to the start value
};

// Rotation tweens read the start as Euler angles each in [0, 360) (Quat::EulerAngles).
enum class RotateMode : std::uint8_t {
  Fast,           // the shortest turn to the target, at an even pace about one axis: 350° to 10° is +20°
  FastBeyond360,  // the Euler angles blend as given: 0° to 360° about y is one full turn
};

enum class Axis : std::uint8_t { X, Y, Z };

// What a tween belongs to: `key` names it for Kill and IsTweening; `owner` is the object whose
// destruction drops it (a zero owner never drops it).
struct TweenTarget {
  const void* key = nullptr;
  ObjectId owner;

  TweenTarget(const GameObject& object);
  TweenTarget(const Component& component);  // owned by the component's object
  TweenTarget(const GameObject* object);
  TweenTarget(const Component* component);
  TweenTarget(const void* anyKey) : key(anyKey) {}  // a material, a list...: nothing to outlive
  TweenTarget(const void* anyKey, ObjectId ownerObject) : key(anyKey), owner(ownerObject) {}
};

// A handle to one tween. Setters change a tween that has not ended and return the handle, so
// they chain; on a dead handle they do nothing. Copies name the same tween.
class Tween {
 public:
  Tween() = default;

  Tween SetEase(Ease ease);
  Tween SetDelay(float seconds);  // before the tween starts; counts from now
  // `loops` runs in all, -1 for ever. The completion action runs after the last.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value, taken when the tween starts.
  Tween SetRelative(bool relative = true);
  // Runs after every step that moved the value, the last one included.
  Tween OnUpdate(std::function<void()> action);
  // Runs once, after the last loop. Not for killed tweens or destroyed owners.
  Tween OnComplete(std::function<void()> action);

  void Kill();
  // Waiting out its delay or running, and its owner alive.
  bool IsAlive() const;

 private:
  friend class TweenSystem;
  Tween(TweenSystem* system, std::uint32_t index, std::uint32_t serial)
      : system_(system), index_(index), serial_(serial) {}

  TweenSystem* system_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t serial_ = 0;  // zero: no tween
};

class TweenSystem {
 public:
  TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;
  ~TweenSystem();

  // Transform tweens. Their target is the object; end values are absolute unless SetRelative.
  Tween Move(GameObject& object, Vec3 position, float duration);           // world position
  Tween Move(GameObject& object, Axis axis, float value, float duration);  // one world coordinate
  Tween LocalMove(GameObject& object, Vec3 position, float duration);
  Tween LocalMove(GameObject& object, Axis axis, float value, float duration);
  Tween Scale(GameObject& object, Vec3 scale, float duration);  // local scale
  Tween Scale(GameObject& object, float uniform, float duration);
  Tween Scale(GameObject& object, Axis axis, float value, float duration);
  // To Euler angles in degrees, world or local.
  Tween Rotate(GameObject& object, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
  Tween LocalRotate(GameObject& object, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
  // Turns by Euler degrees about the object's own axes, full turns included.
  Tween LocalRotateBy(GameObject& object, Vec3 degrees, float duration);
  // Moves to `end` (world) with `jumps` arcs of `height` on the way: each arc rises out-quad and
  // falls in-quad, evenly in time; the ease drives the progress toward `end`.
  Tween Jump(GameObject& object, Vec3 end, float height, int jumps, float duration);

  // Values handed to a setter, from a fixed start value.
  Tween Float(TweenTarget target, float from, float to, float duration, std::function<void(float)> setter);
  Tween Int(TweenTarget target, int from, int to, float duration, std::function<void(int)> setter);
  Tween Vector(TweenTarget target, Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> setter);
  Tween ColorTo(TweenTarget target, Color from, Color to, float duration, std::function<void(Color)> setter);

  // Fields that live as long as the target's owner (a fill fraction, a material's colour); the
  // start value is read from the field when the tween starts. Ints round half away from zero.
  Tween To(TweenTarget target, float& field, float to, float duration);
  Tween To(TweenTarget target, int& field, int to, float duration);
  Tween To(TweenTarget target, Vec2& field, Vec2 to, float duration);
  Tween To(TweenTarget target, Vec3& field, Vec3 to, float duration);
  Tween To(TweenTarget target, Color& field, Color to, float duration);

  // Stops every tween with this key, without completion actions. Returns how many. Keys are
  // only compared, never followed: asking about a destroyed object is safe.
  int Kill(const void* key);
  int Kill(const Component* component) { return Kill(static_cast<const void*>(component)); }
  int Kill(const GameObject& object) { return Kill(static_cast<const void*>(&object)); }
  int Kill(const Component& component) { return Kill(&component); }
  void KillAll();
  // A tween with this key is waiting or running, and its owner is alive.
  bool IsTweening(const void* key) const;
  bool IsTweening(const Component* component) const {
    return IsTweening(static_cast<const void*>(component));
  }
  bool IsTweening(const GameObject& object) const { return IsTweening(static_cast<const void*>(&object)); }
  bool IsTweening(const Component& component) const { return IsTweening(&component); }
  // Tweens waiting or running.
  std::size_t Count() const { return live_; }

  // The frame's tween step.
  void Update(float dt);

 private:
  friend class Tween;
  enum class Kind : std::uint8_t;
  enum class State : std::uint8_t;
  struct Actions;
  struct Record;
  struct Values;

  // Every starter: a new record of `kind` on `subject` (the object or the field) with `values`.
  Tween Add(Kind kind, const TweenTarget& target, void* subject, float duration, const Values& values);
  Record* Find(std::uint32_t index, std::uint32_t serial);
  const Record* Find(std::uint32_t index, std::uint32_t serial) const;
  Actions& ActionsOf(Record& r);
  void Advance(std::uint32_t index, float dt);
  void Start(Record& r);
  void Apply(std::uint32_t index, float progress);
  void End(std::uint32_t index, State state);
  void Free(std::uint32_t index);

  std::vector<Record> records_;
  std::vector<const void*> keys_;  // the key of every slot, packed for Kill and IsTweening
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::uint32_t> ended_;  // ended during the pass, freed after it
  std::uint32_t nextSerial_ = 1;
  std::uint32_t pass_ = 0;  // counts Update calls
  bool updating_ = false;
  std::size_t live_ = 0;
};

}  // namespace facet
