// The broadphase tree against a plain list of boxes: after any mix of inserts, moves, removals
// and rebuilds it must find exactly what the list finds, skip exactly what the leaves' tags rule
// out, stay well formed, and stay shallow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/AabbTree.h"

namespace facet {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Shadow {
  int leaf = AabbTree::kNull;
  Aabb box;
  LeafTags tags;
};

// A layer of four, a trigger or not, and one of two groups or none: small sets, so subtrees
// that share a group or lack a flag or a layer are common.
LeafTags RandomTags(std::mt19937& rng) {
  std::uniform_int_distribution<int> four(0, 3), three(0, 2);
  return {1u << four(rng), static_cast<std::uint32_t>(four(rng) == 0),
          static_cast<std::uint64_t>(three(rng))};
}

Aabb RandomBox(std::mt19937& rng) {
  // A course: long slabs and small pieces along z, a few lanes wide.
  std::uniform_real_distribution<float> x(-10, 10), y(-1, 3), z(0, 500), unit(0, 1);
  Vec3 c{x(rng), y(rng), z(rng)};
  Vec3 h = unit(rng) < 0.1f ? Vec3{5, 0.5f, 50} : Vec3{0.2f + unit(rng), 0.2f + unit(rng), 0.2f + unit(rng)};
  return {c - h, c + h};
}

std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(AabbTree, FindsWhatAListFindsThroughInsertsMovesRemovalsAndRebuilds) {
  std::uniform_int_distribution<int> four(0, 3);
  std::mt19937 rng(7);
  AabbTree tree;
  std::vector<Shadow> items(2000);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(items.size()) - 1);
  std::uniform_int_distribution<int> op(0, 9);

  for (int round = 0; round < 6000; ++round) {
    Shadow& s = items[static_cast<std::size_t>(pick(rng))];
    std::uint32_t value = static_cast<std::uint32_t>(&s - items.data());
    int o = op(rng);
    if (s.leaf == AabbTree::kNull) {
      s.box = RandomBox(rng);
      s.tags = RandomTags(rng);
      s.leaf = tree.Insert(s.box, value, s.tags);
    } else if (o == 5) {
      const std::uint32_t layer = 1u << four(rng);
      s.tags.layers |= layer;
      tree.AddLayers(s.leaf, layer);
    } else if (o < 5) {
      Vec3 shift{0, 0, std::uniform_real_distribution<float>(-3, 3)(rng)};
      s.box = {s.box.min + shift, s.box.max + shift};
      tree.Move(s.leaf, s.box);
    } else {
      tree.Remove(s.leaf);
      s.leaf = AabbTree::kNull;
    }

    if (round % 1500 == 1499) tree.Rebuild();  // as after a scene load
    if (round % 500 != 499) continue;
    ASSERT_TRUE(tree.Valid()) << "round " << round;
    std::size_t live =
        std::count_if(items.begin(), items.end(), [](const Shadow& i) { return i.leaf != AabbTree::kNull; });
    ASSERT_EQ(tree.leafCount(), live);
    EXPECT_LE(tree.height(), 2.0 * std::log2(static_cast<double>(live) + 1) + 2)
        << "the tree lost its balance";

    for (int q = 0; q < 50; ++q) {
      Aabb probe = RandomBox(rng);
      // Every other query unfiltered; the rest leave out solids, a group, or both.
      QueryFilter filter;
      if (q % 2) filter = {static_cast<std::uint32_t>(q % 3 != 0), static_cast<std::uint64_t>(q % 5 % 3)};
      std::vector<std::uint32_t> expected, got;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].leaf != AabbTree::kNull && items[i].box.Overlaps(probe) && !filter.Skips(items[i].tags))
          expected.push_back(static_cast<std::uint32_t>(i));
      }
      tree.Query(probe, filter, [&](std::uint32_t v) {
        got.push_back(v);
        return true;
      });
      ASSERT_EQ(Sorted(got), expected) << "query " << q << " of round " << round;

      // The nearest box a ray enters, with the walk clipped at each hit as ray casts do.
      Vec3 origin{std::uniform_real_distribution<float>(-12, 12)(rng), 5,
                  std::uniform_real_distribution<float>(-10, 510)(rng)};
      Vec3 dir = Normalize(Vec3{std::uniform_real_distribution<float>(-1, 1)(rng), -1,
                                std::uniform_real_distribution<float>(-1, 1)(rng)});
      if (q % 2) dir = Vec3::Forward();
      Vec3 inv = RayInverse(dir);
      const std::uint32_t layers = q % 3 ? ~0u : (1u << four(rng)) | (1u << four(rng));
      float best = kInf;
      for (const Shadow& i : items) {
        if (i.leaf == AabbTree::kNull || (i.tags.layers & layers) == 0) continue;
        float t = RayEntersBox(i.box, origin, inv, kInf);
        if (t >= 0) best = std::min(best, t);
      }
      float nearest = kInf;
      tree.RayCast(origin, dir, kInf, layers, [&](std::uint32_t v, float maxT) {
        EXPECT_NE(items[v].tags.layers & layers, 0u) << "a leaf of another layer was walked";
        float t = RayEntersBox(items[v].box, origin, inv, maxT);
        if (t < 0) return maxT;
        nearest = std::min(nearest, t);
        return t;
      });
      ASSERT_EQ(nearest, best) << "ray " << q << " of round " << round;
    }
  }
}

}  // namespace
}  // namespace facet
