#include "platform/AabbTree.h"

#include <algorithm>
#include <limits>

#include "platform/Assert.h"

namespace facet {

int AabbTree::Allocate() {
  if (free_ == kNull) {
    nodes_.emplace_back();
    return static_cast<int>(nodes_.size()) - 1;
  }
  int n = free_;
  free_ = nodes_[n].parent;
  nodes_[n] = Node{};
  return n;
}

void AabbTree::Free(int node) {
  nodes_[node].parent = free_;
  nodes_[node].height = -1;
  free_ = node;
}

int AabbTree::Insert(const Aabb& box, std::uint32_t value, const LeafTags& tags) {
  int leaf = Allocate();
  nodes_[leaf].box = box;
  nodes_[leaf].value = value;
  nodes_[leaf].tags = tags;
  nodes_[leaf].height = 0;
  InsertLeaf(leaf);
  ++leafCount_;
  ++inserts_;
  return leaf;
}

void AabbTree::Remove(int leaf) {
  FACET_ASSERT(leaf >= 0 && leaf < static_cast<int>(nodes_.size()) && nodes_[leaf].leaf() &&
               nodes_[leaf].height == 0 && "removed a leaf the tree does not hold");
  RemoveLeaf(leaf);
  Free(leaf);
  --leafCount_;
}

void AabbTree::Move(int leaf, const Aabb& box) {
  RemoveLeaf(leaf);
  nodes_[leaf].box = box;
  InsertLeaf(leaf);
}

void AabbTree::AddLayers(int leaf, std::uint32_t layers) {
  for (int i = leaf; i != kNull && (nodes_[i].tags.layers & layers) != layers; i = nodes_[i].parent)
    nodes_[i].tags.layers |= layers;
}

void AabbTree::InsertLeaf(int leaf) {
  if (root_ == kNull) {
    root_ = leaf;
    nodes_[leaf].parent = kNull;
    return;
  }

  // Walk down to the sibling that costs least: the area the new parent adds, plus the growth
  // it causes in every ancestor above it.
  const Aabb box = nodes_[leaf].box;
  int index = root_;
  while (!nodes_[index].leaf()) {
    const Node& n = nodes_[index];
    float area = n.box.HalfArea();
    float combinedArea = Union(n.box, box).HalfArea();
    float cost = 2 * combinedArea;  // a new parent of this node and the leaf
    float inheritance = 2 * (combinedArea - area);
    auto descend = [&](int child) {
      const Node& c = nodes_[child];
      float grown = Union(c.box, box).HalfArea();
      return (c.leaf() ? grown : grown - c.box.HalfArea()) + inheritance;
    };
    float cost1 = descend(n.child1);
    float cost2 = descend(n.child2);
    if (cost < cost1 && cost < cost2) break;
    index = cost1 < cost2 ? n.child1 : n.child2;
  }

  int sibling = index;
  int oldParent = nodes_[sibling].parent;
  int newParent = Allocate();  // may move nodes_: no references held across this
  nodes_[newParent].parent = oldParent;
  nodes_[newParent].box = Union(box, nodes_[sibling].box);
  nodes_[newParent].tags = Combine(nodes_[leaf].tags, nodes_[sibling].tags);
  nodes_[newParent].height = nodes_[sibling].height + 1;
  nodes_[newParent].child1 = sibling;
  nodes_[newParent].child2 = leaf;
  nodes_[sibling].parent = newParent;
  nodes_[leaf].parent = newParent;
  if (oldParent == kNull) {
    root_ = newParent;
  } else if (nodes_[oldParent].child1 == sibling) {
    nodes_[oldParent].child1 = newParent;
  } else {
    nodes_[oldParent].child2 = newParent;
  }
  Refit(nodes_[leaf].parent);
}

void AabbTree::RemoveLeaf(int leaf) {
  if (leaf == root_) {
    root_ = kNull;
    return;
  }
  int parent = nodes_[leaf].parent;
  int grandParent = nodes_[parent].parent;
  int sibling = nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;
  if (grandParent == kNull) {
    root_ = sibling;
    nodes_[sibling].parent = kNull;
  } else {
    if (nodes_[grandParent].child1 == parent) {
      nodes_[grandParent].child1 = sibling;
    } else {
      nodes_[grandParent].child2 = sibling;
    }
    nodes_[sibling].parent = grandParent;
  }
  Free(parent);
  nodes_[leaf].parent = kNull;
  if (grandParent != kNull) Refit(grandParent);
}

void AabbTree::Refit(int node) {
  for (int i = node; i != kNull; i = nodes_[i].parent) {
    i = Balance(i);
    Node& n = nodes_[i];
    n.height = 1 + std::max(nodes_[n.child1].height, nodes_[n.child2].height);
    n.box = Union(nodes_[n.child1].box, nodes_[n.child2].box);
    n.tags = Combine(nodes_[n.child1].tags, nodes_[n.child2].tags);
  }
}

// When one child of `a` is two or more levels taller than the other, that child takes a's place,
// keeps its taller child and hands its shorter one down to a. Returns the node now standing
// where `a` stood.
int AabbTree::Balance(int ia) {
  Node& a = nodes_[ia];
  if (a.leaf() || a.height < 2) return ia;
  int ib = a.child1;
  int ic = a.child2;
  Node& b = nodes_[ib];
  Node& c = nodes_[ic];
  int balance = c.height - b.height;

  // Lift c, or b, by symmetry; `up` is the lifted child, `other` the one that stays under a.
  auto lift = [&](int iup, bool upIsChild2) {
    Node& up = nodes_[iup];
    int iother = upIsChild2 ? ib : ic;
    int ig1 = up.child1;
    int ig2 = up.child2;
    Node& g1 = nodes_[ig1];
    Node& g2 = nodes_[ig2];

    up.child1 = ia;
    up.parent = a.parent;
    a.parent = iup;
    if (up.parent == kNull) {
      root_ = iup;
    } else if (nodes_[up.parent].child1 == ia) {
      nodes_[up.parent].child1 = iup;
    } else {
      nodes_[up.parent].child2 = iup;
    }

    // The taller grandchild stays with `up`; the shorter one moves under a, where `up` was.
    int keep = g1.height > g2.height ? ig1 : ig2;
    int give = keep == ig1 ? ig2 : ig1;
    up.child2 = keep;
    if (upIsChild2) {
      a.child2 = give;
    } else {
      a.child1 = give;
    }
    nodes_[give].parent = ia;
    a.box = Union(nodes_[iother].box, nodes_[give].box);
    a.tags = Combine(nodes_[iother].tags, nodes_[give].tags);
    a.height = 1 + std::max(nodes_[iother].height, nodes_[give].height);
    up.box = Union(a.box, nodes_[keep].box);
    up.tags = Combine(a.tags, nodes_[keep].tags);
    up.height = 1 + std::max(a.height, nodes_[keep].height);
    return iup;
  };

  if (balance > 1) return lift(ic, true);
  if (balance < -1) return lift(ib, false);
  return ia;
}

void AabbTree::Rebuild() {
  inserts_ = 0;
  if (root_ == kNull) return;
  std::vector<BuildItem> items;
  items.reserve(leafCount_);
  for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
    if (nodes_[i].height == 0) {
      const Aabb& b = nodes_[i].box;
      items.push_back({b, (b.min + b.max) * 0.5f, i});
    } else if (nodes_[i].height > 0) {
      Free(i);
    }
  }
  root_ = Build(items.data(), static_cast<int>(items.size()), 0);
  nodes_[root_].parent = kNull;
}

// Splits the leaves where the two halves' surface areas, weighted by their counts, are least,
// trying the boundaries of a few bins along the longest axis of the leaves' centres. Large
// boxes then sit high in the tree instead of swelling a long line of small nodes.
int AabbTree::Build(BuildItem* items, int count, int depth) {
  if (count == 1) return items[0].leaf;
  Vec3 lo = items[0].centre, hi = lo;
  for (int i = 1; i < count; ++i) {
    lo = Min(lo, items[i].centre);
    hi = Max(hi, items[i].centre);
  }
  Vec3 extent = hi - lo;
  int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  auto along = [axis](Vec3 v) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
  float start = along(lo), span = along(extent);

  // Deep down (only after very lopsided splits) or with every centre in one place: halve by
  // count, which bounds the height.
  int mid = 0;
  if (span > 0 && depth < 32) {
    constexpr int kBins = 12;
    struct Bin {
      Aabb box;
      int count = 0;
    };
    Bin bins[kBins];
    float scale = kBins / span;
    auto binOf = [&](const BuildItem& item) {
      return std::clamp(static_cast<int>((along(item.centre) - start) * scale), 0, kBins - 1);
    };
    for (int i = 0; i < count; ++i) {
      Bin& b = bins[binOf(items[i])];
      b.box = b.count == 0 ? items[i].box : Union(b.box, items[i].box);
      ++b.count;
    }
    // Cost of splitting after bin i: left area * left count + right area * right count.
    float leftCost[kBins];
    Aabb acc;
    int n = 0;
    for (int i = 0; i < kBins - 1; ++i) {
      if (bins[i].count > 0) acc = n == 0 ? bins[i].box : Union(acc, bins[i].box);
      n += bins[i].count;
      leftCost[i] = n > 0 ? acc.HalfArea() * static_cast<float>(n) : 0;
    }
    float bestCost = std::numeric_limits<float>::infinity();
    int bestSplit = -1;
    n = 0;
    for (int i = kBins - 1; i > 0; --i) {
      if (bins[i].count > 0) acc = n == 0 ? bins[i].box : Union(acc, bins[i].box);
      n += bins[i].count;
      if (n == 0 || n == count) continue;
      float cost = leftCost[i - 1] + acc.HalfArea() * static_cast<float>(n);
      if (cost < bestCost) {
        bestCost = cost;
        bestSplit = i - 1;
      }
    }
    if (bestSplit >= 0) {
      BuildItem* split = std::partition(items, items + count,
                                        [&](const BuildItem& item) { return binOf(item) <= bestSplit; });
      mid = static_cast<int>(split - items);
    }
  }
  if (mid == 0 || mid == count) {
    mid = count / 2;
    std::nth_element(items, items + mid, items + count, [&](const BuildItem& a, const BuildItem& b) {
      return along(a.centre) < along(b.centre);
    });
  }

  int child1 = Build(items, mid, depth + 1);
  int child2 = Build(items + mid, count - mid, depth + 1);
  int node = Allocate();
  Node& n = nodes_[node];
  n.child1 = child1;
  n.child2 = child2;
  n.box = Union(nodes_[child1].box, nodes_[child2].box);
  n.tags = Combine(nodes_[child1].tags, nodes_[child2].tags);
  n.height = 1 + std::max(nodes_[child1].height, nodes_[child2].height);
  nodes_[child1].parent = node;
  nodes_[child2].parent = node;
  return node;
}

bool AabbTree::ValidNode(int node, int parent, std::size_t& leaves) const {
  const Node& n = nodes_[node];
  if (n.parent != parent) return false;
  if (n.leaf()) {
    ++leaves;
    return n.height == 0 && n.child2 == kNull;
  }
  const Node& c1 = nodes_[n.child1];
  const Node& c2 = nodes_[n.child2];
  if (n.height != 1 + std::max(c1.height, c2.height)) return false;
  if (!(n.box == Union(c1.box, c2.box))) return false;
  // Layers may only have been added since the last refit: the subtree's hold its leaves' at least.
  const LeafTags t = Combine(c1.tags, c2.tags);
  if ((n.tags.layers & t.layers) != t.layers || n.tags.flags != t.flags || n.tags.group != t.group)
    return false;
  return ValidNode(n.child1, node, leaves) && ValidNode(n.child2, node, leaves);
}

bool AabbTree::Valid() const {
  std::size_t leaves = 0;
  if (root_ != kNull && !ValidNode(root_, kNull, leaves)) return false;
  return leaves == leafCount_;
}

}  // namespace facet
