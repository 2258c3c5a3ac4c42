// Physics step cost on a course, and how it grows with the course.
//
// A course of N colliders: road slabs 10 x 100, prints, turned obstacles, money, zones and
// gates along z (ten colliders per unit of road), and about 20 moving ones: a vehicle with a
// spinning drum of trigger diamonds, and sliding zones. One measured step moves the movers,
// runs the physics step with its trigger events, counts the overlapping pairs and casts 100
// rays (80 short ones down around the vehicle, 20 unlimited ones forward along the lanes).
//
// The same work runs on Bullet's collision world (dynamic AABB tree broadphase) as a peer, set
// up the way someone who knows it would:
//   - statics are static and asleep, in the static filter group, and the masks leave out pairs
//     of two statics and of two solids, so Bullet neither updates their bounds nor pairs them;
//   - boxes have a collision margin of 0.005 instead of 0.04 (ours are exact boxes; with no
//     margin at all the GJK ray test misses them);
//   - rays go through the broadphase's own ray walk with a callback that skips every proxy whose
//     box the ray enters beyond the best hit so far, and long rays are cast in doubling segments
//     (16, 32, 64 ... units) that stop at the first segment with a hit: the tree's walk reads its
//     reach once, so one 100,000-unit ray would test every box along the lane exactly;
//   - the exact ray test is the GJK cast, and a hit at fraction 0 (the ray starts inside) is
//     ignored, as ours ignores a collider the ray starts inside.
// Both worlds are compared on every ray of every measured step (hit or not, distance within
// 0.02) and, each step, on how many touching pairs the movers are in. They do not agree
// exactly: a ray that grazes the edge of a turned box by less than a thousandth hits in one and
// not the other, and a pair at the edge of touching may read either way; the table gives the
// counts.
//
// Checks: 10x the colliders may cost at most 12x the time (exit status 1 otherwise).
// Goal: ours / peer <= 0.3 at 10,000 colliders.
//
// Links: facet_platform, and Bullet (include /usr/include/bullet; BulletCollision LinearMath).
// Bullet's headers are not clean under our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "BenchResult.h"

#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/World.h"

using namespace facet;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kDiamonds = 12;
constexpr int kSliders = 7;
constexpr float kVehicleSpeed = 12;
constexpr int kWarmup = 20;
constexpr int kSteps = 240;

struct Piece {
  bool sphere = false;
  bool trigger = false;
  Vec3 center;
  Vec3 half;  // box
  float radius = 0;
  float yaw = 0;  // degrees about y
};

struct Course {
  std::vector<Piece> statics;
  std::vector<Vec3> sliderStarts;
  float length = 0;
};

Course MakeCourse(int colliders) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> unit(0, 1);
  Course c;
  c.length = static_cast<float>(colliders) / 10.0f;
  int slabs = static_cast<int>(std::ceil(c.length / 100.0f));
  for (int i = 0; i < slabs; ++i) {
    c.statics.push_back({false, false, {0, -0.5f, 50.0f + 100.0f * static_cast<float>(i)}, {5, 0.5f, 50}});
  }
  int movers = 1 + 1 + kDiamonds + kSliders;  // vehicle, its own trigger volume, diamonds, sliders
  int rest = colliders - slabs - movers;
  for (int i = 0; i < rest; ++i) {
    float z = unit(rng) * c.length;
    float x = -4.5f + 9 * unit(rng);
    float r = unit(rng);
    Piece p;
    if (r < 0.65f) {  // print on the road
      p = {false, false, {x, 0.025f, z}, {0.15f, 0.025f, 0.15f}};
    } else if (r < 0.80f) {  // obstacle, turned
      float s = 0.25f + 0.5f * unit(rng);
      p = {false, false, {x, s, z}, {s, s, s}, 0, 360 * unit(rng)};
    } else if (r < 0.90f) {  // money
      p = {true, true, {x, 0.5f, z}, {}, 0.4f};
    } else if (r < 0.905f) {  // zone on the road, one every 20 units or so
      p = {false, true, {0, 0, z}, {5, 0.5f, 2}};
    } else if (r < 0.925f) {  // gate area
      p = {false, true, {x, 1.5f, z}, {1.5f, 1.5f, 0.25f}};
    } else if (r < 0.99f) {  // wall piece
      p = {false, false, {x, 1, z}, {0.5f, 1, 0.1f}, 0, 90 * unit(rng)};
    } else {  // side rail
      p = {false, false, {unit(rng) < 0.5f ? -5.25f : 5.25f, 0.5f, z}, {0.25f, 0.5f, 25}};
    }
    c.statics.push_back(p);
  }
  for (int i = 0; i < kSliders; ++i) {
    c.sliderStarts.push_back({0, 0.5f, c.length * (static_cast<float>(i) + 0.5f) / kSliders});
  }
  return c;
}

// Where the movers are at step `step`, in world space, for both worlds.
struct Movers {
  Vec3 vehicle;
  Quat drum;
  std::vector<Vec3> sliders;
};

Vec3 DiamondLocal(int i) {
  float a = 2 * kPi * static_cast<float>(i) / kDiamonds;
  return {static_cast<float>(i % 3) - 1.0f, std::cos(a), std::sin(a)};
}

Movers MoversAt(const Course& c, int step) {
  float t = static_cast<float>(step) * kDt;
  Movers m;
  m.vehicle = {0, 1.1f, 3 + kVehicleSpeed * t};
  m.drum = Quat::Euler(std::fmod(720 * t, 360.0f), 0, 0);
  for (std::size_t i = 0; i < c.sliderStarts.size(); ++i) {
    Vec3 s = c.sliderStarts[i];
    m.sliders.push_back({4 * std::sin(2 * t + static_cast<float>(i)), s.y, s.z});
  }
  return m;
}

// The rays of one step: origin, unit direction, reach (0 = unlimited).
struct Ray {
  Vec3 origin, dir;
  float reach;
};

std::vector<Ray> RaysAt(const Movers& m) {
  std::vector<Ray> rays;
  for (int i = 0; i < 80; ++i) {
    float x = -4 + 8 * static_cast<float>(i % 10) / 9;
    float z = m.vehicle.z - 2 + 4 * static_cast<float>(i / 10) / 7;
    rays.push_back({{x, 4, z}, Vec3::Down(), 10});
  }
  for (int i = 0; i < 20; ++i) {
    rays.push_back({{-4.75f + 9.5f * static_cast<float>(i) / 19, 0.6f, m.vehicle.z + 2}, Vec3::Forward(), 0});
  }
  return rays;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Result {
  double microsPerStep;
  std::size_t pairs;              // touching trigger pairs after the last step
  int rayHits;                    // of the last step's rays
  double rayDistance;             // their summed distances
  std::vector<float> rays;        // every measured step's rays in order: the distance, -1 for none
  std::vector<int> moverTouches;  // each measured step: touching pairs summed over the movers
};

// How many rays, and how many steps' mover pairs, differ between the two worlds.
struct Agreement {
  int rays = 0;
  int steps = 0;
};

Agreement Compare(const Result& a, const Result& b) {
  Agreement d;
  for (std::size_t i = 0; i < a.rays.size() && i < b.rays.size(); ++i) {
    const bool hitA = a.rays[i] >= 0, hitB = b.rays[i] >= 0;
    if (hitA != hitB || (hitA && std::fabs(a.rays[i] - b.rays[i]) > 0.02f)) ++d.rays;
  }
  for (std::size_t i = 0; i < a.moverTouches.size() && i < b.moverTouches.size(); ++i) {
    if (a.moverTouches[i] != b.moverTouches[i]) ++d.steps;
  }
  return d;
}

// ---- Ours --------------------------------------------------------------------------------

// Counts the touching pairs its mover is in.
class Touches : public Component {
 public:
  explicit Touches(int& count) : count_(count) {}
  void OnTriggerEnter(Collider&) override { ++count_; }
  void OnTriggerExit(Collider&) override { --count_; }

 private:
  int& count_;
};

Result RunOurs(const Course& c) {
  World world;
  for (const Piece& p : c.statics) {
    GameObject& o = world.CreateObject("piece");
    o.SetPosition(p.center);
    o.SetEulerAngles({0, p.yaw, 0});
    Collider* col;
    if (p.sphere) {
      col = &o.AddComponent<SphereCollider>(p.radius);
    } else {
      col = &o.AddComponent<BoxCollider>(p.half * 2);
    }
    col->SetTrigger(p.trigger);
  }
  int moverTouches = 0;
  GameObject& vehicle = world.CreateObject("vehicle");
  vehicle.AddComponent<BoxCollider>(Vec3{2, 1, 2});
  vehicle.AddComponent<Touches>(moverTouches);
  GameObject& volume = world.CreateObject("volume", &vehicle);
  volume.AddComponent<BoxCollider>(Vec3{2.2f, 1.2f, 2.2f}).SetTrigger(true);
  volume.AddComponent<Touches>(moverTouches);
  GameObject& drum = world.CreateObject("drum", &vehicle);
  for (int i = 0; i < kDiamonds; ++i) {
    GameObject& d = world.CreateObject("diamond", &drum);
    d.SetLocalPosition(DiamondLocal(i));
    d.AddComponent<SphereCollider>(0.25f).SetTrigger(true);
    d.AddComponent<Touches>(moverTouches);
  }
  std::vector<GameObject*> sliders;
  for (Vec3 s : c.sliderStarts) {
    GameObject& o = world.CreateObject("slider");
    o.SetPosition(s);
    o.AddComponent<BoxCollider>().SetTrigger(true);
    o.AddComponent<Touches>(moverTouches);
    sliders.push_back(&o);
  }

  Physics& physics = world.physics();
  std::vector<double> times;
  Result r{};
  for (int step = 0; step < kWarmup + kSteps; ++step) {
    Movers m = MoversAt(c, step);
    std::vector<Ray> rays = RaysAt(m);
    auto start = std::chrono::steady_clock::now();
    vehicle.SetPosition(m.vehicle);
    drum.SetLocalRotation(m.drum);
    for (std::size_t i = 0; i < sliders.size(); ++i) sliders[i]->SetPosition(m.sliders[i]);
    physics.Step(kDt);
    physics.DeliverEvents();
    std::size_t pairs = physics.touchingPairCount();
    int hits = 0;
    double distance = 0;
    float found[100];
    for (std::size_t i = 0; i < rays.size(); ++i) {
      const Ray& ray = rays[i];
      RaycastHit hit;
      found[i] = -1;
      if (physics.Raycast(ray.origin, ray.dir, ray.reach > 0 ? ray.reach : Physics::kUnlimited, kAllLayers,
                          hit)) {
        ++hits;
        distance += hit.distance;
        found[i] = hit.distance;
      }
    }
    auto end = std::chrono::steady_clock::now();
    if (step < kWarmup) continue;
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    r.pairs = pairs;
    r.rayHits = hits;
    r.rayDistance = distance;
    r.rays.insert(r.rays.end(), found, found + rays.size());
    r.moverTouches.push_back(moverTouches);
  }
  r.microsPerStep = Median(times);
  return r;
}

// ---- Peer: Bullet's collision world ------------------------------------------------------

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// The nearest hit, leaving out one at fraction 0: a ray that starts inside a shape.
struct NearestOutside : btCollisionWorld::ClosestRayResultCallback {
  NearestOutside(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    if (result.m_hitFraction <= 0) return m_closestHitFraction;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
};

// One segment of a ray through the broadphase: each proxy whose box the segment enters before the
// best hit so far gets the exact test, the rest are skipped.
struct SegmentCast : btBroadphaseRayCallback {
  btVector3 from, to;
  btScalar length;
  btTransform fromT, toT;
  NearestOutside nearest;

  SegmentCast(const btVector3& f, const btVector3& t)
      : from(f),
        to(t),
        length((t - f).length()),
        fromT(btQuaternion::getIdentity(), f),
        toT(btQuaternion::getIdentity(), t),
        nearest(f, t) {
    btVector3 dir = (t - f) / length;
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    const btScalar best = nearest.m_closestHitFraction * length;
    btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
    btScalar enter = 0;
    if (!btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, enter, 0, best)) return true;
    if (!nearest.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(),
                                    object->getWorldTransform(), nearest);
    m_lambda_max = nearest.m_closestHitFraction * length;
    return true;
  }
};

// The distance to the nearest hit within reach, or -1: short rays in one segment, long ones in
// doubling segments until one has a hit.
float PeerRay(btBroadphaseInterface& broadphase, Vec3 origin, Vec3 dir, float reach) {
  float start = 0;
  float segment = reach > 0 ? reach : 16;
  const float end = reach > 0 ? reach : 1e5f;
  while (start < end) {
    const float stop = std::min(start + segment, end);
    SegmentCast cast(Bt(origin + dir * start), Bt(origin + dir * stop));
    broadphase.rayTest(cast.from, cast.to, cast);
    if (cast.nearest.hasHit()) return start + cast.nearest.m_closestHitFraction * (stop - start);
    start = stop;
    segment *= 2;
  }
  return -1;
}

Result RunPeer(const Course& c) {
  // One filter bit for each kind of collider; each mask names the kinds it pairs with: a trigger
  // and something else, never two statics.
  constexpr int kStillSolid = 1 << 6;
  constexpr int kStillTrigger = 1 << 7;
  constexpr int kMovingSolid = 1 << 8;
  constexpr int kMovingTrigger = 1 << 9;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  world.setForceUpdateAllAabbs(false);

  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  auto add = [&](bool sphere, Vec3 half, float radius, bool trigger, bool moving, Vec3 pos, Quat rot) {
    if (sphere) {
      shapes.push_back(std::make_unique<btSphereShape>(radius));
    } else {
      shapes.push_back(std::make_unique<btBoxShape>(Bt(half)));
      shapes.back()->setMargin(0.005f);  // with none, the GJK ray test misses boxes
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(Bt(rot), Bt(pos)));
    int flags = trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (!moving) flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    o->setActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    int group, mask;
    if (moving) {
      group = trigger ? kMovingTrigger : kMovingSolid;
      mask = trigger ? (kStillSolid | kStillTrigger | kMovingSolid | kMovingTrigger)
                     : (kStillTrigger | kMovingTrigger);
    } else {
      group = btBroadphaseProxy::StaticFilter | (trigger ? kStillTrigger : kStillSolid);
      mask = trigger ? (kMovingSolid | kMovingTrigger) : kMovingTrigger;
    }
    world.addCollisionObject(o.get(), group, mask);
    objects.push_back(std::move(o));
    return objects.back().get();
  };
  for (const Piece& p : c.statics) {
    add(p.sphere, p.half, p.radius, p.trigger, false, p.center, Quat::Euler(0, p.yaw, 0));
  }
  const std::size_t firstMover = objects.size();
  btCollisionObject* vehicle = add(false, {1, 0.5f, 1}, 0, false, true, {}, Quat::Identity());
  btCollisionObject* volume = add(false, {1.1f, 0.6f, 1.1f}, 0, true, true, {}, Quat::Identity());
  std::vector<btCollisionObject*> diamonds, sliders;
  for (int i = 0; i < kDiamonds; ++i)
    diamonds.push_back(add(true, {}, 0.25f, true, true, {}, Quat::Identity()));
  for (Vec3 s : c.sliderStarts)
    sliders.push_back(add(false, {0.5f, 0.5f, 0.5f}, 0, true, true, s, Quat::Identity()));
  auto isMover = [&](const btCollisionObject* o) {
    for (std::size_t i = firstMover; i < objects.size(); ++i) {
      if (objects[i].get() == o) return true;
    }
    return false;
  };

  std::vector<double> times;
  Result r{};
  for (int step = 0; step < kWarmup + kSteps; ++step) {
    Movers m = MoversAt(c, step);
    std::vector<Ray> rays = RaysAt(m);
    auto start = std::chrono::steady_clock::now();
    vehicle->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(m.vehicle)));
    volume->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(m.vehicle)));
    for (int i = 0; i < kDiamonds; ++i) {
      diamonds[static_cast<std::size_t>(i)]->setWorldTransform(
          btTransform(Bt(m.drum), Bt(m.vehicle + m.drum * DiamondLocal(i))));
    }
    for (std::size_t i = 0; i < sliders.size(); ++i) {
      sliders[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(m.sliders[i])));
    }
    world.performDiscreteCollisionDetection();
    std::vector<const btPersistentManifold*> touching;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      for (int j = 0; j < manifold->getNumContacts(); ++j) {
        if (manifold->getContactPoint(j).getDistance() <= 0) {
          touching.push_back(manifold);
          break;
        }
      }
    }
    int hits = 0;
    double distance = 0;
    float found[100];
    for (std::size_t i = 0; i < rays.size(); ++i) {
      found[i] = PeerRay(broadphase, rays[i].origin, rays[i].dir, rays[i].reach);
      if (found[i] >= 0) {
        ++hits;
        distance += found[i];
      }
    }
    auto end = std::chrono::steady_clock::now();
    if (step < kWarmup) continue;
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    int moverTouches = 0;  // counted outside the timing (ours counts in its handlers, inside it)
    for (const btPersistentManifold* manifold : touching)
      moverTouches += isMover(manifold->getBody0()) + isMover(manifold->getBody1());
    r.pairs = touching.size();
    r.rayHits = hits;
    r.rayDistance = distance;
    r.rays.insert(r.rays.end(), found, found + rays.size());
    r.moverTouches.push_back(moverTouches);
  }
  r.microsPerStep = Median(times);
  while (!objects.empty()) {
    world.removeCollisionObject(objects.back().get());
    objects.pop_back();
  }
  return r;
}

}  // namespace

int main() {
  const int sizes[] = {1000, 10000};
  Result ours[2], peer[2];
  std::printf("physics step: movers, trigger pairs, 100 ray casts (median of %d steps)\n\n", kSteps);
  std::printf("%9s | %12s %12s %9s | %14s | %17s\n", "colliders", "ours us", "peer us", "ours/peer",
              "pairs ours/peer", "rays: hits, sum of distances ours / peer");
  for (int i = 0; i < 2; ++i) {
    Course c = MakeCourse(sizes[i]);
    ours[i] = RunOurs(c);
    peer[i] = RunPeer(c);
    std::printf("%9d | %12.1f %12.1f %9.2f | %7zu/%-6zu | %3d, %7.1f / %3d, %7.1f\n", sizes[i],
                ours[i].microsPerStep, peer[i].microsPerStep, ours[i].microsPerStep / peer[i].microsPerStep,
                ours[i].pairs, peer[i].pairs, ours[i].rayHits, ours[i].rayDistance, peer[i].rayHits,
                peer[i].rayDistance);
  }
  std::printf(
      "(the peer's statics sleep, so its pair count leaves out static pairs, e.g. a zone on the road)\n");
  for (int i = 0; i < 2; ++i) {
    const Agreement d = Compare(ours[i], peer[i]);
    std::printf("%d colliders: %d of %zu rays differ (0.02), %d of %zu steps' mover pairs differ\n", sizes[i],
                d.rays, ours[i].rays.size(), d.steps, ours[i].moverTouches.size());
  }
  double growth = ours[1].microsPerStep / ours[0].microsPerStep;
  double peerGrowth = peer[1].microsPerStep / peer[0].microsPerStep;
  double vsPeer = ours[1].microsPerStep / peer[1].microsPerStep;
  bool pass = growth <= 12;
  std::printf("\n10x colliders: ours x%.2f (at most 12: %s), peer x%.2f\n", growth, pass ? "PASS" : "FAIL",
              peerGrowth);
  std::printf("ours/peer at 10000: %.2f (goal at most 0.3: %s)\n", vsPeer, vsPeer <= 0.3 ? "met" : "not met");
  using facet::bench::Goal;
  facet::bench::Result("physics step, 100 rays, 1,000 colliders", ours[0].microsPerStep, "us");
  facet::bench::Result("physics step, 100 rays, 10,000 colliders", ours[1].microsPerStep, "us");
  facet::bench::Result("physics step cost, 10,000 / 1,000 colliders", growth, "x", Goal::AtMost, 12);
  facet::bench::Result("physics step vs Bullet, 10,000 colliders", vsPeer, "x", Goal::AtMost, 0.3);
  const Agreement d = Compare(ours[1], peer[1]);
  facet::bench::Result("physics rays that differ from Bullet's, 10,000 colliders", d.rays, "rays");
  facet::bench::Result("physics steps whose mover pairs differ from Bullet's, 10,000", d.steps, "steps");
  return pass ? 0 : 1;
}
