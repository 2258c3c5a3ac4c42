// Tween storage: one flat array of records, reused through a free list, walked once per frame.
// Transform and field tweens write straight through a pointer; only setters and actions go
// through std::function, and those live in a separate heap box per tween, made when the tween is
// created, so the box stays put while an action runs even if the action grows the array.
//
// A step of one tween: drop it if its owner died; wait out the delay (then read the start
// value); add the time; finish as many loops as the time covers, carrying the overshoot; write
// the blend (the exact end value on the last step); call the update action; on the last step
// mark it done and call the completion action. After every call out, the record is looked up
// again and re-checked, because the call may have killed it, destroyed its owner or moved the
// array.
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Object.h"

namespace facet {

namespace {

// Float time that sums frame lengths lands a hair short of round durations (12 steps of 1/60 s
// against 0.2 s); a tween that close to its end is done, so it ends on the frame it should.
constexpr float kTimeEpsilon = 1e-5f;

// A blend that returns the end points exactly, so ended tweens sit on their end values.
float Mix(float a, float b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  return a + (b - a) * e;
}

Vec3 Load3(const float* v) { return {v[0], v[1], v[2]}; }
void Store3(float* v, Vec3 p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}
Quat LoadQuat(const float* v) { return {v[0], v[1], v[2], v[3]}; }
void StoreQuat(float* v, Quat q) {
  v[0] = q.x;
  v[1] = q.y;
  v[2] = q.z;
  v[3] = q.w;
}

// The height above the straight path of a jump at raw progress p: each of `jumps` equal arcs
// rises out-quad to `height` over its first half and falls in-quad over its second.
float JumpArc(float p, float height, int jumps) {
  if (jumps <= 0 || p <= 0.0f || p >= 1.0f) return 0.0f;
  float u = p * static_cast<float>(jumps);
  float phase = u - std::floor(u);
  if (phase < 0.5f) return height * Evaluate(Ease::OutQuad, phase * 2.0f);
  return height * (1.0f - Evaluate(Ease::InQuad, (phase - 0.5f) * 2.0f));
}

}  // namespace

enum class TweenSystem::Kind : std::uint8_t {
  Position,       // world position, or one axis of it
  LocalPosition,  // or one axis
  LocalScale,     // or one axis
  Rotation,       // world, by RotateMode
  LocalRotation,  // local, by RotateMode
  LocalRotateBy,
  Jump,
  FloatField,
  IntField,
  Vec2Field,
  Vec3Field,
  ColorField,
  FloatSetter,  // the setters last: Advance tells them by order
  IntSetter,
  Vec3Setter,
  ColorSetter,
};

enum class TweenSystem::State : std::uint8_t { Free, Waiting, Running, Done, Killed };

struct TweenSystem::Actions {
  std::function<void(float)> setFloat;
  std::function<void(int)> setInt;
  std::function<void(Vec3)> setVec3;
  std::function<void(Color)> setColor;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
};

struct TweenSystem::Record {
  std::uint32_t serial = 0;  // zero while the slot is free
  std::uint32_t pass = 0;    // the Update pass it was created in; it first advances in the next
  ObjectId owner;
  void* subject = nullptr;  // the GameObject or the field
  Kind kind = Kind::FloatSetter;
  State state = State::Free;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  std::int8_t axis = -1;  // one coordinate of a vector, or -1 for all
  bool relative = false;
  int loops = 1;
  int loopsDone = 0;
  float delay = 0;  // still to wait
  float duration = 0;
  float time = 0;  // into the current loop
  // Start value, end value and derived data; what each holds depends on the kind.
  float a[4] = {};
  float b[4] = {};
  float c[4] = {};
  std::unique_ptr<Actions> actions;

  bool Live() const { return state == State::Waiting || state == State::Running; }
  bool OwnerAlive() const { return !owner || ObjectRegistry::Alive(owner); }
  GameObject& object() const { return *static_cast<GameObject*>(subject); }
};

// ---- Targets and handles -------------------------------------------------------------------

TweenTarget::TweenTarget(const GameObject& object) : key(&object), owner(object.id()) {}
TweenTarget::TweenTarget(const Component& component) : key(&component), owner(component.gameObject().id()) {}
TweenTarget::TweenTarget(const GameObject* object) : key(object), owner(object ? object->id() : ObjectId{}) {}
TweenTarget::TweenTarget(const Component* component)
    : key(component), owner(component ? component->gameObject().id() : ObjectId{}) {}

Tween Tween::SetEase(Ease ease) {
  if (auto* r = system_ ? system_->Find(index_, serial_) : nullptr) r->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  auto* r = system_ ? system_->Find(index_, serial_) : nullptr;
  if (r && r->state == TweenSystem::State::Waiting) r->delay = std::max(0.0f, seconds);
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
  if (auto* r = system_ ? system_->Find(index_, serial_) : nullptr) {
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
  }
  return *this;
}

Tween Tween::SetRelative(bool relative) {
  auto* r = system_ ? system_->Find(index_, serial_) : nullptr;
  // The offset is added to the start value when the tween starts; later it changes nothing.
  if (r && r->state == TweenSystem::State::Waiting) r->relative = relative;
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> action) {
  if (auto* r = system_ ? system_->Find(index_, serial_) : nullptr)
    system_->ActionsOf(*r).onUpdate = std::move(action);
  return *this;
}

Tween Tween::OnComplete(std::function<void()> action) {
  if (auto* r = system_ ? system_->Find(index_, serial_) : nullptr) {
    system_->ActionsOf(*r).onComplete = std::move(action);
  }
  return *this;
}

void Tween::Kill() {
  if (system_ && system_->Find(index_, serial_)) system_->End(index_, TweenSystem::State::Killed);
}

bool Tween::IsAlive() const {
  const auto* r = system_ ? std::as_const(*system_).Find(index_, serial_) : nullptr;
  return r && r->OwnerAlive();
}

// ---- The system ----------------------------------------------------------------------------

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem::Record* TweenSystem::Find(std::uint32_t index, std::uint32_t serial) {
  if (serial == 0 || index >= records_.size()) return nullptr;
  Record& r = records_[index];
  return r.serial == serial && r.Live() ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::Find(std::uint32_t index, std::uint32_t serial) const {
  return const_cast<TweenSystem*>(this)->Find(index, serial);
}

TweenSystem::Actions& TweenSystem::ActionsOf(Record& r) {
  if (!r.actions) r.actions = std::make_unique<Actions>();
  return *r.actions;
}

std::uint32_t TweenSystem::Add(Kind kind, const TweenTarget& target, void* subject, float duration) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(records_.size());
    records_.emplace_back();
    keys_.push_back(nullptr);
  }
  Record& r = records_[index];
  r.serial = nextSerial_++;
  if (nextSerial_ == 0) nextSerial_ = 1;
  r.pass = pass_;
  r.owner = target.owner;
  r.subject = subject;
  r.kind = kind;
  r.state = State::Waiting;
  r.duration = std::max(0.0f, duration);
  keys_[index] = target.key;
  ++live_;
  return index;
}

void TweenSystem::End(std::uint32_t index, State state) {
  Record& r = records_[index];
  if (!r.Live()) return;
  r.state = state;
  --live_;
  // Mid-pass the record may be the one whose action is running: free it after the pass.
  if (updating_) {
    ended_.push_back(index);
  } else {
    Free(index);
  }
}

void TweenSystem::Free(std::uint32_t index) {
  Record& r = records_[index];
  if (r.serial == 0 || r.Live()) return;
  // The actions die last: their captures' destructors may start tweens and grow the array.
  std::unique_ptr<Actions> doomed = std::move(r.actions);
  r = Record{};
  keys_[index] = nullptr;
  freeSlots_.push_back(index);
}

// ---- Starting tweens -----------------------------------------------------------------------

Tween TweenSystem::Move(GameObject& object, Vec3 position, float duration) {
  std::uint32_t i = Add(Kind::Position, object, &object, duration);
  Store3(records_[i].b, position);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::Move(GameObject& object, Axis axis, float value, float duration) {
  std::uint32_t i = Add(Kind::Position, object, &object, duration);
  records_[i].axis = static_cast<std::int8_t>(axis);
  records_[i].b[static_cast<int>(axis)] = value;
  return {this, i, records_[i].serial};
}

Tween TweenSystem::LocalMove(GameObject& object, Vec3 position, float duration) {
  std::uint32_t i = Add(Kind::LocalPosition, object, &object, duration);
  Store3(records_[i].b, position);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::LocalMove(GameObject& object, Axis axis, float value, float duration) {
  std::uint32_t i = Add(Kind::LocalPosition, object, &object, duration);
  records_[i].axis = static_cast<std::int8_t>(axis);
  records_[i].b[static_cast<int>(axis)] = value;
  return {this, i, records_[i].serial};
}

Tween TweenSystem::Scale(GameObject& object, Vec3 scale, float duration) {
  std::uint32_t i = Add(Kind::LocalScale, object, &object, duration);
  Store3(records_[i].b, scale);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::Scale(GameObject& object, float uniform, float duration) {
  return Scale(object, Vec3{uniform, uniform, uniform}, duration);
}

Tween TweenSystem::Scale(GameObject& object, Axis axis, float value, float duration) {
  std::uint32_t i = Add(Kind::LocalScale, object, &object, duration);
  records_[i].axis = static_cast<std::int8_t>(axis);
  records_[i].b[static_cast<int>(axis)] = value;
  return {this, i, records_[i].serial};
}

Tween TweenSystem::Rotate(GameObject& object, Vec3 euler, float duration, RotateMode mode) {
  std::uint32_t i = Add(Kind::Rotation, object, &object, duration);
  records_[i].rotateMode = mode;
  Store3(records_[i].b, euler);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::LocalRotate(GameObject& object, Vec3 euler, float duration, RotateMode mode) {
  std::uint32_t i = Add(Kind::LocalRotation, object, &object, duration);
  records_[i].rotateMode = mode;
  Store3(records_[i].b, euler);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::LocalRotateBy(GameObject& object, Vec3 degrees, float duration) {
  std::uint32_t i = Add(Kind::LocalRotateBy, object, &object, duration);
  Store3(records_[i].b, degrees);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::Jump(GameObject& object, Vec3 end, float height, int jumps, float duration) {
  std::uint32_t i = Add(Kind::Jump, object, &object, duration);
  Record& r = records_[i];
  Store3(r.b, end);
  r.c[0] = height;
  r.c[1] = static_cast<float>(std::max(0, jumps));
  return {this, i, r.serial};
}

Tween TweenSystem::Float(TweenTarget target, float from, float to, float duration,
                         std::function<void(float)> setter) {
  std::uint32_t i = Add(Kind::FloatSetter, target, nullptr, duration);
  Record& r = records_[i];
  r.a[0] = from;
  r.b[0] = to;
  ActionsOf(r).setFloat = std::move(setter);
  return {this, i, r.serial};
}

Tween TweenSystem::Int(TweenTarget target, int from, int to, float duration,
                       std::function<void(int)> setter) {
  std::uint32_t i = Add(Kind::IntSetter, target, nullptr, duration);
  Record& r = records_[i];
  r.a[0] = static_cast<float>(from);
  r.b[0] = static_cast<float>(to);
  ActionsOf(r).setInt = std::move(setter);
  return {this, i, r.serial};
}

Tween TweenSystem::Vector(TweenTarget target, Vec3 from, Vec3 to, float duration,
                          std::function<void(Vec3)> setter) {
  std::uint32_t i = Add(Kind::Vec3Setter, target, nullptr, duration);
  Record& r = records_[i];
  Store3(r.a, from);
  Store3(r.b, to);
  ActionsOf(r).setVec3 = std::move(setter);
  return {this, i, r.serial};
}

Tween TweenSystem::ColorTo(TweenTarget target, Color from, Color to, float duration,
                           std::function<void(Color)> setter) {
  std::uint32_t i = Add(Kind::ColorSetter, target, nullptr, duration);
  Record& r = records_[i];
  StoreQuat(r.a, {from.r, from.g, from.b, from.a});
  StoreQuat(r.b, {to.r, to.g, to.b, to.a});
  ActionsOf(r).setColor = std::move(setter);
  return {this, i, r.serial};
}

Tween TweenSystem::To(TweenTarget target, float& field, float to, float duration) {
  std::uint32_t i = Add(Kind::FloatField, target, &field, duration);
  records_[i].b[0] = to;
  return {this, i, records_[i].serial};
}

Tween TweenSystem::To(TweenTarget target, int& field, int to, float duration) {
  std::uint32_t i = Add(Kind::IntField, target, &field, duration);
  records_[i].b[0] = static_cast<float>(to);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::To(TweenTarget target, Vec2& field, Vec2 to, float duration) {
  std::uint32_t i = Add(Kind::Vec2Field, target, &field, duration);
  records_[i].b[0] = to.x;
  records_[i].b[1] = to.y;
  return {this, i, records_[i].serial};
}

Tween TweenSystem::To(TweenTarget target, Vec3& field, Vec3 to, float duration) {
  std::uint32_t i = Add(Kind::Vec3Field, target, &field, duration);
  Store3(records_[i].b, to);
  return {this, i, records_[i].serial};
}

Tween TweenSystem::To(TweenTarget target, Color& field, Color to, float duration) {
  std::uint32_t i = Add(Kind::ColorField, target, &field, duration);
  StoreQuat(records_[i].b, {to.r, to.g, to.b, to.a});
  return {this, i, records_[i].serial};
}

// ---- Stopping ------------------------------------------------------------------------------

int TweenSystem::Kill(const void* key) {
  if (!key) return 0;
  int killed = 0;
  // By index: End may free records, which never moves the arrays.
  for (std::uint32_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key && records_[i].Live()) {
      End(i, State::Killed);
      ++killed;
    }
  }
  return killed;
}

void TweenSystem::KillAll() {
  for (std::uint32_t i = 0; i < records_.size(); ++i) End(i, State::Killed);
}

bool TweenSystem::IsTweening(const void* key) const {
  if (!key) return false;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key && records_[i].Live() && records_[i].OwnerAlive()) return true;
  }
  return false;
}

// ---- Stepping ------------------------------------------------------------------------------

void TweenSystem::Update(float dt) {
  FACET_ASSERT(!updating_ && "TweenSystem::Update called from a tween action");
  if (updating_) return;
  ++pass_;
  updating_ = true;
  // Records appended during the pass lie past `count`; reused slots carry this pass's number.
  const auto count = static_cast<std::uint32_t>(records_.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const Record& r = records_[i];
    if (r.Live() && r.pass != pass_) Advance(i, dt);
  }
  updating_ = false;
  for (std::size_t k = 0; k < ended_.size(); ++k) Free(ended_[k]);
  ended_.clear();
}

void TweenSystem::Advance(std::uint32_t index, float dt) {
  Record* r = &records_[index];
  if (!r->OwnerAlive()) {
    End(index, State::Killed);
    return;
  }
  float left = dt;
  if (r->state == State::Waiting) {
    r->delay -= left;
    if (r->delay > kTimeEpsilon) return;
    left = std::max(0.0f, -r->delay);
    r->delay = 0;
    Start(*r);
    r->state = State::Running;
  }
  r->time += left;

  // Finish every loop the time covers; the overshoot runs on in the next loop.
  bool last = false;
  float progress = 0;
  for (;;) {
    const bool backward = r->loopType == LoopType::Yoyo && r->loopsDone % 2 == 1;
    if (r->time < r->duration - kTimeEpsilon) {
      float t = r->time / r->duration;
      progress = backward ? 1.0f - t : t;
      break;
    }
    ++r->loopsDone;
    progress = backward ? 0.0f : 1.0f;
    last = r->loops >= 0 && r->loopsDone >= r->loops;
    if (last) break;
    if (r->duration <= kTimeEpsilon) {
      // Loops of no length: one per step, or a loop for ever would never return.
      r->time = 0;
      break;
    }
    r->time = std::max(0.0f, r->time - r->duration);
  }

  const bool setter = r->kind >= Kind::FloatSetter;
  Apply(index, progress);
  if (setter) {
    // User code ran: it may have killed this tween or destroyed its owner.
    r = &records_[index];
    if (r->state != State::Running) return;
    if (!r->OwnerAlive()) {
      End(index, State::Killed);
      return;
    }
  }
  Actions* actions = r->actions.get();  // stays put until the pass is over
  if (actions && actions->onUpdate) {
    actions->onUpdate();
    r = &records_[index];
    if (r->state != State::Running) return;
  }
  if (!last) return;
  if (!r->OwnerAlive()) {
    End(index, State::Killed);
    return;
  }
  End(index, State::Done);
  if (actions && actions->onComplete) actions->onComplete();
}

void TweenSystem::Start(Record& r) {
  switch (r.kind) {
    case Kind::Position: Store3(r.a, r.object().position()); break;
    case Kind::LocalPosition: Store3(r.a, r.object().localPosition()); break;
    case Kind::LocalScale: Store3(r.a, r.object().localScale()); break;
    case Kind::Rotation:
    case Kind::LocalRotation: {
      Quat from = r.kind == Kind::Rotation ? r.object().rotation() : r.object().localRotation();
      Vec3 fromEuler = from.EulerAngles();
      Vec3 to = Load3(r.b);
      if (r.relative) to += fromEuler;
      Store3(r.b, to);
      if (r.rotateMode == RotateMode::FastBeyond360) {
        Store3(r.a, fromEuler);
      } else {
        // The turn from start to end as one angle about one axis, taken the short way round.
        StoreQuat(r.a, from);
        Quat d = Normalize(Inverse(from) * Quat::Euler(to));
        if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
        Store3(r.c, Normalize(Vec3{d.x, d.y, d.z}));
        r.c[3] = 2.0f * std::acos(std::min(d.w, 1.0f)) * kRadToDeg;
      }
      return;  // relative handled above
    }
    case Kind::LocalRotateBy: StoreQuat(r.a, r.object().localRotation()); return;
    case Kind::Jump: Store3(r.a, r.object().position()); break;
    case Kind::FloatField: r.a[0] = *static_cast<float*>(r.subject); break;
    case Kind::IntField: r.a[0] = static_cast<float>(*static_cast<int*>(r.subject)); break;
    case Kind::Vec2Field: {
      Vec2 v = *static_cast<Vec2*>(r.subject);
      r.a[0] = v.x;
      r.a[1] = v.y;
      break;
    }
    case Kind::Vec3Field: Store3(r.a, *static_cast<Vec3*>(r.subject)); break;
    case Kind::ColorField: {
      Color v = *static_cast<Color*>(r.subject);
      StoreQuat(r.a, {v.r, v.g, v.b, v.a});
      break;
    }
    case Kind::FloatSetter:
    case Kind::IntSetter:
    case Kind::Vec3Setter:
    case Kind::ColorSetter: break;  // the start value was given
  }
  if (r.relative) {
    for (int k = 0; k < 4; ++k) r.b[k] += r.a[k];
  }
}

void TweenSystem::Apply(std::uint32_t index, float progress) {
  Record& r = records_[index];
  const float e = Evaluate(r.ease, progress);
  auto mix3 = [&](Vec3 current) {
    if (r.axis < 0) return Vec3{Mix(r.a[0], r.b[0], e), Mix(r.a[1], r.b[1], e), Mix(r.a[2], r.b[2], e)};
    // One coordinate: the others stay free for other tweens and code to move.
    float* p = r.axis == 0 ? &current.x : r.axis == 1 ? &current.y : &current.z;
    *p = Mix(r.a[static_cast<int>(r.axis)], r.b[static_cast<int>(r.axis)], e);
    return current;
  };
  auto mixColor = [&] {
    return Color{Mix(r.a[0], r.b[0], e), Mix(r.a[1], r.b[1], e), Mix(r.a[2], r.b[2], e),
                 Mix(r.a[3], r.b[3], e)};
  };
  switch (r.kind) {
    case Kind::Position: {
      GameObject& o = r.object();
      o.SetPosition(mix3(r.axis < 0 ? Vec3{} : o.position()));
      return;
    }
    case Kind::LocalPosition: {
      GameObject& o = r.object();
      o.SetLocalPosition(mix3(o.localPosition()));
      return;
    }
    case Kind::LocalScale: {
      GameObject& o = r.object();
      o.SetLocalScale(mix3(o.localScale()));
      return;
    }
    case Kind::Rotation:
    case Kind::LocalRotation: {
      Quat q;
      if (e == 1.0f) {
        q = Quat::Euler(Load3(r.b));
      } else if (r.rotateMode == RotateMode::FastBeyond360) {
        q = Quat::Euler(Vec3{Mix(r.a[0], r.b[0], e), Mix(r.a[1], r.b[1], e), Mix(r.a[2], r.b[2], e)});
      } else {
        q = LoadQuat(r.a) * Quat::AngleAxis(r.c[3] * e, Load3(r.c));
      }
      if (r.kind == Kind::Rotation) {
        r.object().SetRotation(q);
      } else {
        r.object().SetLocalRotation(q);
      }
      return;
    }
    case Kind::LocalRotateBy:
      r.object().SetLocalRotation(LoadQuat(r.a) * Quat::Euler(Load3(r.b) * e));
      return;
    case Kind::Jump: {
      Vec3 p = mix3(Vec3{});
      p.y += JumpArc(progress, r.c[0], static_cast<int>(r.c[1]));
      r.object().SetPosition(p);
      return;
    }
    case Kind::FloatField: *static_cast<float*>(r.subject) = Mix(r.a[0], r.b[0], e); return;
    case Kind::IntField:
      *static_cast<int*>(r.subject) = static_cast<int>(std::lround(Mix(r.a[0], r.b[0], e)));
      return;
    case Kind::Vec2Field:
      *static_cast<Vec2*>(r.subject) = {Mix(r.a[0], r.b[0], e), Mix(r.a[1], r.b[1], e)};
      return;
    case Kind::Vec3Field: *static_cast<Vec3*>(r.subject) = mix3(Vec3{}); return;
    case Kind::ColorField: *static_cast<Color*>(r.subject) = mixColor(); return;
    // Setters are user code: the call comes last, as `r` may not outlive it.
    case Kind::FloatSetter: {
      float v = Mix(r.a[0], r.b[0], e);
      if (r.actions->setFloat) r.actions->setFloat(v);
      return;
    }
    case Kind::IntSetter: {
      int v = static_cast<int>(std::lround(Mix(r.a[0], r.b[0], e)));
      if (r.actions->setInt) r.actions->setInt(v);
      return;
    }
    case Kind::Vec3Setter: {
      Vec3 v = mix3(Vec3{});
      if (r.actions->setVec3) r.actions->setVec3(v);
      return;
    }
    case Kind::ColorSetter: {
      Color v = mixColor();
      if (r.actions->setColor) r.actions->setColor(v);
      return;
    }
  }
}

}  // namespace facet
