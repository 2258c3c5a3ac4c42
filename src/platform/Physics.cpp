#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/RigidBody.h"
#include "platform/World.h"

namespace facet {
namespace {

// How much larger than its collider a leaf's box is. A collider moving less than this stays in
// its leaf and costs no tree work; most of the course never moves at all. A collider that keeps
// leaving its box (the vehicle's stack, a diamond on the spinning drum) gets a box a step larger
// all round (up to kMaxFatMargin) that also reaches kStepsAhead steps ahead along the way it
// went (at most kMaxReach units), so it is not re-inserted every few frames. The boxes only
// decide which pairs get the exact test, never what the test finds.
constexpr float kFatMargin = 0.1f;
constexpr float kMaxFatMargin = 1.5f;
constexpr float kStepsAround = 1;
constexpr float kStepsAhead = 8;
constexpr float kMaxReach = 3;
// The tree is rebuilt when this many leaves, and a quarter of the tree, came in one at a time
// since the last rebuild: after a scene load, or once enough prints have been pressed.
constexpr std::size_t kRebuildInserts = 64;
// How much larger than its shape a collider's own box is. Most pairs a moving stack diamond is
// in are with things its fat box reaches but it does not: their own boxes apart, they skip the
// exact test. The slack is far above the round-off of the box and of the exact test, so a pair
// the exact test finds touching always gets it.
constexpr float kBoundsSlack = 0.01f;

// The tree's tags of a collider: its layer, whether it is a trigger, and its body, so a pair
// search skips whole subtrees of solids or of the searcher's own body, and a ray those of other
// layers.
constexpr std::uint32_t kTriggerFlag = 1;

std::uint64_t BodyGroup(ObjectId body) {
  return body ? (static_cast<std::uint64_t>(body.index) << 32) | body.generation : 0;
}

}  // namespace

Physics::Physics(World& /*world*/) {}

Physics::~Physics() {
  // The world destroys its objects first; whatever is still registered must not call back.
  for (Slot& s : slots_) {
    if (s.collider) s.collider->physics_ = nullptr;
  }
  for (RigidBody* b : bodies_) {
    if (b) b->physics_ = nullptr;
  }
}

// ---- Registration ------------------------------------------------------------------------

void Physics::Register(Collider& c) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  const bool dirty = s.dirty;  // a freed slot may still wait in dirty_
  s = Slot{};
  s.dirty = dirty;
  s.collider = &c;
  s.object = c.gameObject().id();
  s.order = nextOrder_++;
  c.physics_ = this;
  c.slot_ = index;
  c.collider_ = true;
  ++c.gameObject().colliders_;
  ++colliderCount_;
  // Joins the pairs at the next step; rays see it before that.
  s.pending = true;
  pending_.push_back(index);
  Changed(index);
}

void Physics::Unregister(Collider& c) {
  FACET_ASSERT(!stepping_ && "a collider was destroyed during the physics step");
  Slot& s = slots_[c.slot_];
  Leave(s);
  const bool dirty = s.dirty;
  s = Slot{};
  s.dirty = dirty;
  freeSlots_.push_back(c.slot_);
  c.physics_ = nullptr;
  c.collider_ = false;
  --c.gameObject().colliders_;
  --colliderCount_;
  // Its pairs ended as it left the tree; queued events go now.
  for (Event& e : events_) {
    if (e.a == &c) e.a = nullptr;
    if (e.b == &c) e.b = nullptr;
  }
}

void Physics::Woken(Collider& c) {
  Changed(c.slot_);
  Slot& s = slots_[c.slot_];
  if (s.pending) return;
  s.pending = true;
  pending_.push_back(c.slot_);
}

void Physics::Lost(Collider& c) {
  slots_[c.slot_].lost = true;
  Changed(c.slot_);
}

void Physics::Changed(std::uint32_t index) {
  Slot& s = slots_[index];
  if (s.dirty) return;
  s.dirty = true;
  dirty_.push_back(index);
}

void Physics::LayerChanged(const GameObject& object) {
  for (const auto& c : object.components_) {
    if (!c->collider_) continue;
    const Slot& s = slots_[static_cast<const Collider&>(*c).slot_];
    if (s.serial != 0) tree_.AddLayers(s.leaf, LayerMask(object.layer()));
  }
}

void Physics::CollidersChanged(const GameObject& object) {
  for (const auto& c : object.components_) {
    if (c->collider_) Changed(static_cast<const Collider&>(*c).slot_);
  }
}

void Physics::AddBody(RigidBody& body) {
  body.physics_ = this;
  bodies_.push_back(&body);
}

void Physics::RemoveBody(RigidBody& body) {
  auto it = std::find(bodies_.begin(), bodies_.end(), &body);
  if (it != bodies_.end()) *it = nullptr;
  body.physics_ = nullptr;
}

// ---- Broadphase --------------------------------------------------------------------------

void Physics::Touch(std::uint32_t index, bool moved) {
  Slot& s = slots_[index];
  if (!s.moved && !s.changed) touched_.push_back(index);
  s.changed = true;
  s.moved = s.moved || moved;
}

void Physics::Enter(std::uint32_t index, const ColliderShape& shape) {
  Slot& s = slots_[index];
  s.shape = shape;
  const Aabb box = shape.Bounds();
  s.bounds = box.Expanded(kBoundsSlack);
  s.transformVersion = s.collider->gameObject().transformVersion();
  s.localCenter = s.collider->center();
  s.localExtent = s.collider->LocalExtent();
  s.trigger = s.collider->isTrigger();
  const RigidBody* body = s.collider->gameObject().GetComponentInParent<RigidBody>();
  s.body = body ? body->gameObject().id() : ObjectId{};
  s.serial = nextSerial_++;
  s.margin = kFatMargin;
  const LeafTags tags{LayerMask(s.collider->gameObject().layer()), s.trigger ? kTriggerFlag : 0,
                      BodyGroup(s.body)};
  s.leaf = tree_.Insert(box.Expanded(s.margin), index, tags);
  Touch(index, true);
}

void Physics::Leave(Slot& s) {
  if (s.serial == 0) return;
  tree_.Remove(s.leaf);
  s.leaf = AabbTree::kNull;
  s.serial = 0;
  while (!s.pairs.empty()) RemovePair(s.pairs.back());  // its pairs end, silently
}

void Physics::PlacePending() {
  for (std::uint32_t index : pending_) {
    Slot& s = slots_[index];
    if (!s.pending) continue;  // freed, or placed by a full sync
    s.pending = false;
    if (s.collider && s.serial == 0 && s.collider->isActiveAndEnabled())
      Enter(index, s.collider->WorldShape());
  }
  pending_.clear();
}

void Physics::Sync() {
  // In slot order, as a walk over every slot would meet them: the tree grows the same way.
  std::sort(dirty_.begin(), dirty_.end());
  for (std::uint32_t index : dirty_) {
    Slot& s = slots_[index];
    s.dirty = false;
    if (!s.collider) continue;
    s.pending = false;
    const Collider& c = *s.collider;
    if (s.lost) {
      s.lost = false;
      Leave(s);
    }
    if (!c.isActiveAndEnabled()) {
      Leave(s);
      continue;
    }
    // A collider that turned into a trigger, or stopped being one, pairs afresh.
    if (s.serial != 0 && c.isTrigger() != s.trigger) Leave(s);
    if (s.serial == 0) {
      Enter(index, c.WorldShape());
      continue;
    }
    // Most of a course never moves: skip what cannot have changed without touching its shape.
    const GameObject& o = c.gameObject();
    if (o.transformVersion() == s.transformVersion && c.center() == s.localCenter &&
        c.LocalExtent() == s.localExtent) {
      continue;
    }
    s.transformVersion = o.transformVersion();
    s.localCenter = c.center();
    s.localExtent = c.LocalExtent();
    ColliderShape shape = c.WorldShape();
    if (shape == s.shape) continue;
    const Vec3 previous = s.shape.center;
    float step = Length(shape.center - previous);
    s.shape = shape;
    Aabb box = shape.Bounds();
    s.bounds = box.Expanded(kBoundsSlack);
    bool escaped = !tree_.box(s.leaf).Contains(box);
    if (escaped) {
      s.margin = std::clamp(step * kStepsAround, kFatMargin, kMaxFatMargin);
      Vec3 ahead = shape.center - previous;
      const float reach = step * kStepsAhead;
      if (reach > kMaxReach) ahead = ahead * (kMaxReach / reach);
      const Aabb fat = box.Expanded(s.margin);
      tree_.Move(s.leaf, Union(fat, {fat.min + ahead * kStepsAhead, fat.max + ahead * kStepsAhead}));
    }
    Touch(index, escaped);
  }
  dirty_.clear();
  pending_.clear();
}

void Physics::SyncTransforms() {
  FACET_ASSERT(!stepping_);
  Sync();
}

// ---- Pairs -------------------------------------------------------------------------------

void Physics::FindPairs() {
  for (std::uint32_t index : touched_) {
    const Slot& s = slots_[index];
    if (!s.moved || s.serial == 0) continue;
    // What the checks below would pass over anyway: solids when this is one, its own body.
    const QueryFilter filter{s.trigger ? 0 : kTriggerFlag, BodyGroup(s.body)};
    tree_.Query(tree_.box(s.leaf), filter, [&](std::uint32_t other) {
      if (other == index) return true;
      const Slot& o = slots_[other];
      if (o.object == s.object || (!s.trigger && !o.trigger)) return true;
      if (s.body && s.body == o.body) return true;
      if (Paired(index, other)) return true;
      Pair p;
      bool sFirst = s.order < o.order;
      p.a = sFirst ? index : other;
      p.b = sFirst ? other : index;
      AddPair(p);
      return true;
    });
  }
}

// A collider's list holds only the pairs it is in now (leaving the tree ends them all), so the
// shorter of the two lists tells whether the two are paired: a stack diamond is in a handful of
// pairs, and asking the lists costs less than keeping a table of every pair up to date as the
// stack's boxes come and go.
bool Physics::Paired(std::uint32_t a, std::uint32_t b) const {
  const std::vector<std::uint32_t>& listA = slots_[a].pairs;
  const std::vector<std::uint32_t>& listB = slots_[b].pairs;
  const std::vector<std::uint32_t>& list = listA.size() <= listB.size() ? listA : listB;
  const std::uint32_t other = listA.size() <= listB.size() ? b : a;
  for (std::uint32_t id : list) {
    const Pair& p = pairs_[id];
    if (p.a == other || p.b == other) return true;
  }
  return false;
}

void Physics::AddPair(const Pair& pair) {
  std::uint32_t index;
  if (!freePairs_.empty()) {
    index = freePairs_.back();
    freePairs_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(pairs_.size());
    pairs_.emplace_back();
  }
  Pair& p = pairs_[index];
  p = pair;
  p.live = true;
  slots_[p.a].pairs.push_back(index);
  slots_[p.b].pairs.push_back(index);
}

void Physics::RemovePair(std::uint32_t index) {
  Pair& p = pairs_[index];
  for (std::uint32_t side : {p.a, p.b}) {
    std::vector<std::uint32_t>& list = slots_[side].pairs;
    auto it = std::find(list.begin(), list.end(), index);
    *it = list.back();
    list.pop_back();
  }
  p.live = false;
  freePairs_.push_back(index);
}

void Physics::Queue(const Pair& p, bool enter) {
  const Slot& a = slots_[p.a];
  const Slot& b = slots_[p.b];
  events_.push_back({enter, a.collider, b.collider, a.object, b.object, a.order, b.order});
}

void Physics::UpdatePairs() {
  // Every pair a collider that moved or changed is in; each once. A pair leaves its colliders'
  // lists only as it is looked at, and the list is walked from the back, so the walk sees the
  // rest of the list still to come.
  const std::uint32_t update = ++pairUpdates_;
  for (std::uint32_t index : touched_) {
    std::vector<std::uint32_t>& list = slots_[index].pairs;
    for (std::size_t k = list.size(); k-- > 0;) {
      const std::uint32_t id = list[k];
      Pair& p = pairs_[id];
      if (p.looked == update) continue;
      p.looked = update;
      const Slot& a = slots_[p.a];
      const Slot& b = slots_[p.b];
      if ((a.moved || b.moved) && !tree_.box(a.leaf).Overlaps(tree_.box(b.leaf))) {
        if (p.touching) Queue(p, false);
        RemovePair(id);
        continue;
      }
      if (p.fresh || a.changed || b.changed) {
        p.fresh = false;
        bool touching = a.bounds.Overlaps(b.bounds) && Overlap(a.shape, b.shape);
        if (touching != p.touching) Queue(p, touching);
        p.touching = touching;
      }
    }
  }
  for (std::uint32_t index : touched_) {
    slots_[index].moved = false;
    slots_[index].changed = false;
  }
  touched_.clear();
}

std::size_t Physics::touchingPairCount() const {
  return static_cast<std::size_t>(
      std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.live && p.touching; }));
}

// ---- The step ----------------------------------------------------------------------------

void Physics::Step(float dt) {
  FACET_ASSERT(!delivering_ && "the physics world was stepped from inside a trigger handler");
  stepping_ = true;
  std::erase(bodies_, nullptr);
  for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->Integrate(gravity, dt);
  Sync();
  if (tree_.insertsSinceRebuild() >= std::max(kRebuildInserts, tree_.leafCount() / 4)) tree_.Rebuild();
  FindPairs();
  UpdatePairs();
  std::sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) {
    if (x.enter != y.enter) return !x.enter;
    if (x.orderA != y.orderA) return x.orderA < y.orderA;
    return x.orderB < y.orderB;
  });
  stepping_ = false;
}

bool Physics::Deliverable(const Event& e) const {
  return e.a && e.b && ObjectRegistry::Alive(e.objectA) && ObjectRegistry::Alive(e.objectB);
}

// Tells every component of one side's object, enabled or not. A handler may destroy either
// object, so each call first checks that both are still there.
bool Physics::TellSide(std::size_t event, bool sideA) {
  const Event& first = events_[event];
  GameObject& self = (sideA ? first.a : first.b)->gameObject();
  std::size_t count = self.components().size();  // components added by a handler wait
  for (std::size_t k = 0; k < count; ++k) {
    const Event& e = events_[event];
    if (!Deliverable(e)) return false;
    if (k >= self.components().size()) break;
    Component& c = *self.components()[k];
    Collider& other = sideA ? *e.b : *e.a;
    if (e.enter) {
      c.OnTriggerEnter(other);
    } else {
      c.OnTriggerExit(other);
    }
  }
  return Deliverable(events_[event]);
}

void Physics::DeliverEvents() {
  FACET_ASSERT(!delivering_ && "trigger events delivered from inside a trigger handler");
  delivering_ = true;
  // Handlers never add events (only steps do), so indices stay valid; they may clear colliders
  // out of queued events by destroying them.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    if (!Deliverable(e)) continue;
    // A collider switched off (or deactivated) by an earlier handler has left its pairs.
    if (!e.a->isActiveAndEnabled() || !e.b->isActiveAndEnabled()) continue;
    if (TellSide(i, true)) TellSide(i, false);
  }
  events_.clear();
  delivering_ = false;
}

// ---- Ray casts ---------------------------------------------------------------------------

bool Physics::Hittable(const Slot& s, std::uint32_t layerMask) const {
  if (!s.collider || !s.collider->isActiveAndEnabled()) return false;
  return (layerMask & LayerMask(s.collider->gameObject().layer())) != 0;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit& hit) {
  FACET_ASSERT(!stepping_);
  Vec3 dir = Normalize(direction);
  if (dir == Vec3{} || !(maxDistance >= 0)) return false;
  PlacePending();
  bool found = false;
  std::uint64_t bestOrder = 0;
  tree_.RayCast(origin, dir, maxDistance, layerMask, [&](std::uint32_t index, float maxT) {
    const Slot& s = slots_[index];
    if (!Hittable(s, layerMask)) return maxT;
    float t;
    Vec3 normal;
    if (!RayEnter(s.shape, origin, dir, maxT, t, normal)) return maxT;
    // Equally near: the collider registered first, whatever the tree's shape.
    if (found && t == hit.distance && s.order > bestOrder) return maxT;
    found = true;
    bestOrder = s.order;
    hit = {s.collider, origin + dir * t, normal, t};
    return t;
  });
  return found;
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            std::uint32_t layerMask) {
  FACET_ASSERT(!stepping_);
  std::vector<RaycastHit> hits;
  Vec3 dir = Normalize(direction);
  if (dir == Vec3{} || !(maxDistance >= 0)) return hits;
  PlacePending();
  std::vector<std::pair<std::uint64_t, RaycastHit>> found;
  tree_.RayCast(origin, dir, maxDistance, layerMask, [&](std::uint32_t index, float maxT) {
    const Slot& s = slots_[index];
    float t;
    Vec3 normal;
    if (Hittable(s, layerMask) && RayEnter(s.shape, origin, dir, maxT, t, normal)) {
      found.push_back({s.order, {s.collider, origin + dir * t, normal, t}});
    }
    return maxT;
  });
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
    return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
  });
  hits.reserve(found.size());
  for (auto& f : found) hits.push_back(f.second);
  return hits;
}

}  // namespace facet
