// The physics world: colliders, trigger pairs, ray casts and rigid bodies.
//
// One step:
//   1. rigid bodies that are not kinematic integrate their velocity and move their objects;
//   2. the world shape is read again of each collider that was told of a change since the last
//      step (its object or an ancestor moved, it was switched, its own shape was set); one that
//      just joined, or that left its fat box in the broadphase tree, is put (back) in the tree
//      and counts as moved;
//   3. each moved collider asks the tree for the colliders whose boxes meet its own; those
//      that can make a trigger pair (on different objects, at least one a trigger) become
//      candidate pairs, kept until their fat boxes part;
//   4. each candidate pair with a new or changed collider gets the exact test; a pair that
//      begins to overlap queues an entry, one that stops queues an exit. Each collider knows
//      its pairs, so only the pairs of colliders that changed are looked at.
// Cost: about log n per moved collider, never n squared; a collider that never changes costs a
// step nothing.
//
// The events wait for DeliverEvents, sorted: exits before entries (leaving one zone and entering
// the next in the same frame reads in that order), then by the registration order of the two
// colliders; the one registered first is told first. No component runs during a step.
//
// A collider that is switched off, or whose object is deactivated, leaves the tree and its pairs
// end without exits. When it comes back it is new to every pair, so an overlap gives a new entry.
// A destroyed collider leaves at once, also without exits; events already queued for it are
// dropped, as are events whose collider was switched off or destroyed by an earlier handler.
//
// Ray casts see colliders where the last step (or SyncTransforms) found them; colliders added or
// switched on since are placed where they are now, and a collider switched off is never hit.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/AabbTree.h"
#include "platform/Collider.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace facet {

class World;
class RigidBody;

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
// The mask of one layer (0-31); combine masks with |.
constexpr std::uint32_t LayerMask(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;  // of the surface the ray entered, pointing out of it
  float distance = 0;
};

class Physics {
 public:
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  explicit Physics(World& world);
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;
  ~Physics();

  Vec3 gravity{0, -9.81f, 0};

  // Bodies move, then the trigger pairs are found; the events wait for DeliverEvents.
  void Step(float dt);
  // Tells both sides of every entry and exit found by the last step.
  void DeliverEvents();
  // Reads every collider's place now, for ray casts right after game code moved things.
  void SyncTransforms();

  // The nearest collider the ray enters within maxDistance (kUnlimited allowed) on a layer in
  // the mask. Triggers are hit too; a collider the ray starts inside is not.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit);
  // Every collider the ray enters, nearest first.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                     std::uint32_t layerMask = kAllLayers);

  std::size_t colliderCount() const { return colliderCount_; }
  // Trigger pairs overlapping as of the last step.
  std::size_t touchingPairCount() const;
  const AabbTree& broadphase() const { return tree_; }

 private:
  friend class Collider;
  friend class GameObject;
  friend class RigidBody;

  // What the pair search and the pair walk read comes first, in the slot's first cache line.
  struct Slot {
    Collider* collider = nullptr;  // null while the slot is free
    ObjectId object;
    ObjectId body;             // object of the nearest rigid body at or above; one body's parts never pair
    std::uint64_t order = 0;   // registration order: the order events are told in
    std::uint32_t serial = 0;  // names this stay in the tree; 0 while out of it
    int leaf = AabbTree::kNull;
    bool trigger = false;              // as it was when the collider entered the tree
    bool moved = false;                // new fat box since the last pair search
    bool changed = false;              // new shape since the last exact tests
    bool lost = false;                 // switched off since the last step: leaves its pairs
    bool pending = false;              // to be placed before the next query
    bool dirty = false;                // in dirty_: read again at the next step
    float margin = 0;                  // how much larger than the shape its leaf's box is
    std::vector<std::uint32_t> pairs;  // its candidate pairs, in pairs_
    ColliderShape shape;
    Aabb bounds;  // the shape's own box, a hair larger: pairs whose boxes part are not touching
    // What the shape was computed from: unchanged, the shape is unchanged and is not recomputed.
    std::uint32_t transformVersion = 0;
    Vec3 localCenter, localExtent;
  };
  struct Pair {
    std::uint32_t a, b;        // slots; a registered first
    std::uint32_t looked = 0;  // the pair update that last looked at it
    bool touching = false;
    bool fresh = true;
    bool live = false;  // false while the entry is free
  };
  struct Event {
    bool enter;
    Collider* a;  // null once destroyed
    Collider* b;
    ObjectId objectA, objectB;
    std::uint64_t orderA, orderB;
  };

  // Called by colliders and bodies.
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Woken(Collider& c);
  void Lost(Collider& c);
  void Changed(std::uint32_t slot);
  void CollidersChanged(const GameObject& object);
  void LayerChanged(const GameObject& object);
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);

  void Sync();
  void PlacePending();
  void Enter(std::uint32_t slot, const ColliderShape& shape);
  void Leave(Slot& s);
  void Touch(std::uint32_t slot, bool moved);
  void FindPairs();
  void UpdatePairs();
  bool Paired(std::uint32_t a, std::uint32_t b) const;
  void AddPair(const Pair& p);
  void RemovePair(std::uint32_t index);
  void Queue(const Pair& p, bool enter);
  bool Hittable(const Slot& s, std::uint32_t layerMask) const;
  bool Deliverable(const Event& e) const;
  bool TellSide(std::size_t event, bool sideA);

  AabbTree tree_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::uint32_t> pending_;
  std::vector<std::uint32_t> dirty_;    // slots told of a change since the last sync
  std::vector<std::uint32_t> touched_;  // slots moved or changed since the last pair update
  std::vector<Pair> pairs_;             // entries keep their index while they hold a pair
  std::vector<std::uint32_t> freePairs_;
  std::uint32_t pairUpdates_ = 0;
  std::vector<Event> events_;
  std::vector<RigidBody*> bodies_;  // registration order; null once removed
  std::uint64_t nextOrder_ = 1;
  std::uint32_t nextSerial_ = 1;
  std::size_t colliderCount_ = 0;
  bool delivering_ = false;
  bool stepping_ = false;
};

}  // namespace facet
