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
#include <array>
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

// A record's four floats of one value: a vector, a colour, a number.
using Four = std::array<float, 4>;
Four Of(float f) { return {f, 0, 0, 0}; }
Four Of(Vec2 v) { return {v.x, v.y, 0, 0}; }
Four Of(Vec3 v) { return {v.x, v.y, v.z, 0}; }
Four Of(Color c) { return {c.r, c.g, c.b, c.a}; }
// One coordinate of a vector, the others zero.
Four At(Axis axis, float value) {
  Four four{};
  four[static_cast<std::size_t>(axis)] = value;
  return four;
}
std::int8_t Index(Axis axis) { return static_cast<std::int8_t>(axis); }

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
  FloatField,  // the fields after the transforms, the setters last: Apply tells them by order
  IntField,
  Vec2Field,
  Vec3Field,
  ColorField,
  FloatSetter,  // Advance tells the setters by order too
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

  // The blend of the start and end values at eased progress e: every coordinate, or with an
  // axis only that one of `current`.
  Vec3 Mix3(Vec3 current, float e) const;
  Color MixColor(float e) const;
  // One step's value, by kind: to the object's transform (a jump also needs the raw progress),
  // to the field, or to the setter.
  void MoveObject(float e, float progress);
  void WriteField(float e);
  void CallSetter(float e);
};

// What a starter says of its tween. What it leaves out stays zero: Start and Apply read each
// array by the tween's kind.
struct TweenSystem::Values {
  Four from{};   // a setter's start value (the others read theirs when they start)
  Four to{};     // the end value; with an axis, only that coordinate
  Four extra{};  // a jump's height and number of arcs
  std::int8_t axis = -1;
  RotateMode rotateMode = RotateMode::Fast;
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

Tween TweenSystem::Add(Kind kind, const TweenTarget& target, void* subject, float duration,
                       const Values& values) {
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
  std::copy(values.from.begin(), values.from.end(), r.a);
  std::copy(values.to.begin(), values.to.end(), r.b);
  std::copy(values.extra.begin(), values.extra.end(), r.c);
  r.axis = values.axis;
  r.rotateMode = values.rotateMode;
  keys_[index] = target.key;
  ++live_;
  return {this, index, r.serial};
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
  return Add(Kind::Position, object, &object, duration, {.to = Of(position)});
}

Tween TweenSystem::Move(GameObject& object, Axis axis, float value, float duration) {
  return Add(Kind::Position, object, &object, duration, {.to = At(axis, value), .axis = Index(axis)});
}

Tween TweenSystem::LocalMove(GameObject& object, Vec3 position, float duration) {
  return Add(Kind::LocalPosition, object, &object, duration, {.to = Of(position)});
}

Tween TweenSystem::LocalMove(GameObject& object, Axis axis, float value, float duration) {
  return Add(Kind::LocalPosition, object, &object, duration, {.to = At(axis, value), .axis = Index(axis)});
}

Tween TweenSystem::Scale(GameObject& object, Vec3 scale, float duration) {
  return Add(Kind::LocalScale, object, &object, duration, {.to = Of(scale)});
}

Tween TweenSystem::Scale(GameObject& object, float uniform, float duration) {
  return Scale(object, Vec3{uniform, uniform, uniform}, duration);
}

Tween TweenSystem::Scale(GameObject& object, Axis axis, float value, float duration) {
  return Add(Kind::LocalScale, object, &object, duration, {.to = At(axis, value), .axis = Index(axis)});
}

Tween TweenSystem::Rotate(GameObject& object, Vec3 euler, float duration, RotateMode mode) {
  return Add(Kind::Rotation, object, &object, duration, {.to = Of(euler), .rotateMode = mode});
}

Tween TweenSystem::LocalRotate(GameObject& object, Vec3 euler, float duration, RotateMode mode) {
  return Add(Kind::LocalRotation, object, &object, duration, {.to = Of(euler), .rotateMode = mode});
}

Tween TweenSystem::LocalRotateBy(GameObject& object, Vec3 degrees, float duration) {
  return Add(Kind::LocalRotateBy, object, &object, duration, {.to = Of(degrees)});
}

Tween TweenSystem::Jump(GameObject& object, Vec3 end, float height, int jumps, float duration) {
  return Add(Kind::Jump, object, &object, duration,
             {.to = Of(end), .extra = {height, static_cast<float>(std::max(0, jumps))}});
}

Tween TweenSystem::Float(TweenTarget target, float from, float to, float duration,
                         std::function<void(float)> setter) {
  Tween tween = Add(Kind::FloatSetter, target, nullptr, duration, {.from = Of(from), .to = Of(to)});
  ActionsOf(records_[tween.index_]).setFloat = std::move(setter);
  return tween;
}

Tween TweenSystem::Int(TweenTarget target, int from, int to, float duration,
                       std::function<void(int)> setter) {
  Tween tween = Add(Kind::IntSetter, target, nullptr, duration,
                    {.from = Of(static_cast<float>(from)), .to = Of(static_cast<float>(to))});
  ActionsOf(records_[tween.index_]).setInt = std::move(setter);
  return tween;
}

Tween TweenSystem::Vector(TweenTarget target, Vec3 from, Vec3 to, float duration,
                          std::function<void(Vec3)> setter) {
  Tween tween = Add(Kind::Vec3Setter, target, nullptr, duration, {.from = Of(from), .to = Of(to)});
  ActionsOf(records_[tween.index_]).setVec3 = std::move(setter);
  return tween;
}

Tween TweenSystem::ColorTo(TweenTarget target, Color from, Color to, float duration,
                           std::function<void(Color)> setter) {
  Tween tween = Add(Kind::ColorSetter, target, nullptr, duration, {.from = Of(from), .to = Of(to)});
  ActionsOf(records_[tween.index_]).setColor = std::move(setter);
  return tween;
}

Tween TweenSystem::To(TweenTarget target, float& field, float to, float duration) {
  return Add(Kind::FloatField, target, &field, duration, {.to = Of(to)});
}

Tween TweenSystem::To(TweenTarget target, int& field, int to, float duration) {
  return Add(Kind::IntField, target, &field, duration, {.to = Of(static_cast<float>(to))});
}

Tween TweenSystem::To(TweenTarget target, Vec2& field, Vec2 to, float duration) {
  return Add(Kind::Vec2Field, target, &field, duration, {.to = Of(to)});
}

Tween TweenSystem::To(TweenTarget target, Vec3& field, Vec3 to, float duration) {
  return Add(Kind::Vec3Field, target, &field, duration, {.to = Of(to)});
}

Tween TweenSystem::To(TweenTarget target, Color& field, Color to, float duration) {
  return Add(Kind::ColorField, target, &field, duration, {.to = Of(to)});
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
  if (r.kind >= Kind::FloatSetter) {
    r.CallSetter(e);  // user code: `r` may not outlive the call
  } else if (r.kind >= Kind::FloatField) {
    r.WriteField(e);
  } else {
    r.MoveObject(e, progress);
  }
}

Vec3 TweenSystem::Record::Mix3(Vec3 current, float e) const {
  if (axis < 0) return Vec3{Mix(a[0], b[0], e), Mix(a[1], b[1], e), Mix(a[2], b[2], e)};
  // One coordinate: the others stay free for other tweens and code to move.
  float* p = axis == 0 ? &current.x : axis == 1 ? &current.y : &current.z;
  *p = Mix(a[static_cast<int>(axis)], b[static_cast<int>(axis)], e);
  return current;
}

Color TweenSystem::Record::MixColor(float e) const {
  return Color{Mix(a[0], b[0], e), Mix(a[1], b[1], e), Mix(a[2], b[2], e), Mix(a[3], b[3], e)};
}

void TweenSystem::Record::MoveObject(float e, float progress) {
  GameObject& o = object();
  switch (kind) {
    case Kind::Position: o.SetPosition(Mix3(axis < 0 ? Vec3{} : o.position(), e)); return;
    case Kind::LocalPosition: o.SetLocalPosition(Mix3(o.localPosition(), e)); return;
    case Kind::LocalScale: o.SetLocalScale(Mix3(o.localScale(), e)); return;
    case Kind::Rotation:
    case Kind::LocalRotation: {
      Quat q;
      if (e == 1.0f) {
        q = Quat::Euler(Load3(b));
      } else if (rotateMode == RotateMode::FastBeyond360) {
        q = Quat::Euler(Vec3{Mix(a[0], b[0], e), Mix(a[1], b[1], e), Mix(a[2], b[2], e)});
      } else {
        q = LoadQuat(a) * Quat::AngleAxis(c[3] * e, Load3(c));
      }
      if (kind == Kind::Rotation) {
        o.SetRotation(q);
      } else {
        o.SetLocalRotation(q);
      }
      return;
    }
    case Kind::LocalRotateBy: o.SetLocalRotation(LoadQuat(a) * Quat::Euler(Load3(b) * e)); return;
    case Kind::Jump: {
      Vec3 p = Mix3(Vec3{}, e);
      p.y += JumpArc(progress, c[0], static_cast<int>(c[1]));
      o.SetPosition(p);
      return;
    }
    default: return;  // not a transform
  }
}

void TweenSystem::Record::WriteField(float e) {
  switch (kind) {
    case Kind::FloatField: *static_cast<float*>(subject) = Mix(a[0], b[0], e); return;
    case Kind::IntField:
      *static_cast<int*>(subject) = static_cast<int>(std::lround(Mix(a[0], b[0], e)));
      return;
    case Kind::Vec2Field: *static_cast<Vec2*>(subject) = {Mix(a[0], b[0], e), Mix(a[1], b[1], e)}; return;
    case Kind::Vec3Field: *static_cast<Vec3*>(subject) = Mix3(Vec3{}, e); return;
    case Kind::ColorField: *static_cast<Color*>(subject) = MixColor(e); return;
    default: return;  // not a field
  }
}

void TweenSystem::Record::CallSetter(float e) {
  // The value first, the call last: the call may end this record or move the array under it.
  Actions& act = *actions;
  switch (kind) {
    case Kind::FloatSetter: {
      float v = Mix(a[0], b[0], e);
      if (act.setFloat) act.setFloat(v);
      return;
    }
    case Kind::IntSetter: {
      int v = static_cast<int>(std::lround(Mix(a[0], b[0], e)));
      if (act.setInt) act.setInt(v);
      return;
    }
    case Kind::Vec3Setter: {
      Vec3 v = Mix3(Vec3{}, e);
      if (act.setVec3) act.setVec3(v);
      return;
    }
    case Kind::ColorSetter: {
      Color v = MixColor(e);
      if (act.setColor) act.setColor(v);
      return;
    }
    default: return;  // not a setter
  }
}

}  // namespace facet
