// The physics broadphase: a dynamic tree of axis-aligned boxes.
//
// Each leaf holds a "fat" box, a little larger than the collider it stands for, so a collider
// that moves a little stays in its leaf; one that leaves its fat box is taken out and put back
// in. Inserting picks the sibling that grows the tree's surface least, and every change is
// followed by rotations that keep the tree balanced; a big batch of inserts (a scene load) is
// followed by a rebuild from the top. Queries and ray casts then cost about log n however the
// boxes are laid out: long road slabs, small prints and gates alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace facet {

struct Aabb {
  Vec3 min, max;

  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
  bool Contains(const Aabb& o) const {
    return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x && o.max.y <= max.y &&
           o.max.z <= max.z;
  }
  Aabb Expanded(float margin) const {
    Vec3 m{margin, margin, margin};
    return {min - m, max + m};
  }
  // Half the surface area: the insertion cost.
  float HalfArea() const {
    Vec3 d = max - min;
    return d.x * d.y + d.y * d.z + d.z * d.x;
  }
  friend Aabb Union(const Aabb& a, const Aabb& b) { return {Min(a.min, b.min), Max(a.max, b.max)}; }
  friend bool operator==(const Aabb&, const Aabb&) = default;
};

// What a leaf tells about its value, kept for every subtree too, so a walk can skip whole
// subtrees that hold nothing it wants: the layers of the leaves below (any of them), their
// flags (any of them) and the group they all share (0 when they differ, or a leaf has none).
struct LeafTags {
  std::uint32_t layers = ~0u;
  std::uint32_t flags = ~0u;
  std::uint64_t group = 0;

  friend LeafTags Combine(const LeafTags& a, const LeafTags& b) {
    return {a.layers | b.layers, a.flags | b.flags, a.group == b.group ? a.group : 0};
  }
  friend bool operator==(const LeafTags&, const LeafTags&) = default;
};

// Which subtrees a query leaves out: those without any of `flags` (0: none left out for that)
// and those whose leaves all belong to `skipGroup` (0: none).
struct QueryFilter {
  std::uint32_t flags = 0;
  std::uint64_t skipGroup = 0;

  bool Skips(const LeafTags& t) const {
    return (flags != 0 && (t.flags & flags) == 0) || (skipGroup != 0 && t.group == skipGroup);
  }
};

// 1 / direction per axis for RayEntersBox; an axis the ray does not move along gets a huge
// finite value, which keeps 0 * infinity out of the slab test.
inline Vec3 RayInverse(Vec3 dir) {
  auto inv = [](float d) { return std::fabs(d) > 1e-20f ? 1.0f / d : std::copysign(1e30f, d); };
  return {inv(dir.x), inv(dir.y), inv(dir.z)};
}

// Where a ray (origin + t * dir) enters a box within [0, maxT]: the slab test. Returns the entry
// distance, 0 when the ray starts inside, or -1 when it misses.
inline float RayEntersBox(const Aabb& box, Vec3 origin, Vec3 invDir, float maxT) {
  float x1 = (box.min.x - origin.x) * invDir.x, x2 = (box.max.x - origin.x) * invDir.x;
  float y1 = (box.min.y - origin.y) * invDir.y, y2 = (box.max.y - origin.y) * invDir.y;
  float z1 = (box.min.z - origin.z) * invDir.z, z2 = (box.max.z - origin.z) * invDir.z;
  float tEnter = std::max({std::min(x1, x2), std::min(y1, y2), std::min(z1, z2), 0.0f});
  float tExit = std::min({std::max(x1, x2), std::max(y1, y2), std::max(z1, z2), maxT});
  return tEnter <= tExit ? tEnter : -1.0f;
}

// The walk stack of queries: on the stack of the caller unless the tree is unusually deep.
template <typename T>
class WalkStack {
 public:
  void Push(T v) {
    if (size_ < kFixed) {
      fixed_[size_] = v;
    } else {
      spill_.push_back(v);
    }
    ++size_;
  }
  T Pop() {
    --size_;
    if (size_ < kFixed) return fixed_[size_];
    T v = spill_.back();
    spill_.pop_back();
    return v;
  }
  bool empty() const { return size_ == 0; }

 private:
  static constexpr std::size_t kFixed = 64;
  T fixed_[kFixed];
  std::vector<T> spill_;
  std::size_t size_ = 0;
};

class AabbTree {
 public:
  static constexpr int kNull = -1;

  // Returns the leaf, which keeps its number until it is removed.
  int Insert(const Aabb& box, std::uint32_t value, const LeafTags& tags = {});
  void Remove(int leaf);
  // Gives a leaf a new box.
  void Move(int leaf, const Aabb& box);

  const Aabb& box(int leaf) const { return nodes_[leaf].box; }
  std::uint32_t value(int leaf) const { return nodes_[leaf].value; }
  const LeafTags& tags(int leaf) const { return nodes_[leaf].tags; }
  // Adds layers to a leaf's (and so to every subtree holding it); they are never taken away
  // before the leaf leaves, so a walk may look at a subtree it could have skipped, never the
  // other way round.
  void AddLayers(int leaf, std::uint32_t layers);
  int height() const { return root_ == kNull ? 0 : nodes_[root_].height; }
  std::size_t leafCount() const { return leafCount_; }

  // Calls visit(value) for every leaf whose box overlaps `box`, and that the filter keeps;
  // visit returns false to stop.
  template <typename Visit>
  void Query(const Aabb& box, Visit&& visit) const {
    Query(box, QueryFilter{}, visit);
  }
  template <typename Visit>
  void Query(const Aabb& box, const QueryFilter& filter, Visit&& visit) const;

  // Walks the leaves on any of `layers` whose boxes the ray (origin + t * dir, 0 <= t <= maxT)
  // passes through, nearer subtrees first. visit(value, maxT) returns the new maxT: a hit found
  // at t clips the rest of the walk to t; a negative value stops it.
  template <typename Visit>
  void RayCast(Vec3 origin, Vec3 dir, float maxT, Visit&& visit) const {
    RayCast(origin, dir, maxT, ~0u, visit);
  }
  template <typename Visit>
  void RayCast(Vec3 origin, Vec3 dir, float maxT, std::uint32_t layers, Visit&& visit) const;

  // Builds the inner nodes again, top down, splitting by the surface-area heuristic; leaves keep
  // their numbers and boxes. Inserting a whole course one box at a time makes a loose tree
  // (rays then walk several times the nodes they need); a rebuild makes a tight one.
  void Rebuild();
  std::size_t insertsSinceRebuild() const { return inserts_; }

  // Checks links, heights and boxes; for tests.
  bool Valid() const;

 private:
  struct Node {
    Aabb box;
    int parent = kNull;  // the next free node while the node is free
    int child1 = kNull;
    int child2 = kNull;
    int height = 0;  // 0 for a leaf, -1 for a free node
    std::uint32_t value = 0;
    LeafTags tags;  // a leaf's own, or combined over the subtree

    bool leaf() const { return child1 == kNull; }
  };
  // A leaf as a rebuild sorts it.
  struct BuildItem {
    Aabb box;
    Vec3 centre;
    int leaf;
  };

  int Allocate();
  void Free(int node);
  void InsertLeaf(int leaf);
  void RemoveLeaf(int leaf);
  int Balance(int a);
  // Refits boxes and heights from `node` up to the root, rebalancing on the way.
  void Refit(int node);
  bool ValidNode(int node, int parent, std::size_t& leaves) const;
  int Build(BuildItem* items, int count, int depth);

  std::vector<Node> nodes_;
  int root_ = kNull;
  int free_ = kNull;
  std::size_t leafCount_ = 0;
  std::size_t inserts_ = 0;
};

template <typename Visit>
void AabbTree::Query(const Aabb& box, const QueryFilter& filter, Visit&& visit) const {
  if (root_ == kNull) return;
  WalkStack<int> stack;
  stack.Push(root_);
  while (!stack.empty()) {
    const Node& n = nodes_[stack.Pop()];
    if (!n.box.Overlaps(box) || filter.Skips(n.tags)) continue;
    if (n.leaf()) {
      if (!visit(n.value)) return;
    } else {
      stack.Push(n.child1);
      stack.Push(n.child2);
    }
  }
}

template <typename Visit>
void AabbTree::RayCast(Vec3 origin, Vec3 dir, float maxT, std::uint32_t layers, Visit&& visit) const {
  if (root_ == kNull) return;
  Vec3 invDir = RayInverse(dir);
  struct Entry {
    int node;
    float t;  // where the ray enters the node's box
  };
  // A subtree with none of the layers counts as missed.
  auto enters = [&](int node, float reach) {
    const Node& c = nodes_[node];
    return (c.tags.layers & layers) != 0 ? RayEntersBox(c.box, origin, invDir, reach) : -1.0f;
  };
  WalkStack<Entry> stack;
  float t0 = enters(root_, maxT);
  if (t0 < 0) return;
  stack.Push({root_, t0});
  while (!stack.empty()) {
    Entry e = stack.Pop();
    if (e.t > maxT) continue;  // a nearer hit was found after this box was pushed
    const Node& n = nodes_[e.node];
    if (n.leaf()) {
      maxT = visit(n.value, maxT);
      if (maxT < 0) return;
      continue;
    }
    float t1 = enters(n.child1, maxT);
    float t2 = enters(n.child2, maxT);
    // Push the farther child first so the nearer one is walked first.
    if (t1 >= 0 && t2 >= 0) {
      if (t1 <= t2) {
        stack.Push({n.child2, t2});
        stack.Push({n.child1, t1});
      } else {
        stack.Push({n.child1, t1});
        stack.Push({n.child2, t2});
      }
    } else if (t1 >= 0) {
      stack.Push({n.child1, t1});
    } else if (t2 >= 0) {
      stack.Push({n.child2, t2});
    }
  }
}

}  // namespace facet
