// The exact tests behind trigger pairs and ray casts: where an axis-aligned answer would be
// wrong (turned boxes, corners, edge against edge), these say what overlaps and what a ray hits.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Collider.h"

namespace facet {
namespace {

// Takes half extents, so {1, 1, 1} is a cube two units wide. The radius is not set, as only
// spheres use it here.
ColliderShape Box(Vec3 center, Vec3 half, Quat rotation = Quat::Identity()) {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.halfExtents = half;
  s.rotation = rotation;
  return s;
}

ColliderShape Sphere(Vec3 center, float radius) {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

const float kRoot2 = std::sqrt(2.0f);

TEST(ColliderShape, OverlapIsExactForTurnedBoxesCornersAndEdges) {
  // A long thin box turned 45 degrees about y: its long axis runs along (1, 0, -1).
  ColliderShape plank = Box({0, 0, 0}, {2, 0.5f, 0.25f}, Quat::Euler(0, 45, 0));
  ColliderShape cube = Box({0, 0, 0}, {1, 1, 1});
  // Cubes turned 45 degrees about z and about x, one on the other: the top ridge of the first
  // (along z) meets the bottom ridge of the second (along x), and only the axis across both
  // ridges (y) can part them.
  ColliderShape aboutZ = Box({0, 0, 0}, {1, 1, 1}, Quat::Euler(0, 0, 45));
  // A cube with half extent 1 turned 45 degrees reaches sqrt(2) from its center to a ridge, so the
  // two ridges just touch when the centers are 2 * sqrt(2), about 2.83, apart. A positive gap
  // parts them by that much and a negative one sinks them into each other.
  auto aboutX = [](float gap) { return Box({0, 2 * kRoot2 + gap, 0}, {1, 1, 1}, Quat::Euler(45, 0, 0)); };
  struct Case {
    const char* what;
    ColliderShape a, b;
    bool overlap;
  };
  // Touching counts as overlap: the faces at x = 1 and the spheres 2 apart both expect true. The
  // near misses are ones that bounds alone would get wrong. The probe at (1.2, 0, 1.2) lies about
  // 1.70 out along the plank's thin axis, where the plank is only 0.25 deep, yet the plank's
  // bounds reach about 1.59 in x and z. A sphere at (1.4, 1.4, 0) is 0.4 * sqrt(2), about 0.57,
  // from the cube's edge and misses with radius 0.5; at 1.3 the distance is about 0.42 and it
  // hits.
  const Case cases[] = {
      {"boxes apart along x", cube, Box({2.1f, 0, 0}, {1, 1, 1}), false},
      {"boxes face to face", cube, Box({2, 0, 0}, {1, 1, 1}), true},
      {"box inside box", Box({0, 0, 0}, {5, 5, 5}), cube, true},
      {"turned box: probe in its bounds, off its short side", plank, Box({1.2f, 0, 1.2f}, {0.1f, 0.1f, 0.1f}),
       false},
      {"turned box: probe along its long side", plank, Box({1.2f, 0, -1.2f}, {0.1f, 0.1f, 0.1f}), true},
      {"edges apart", aboutZ, aboutX(0.05f), false},
      {"edges crossing", aboutZ, aboutX(-0.05f), true},
      {"sphere off a corner", cube, Sphere({1.4f, 1.4f, 0}, 0.5f), false},
      {"sphere on a corner", cube, Sphere({1.3f, 1.3f, 0}, 0.5f), true},
      {"sphere off a turned box's short side", plank, Sphere({1.2f, 0, 1.2f}, 0.5f), false},
      {"sphere on a turned box's long side", plank, Sphere({1.2f, 0, -1.2f}, 0.5f), true},
      {"spheres apart", Sphere({0, 0, 0}, 1), Sphere({0, 2.1f, 0}, 1), false},
      {"spheres touching", Sphere({0, 0, 0}, 1), Sphere({0, 2, 0}, 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.what;
    // The answer must not depend on argument order, which matters most for the mixed box and
    // sphere pairs.
    EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    if (c.overlap) {
      // Overlapping shapes must have overlapping bounds, touching included. The reverse is not
      // required, as the plank's off-side probe shows.
      EXPECT_TRUE(c.a.Bounds().Overlaps(c.b.Bounds())) << c.what << ": bounds must cover the shapes";
    }
  }
}

TEST(ColliderShape, BoundsOfATurnedBoxCoverItsCorners) {
  Quat q = Quat::Euler(30, 45, 10);
  ColliderShape box = Box({1, 2, 3}, {2, 0.5f, 1}, q);
  Aabb b = box.Bounds();
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i pick the signs of x, y and z, so i = 5 gives (2, -0.5, 1) and the
    // loop visits each corner once.
    Vec3 corner{i & 1 ? 2.0f : -2.0f, i & 2 ? 0.5f : -0.5f, i & 4 ? 1.0f : -1.0f};
    Vec3 p = box.center + q * corner;
    // The point is passed as a box of zero size, and the small margin absorbs rounding in the
    // rotation. This checks that the bounds cover the corners, not that they are tight.
    EXPECT_TRUE(b.Expanded(1e-4f).Contains({p, p})) << "corner " << i;
  }
}

TEST(ColliderShape, RayEntersAtTheNearSurfaceAndNeverFromInside) {
  Quat turned = Quat::Euler(0, 45, 0);
  Vec3 turnedX = turned * Vec3::Right();
  struct Case {
    const char* what;
    ColliderShape shape;
    Vec3 origin, dir;
    float maxDistance;
    bool hit;
    float distance;
    Vec3 normal;
  };
  // Distances run from the origin to the near surface: from z = -5 to the face at z = -1 is 4, so
  // a reach of 3.9 misses. The box with no height must still be hit, at 3 from y = 3. The turned
  // box is approached from 5 units along its own x axis, which leaves 4.5 after its half extent.
  const Case cases[] = {
      {"box ahead", Box({0, 0, 0}, {1, 1, 1}), {0, 0, -5}, {0, 0, 1}, 100, true, 4, {0, 0, -1}},
      {"box ahead, beyond reach", Box({0, 0, 0}, {1, 1, 1}), {0, 0, -5}, {0, 0, 1}, 3.9f, false, 0, {}},
      {"box behind", Box({0, 0, 0}, {1, 1, 1}), {0, 0, 5}, {0, 0, 1}, 100, false, 0, {}},
      {"ray starts inside the box", Box({0, 0, 0}, {1, 1, 1}), {0, 0.5f, 0}, {0, -1, 0}, 100, false, 0, {}},
      {"ray beside the box, parallel to it",
       Box({0, 0, 0}, {1, 1, 1}),
       {0, 2, -5},
       {0, 0, 1},
       100,
       false,
       0,
       {}},
      {"flat box from above", Box({0, 0, 0}, {5, 0, 5}), {1, 3, 1}, {0, -1, 0}, 100, true, 3, {0, 1, 0}},
      {"turned box along its own axis", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, turned), turnedX * -5.0f, turnedX,
       100, true, 4.5f, turnedX * -1.0f},
      {"sphere ahead", Sphere({0, 0, 0}, 1), {0, 0, -5}, {0, 0, 1}, 100, true, 4, {0, 0, -1}},
      {"sphere just missed", Sphere({0, 0, 0}, 1), {0, 1.01f, -5}, {0, 0, 1}, 100, false, 0, {}},
      {"ray starts inside the sphere", Sphere({0, 0, 0}, 1), {0, 0, 0.5f}, {0, 0, 1}, 100, false, 0, {}},
      {"sphere behind", Sphere({0, 0, 0}, 1), {0, 0, 5}, {0, 0, 1}, 100, false, 0, {}},
  };
  for (const Case& c : cases) {
    float distance = -1;
    Vec3 normal;
    bool hit = RayEnter(c.shape, c.origin, c.dir, c.maxDistance, distance, normal);
    EXPECT_EQ(hit, c.hit) << c.what;
    // Distance and normal are compared only for an expected hit that happened; a disagreement has
    // already been reported above.
    if (!hit || !c.hit) continue;
    EXPECT_NEAR(distance, c.distance, 1e-4f) << c.what;
    EXPECT_NEAR(normal.x, c.normal.x, 1e-4f) << c.what;
    EXPECT_NEAR(normal.y, c.normal.y, 1e-4f) << c.what;
    EXPECT_NEAR(normal.z, c.normal.z, 1e-4f) << c.what;
  }
}

}  // namespace
}  // namespace facet
