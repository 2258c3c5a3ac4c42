// What a course costs to lay out and to clear: spawning 1,000 copies of a 10-object template
// (a root with nine children, each with a renderer and a behaviour) and destroying them again.
// Times are per 1,000 copies.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace {

using namespace facet;

// A behaviour with a creation step, as most spawned content has.
class Marker : public Component {
 public:
  int created = 0;

 protected:
  void OnCreate() override { ++created; }
};

Template TenObjectTemplate() {
  return {"Piece", [](GameObject& root) {
            root.AddComponent<MeshRenderer>();
            root.AddComponent<Marker>();
            for (int i = 0; i < 9; ++i) {
              GameObject& child = root.world().CreateObject("Part", &root);
              child.SetLocalPosition({static_cast<float>(i % 3), static_cast<float>(i / 3), 0});
              child.AddComponent<MeshRenderer>().material.color = Color::Hex(0x3fa7d6);
              child.AddComponent<Marker>();
            }
          }};
}

constexpr int kCopies = 1000;

void SpawnCopies(World& world, const Template& tmpl, std::vector<GameObject*>& out) {
  out.clear();
  for (int i = 0; i < kCopies; ++i) out.push_back(&world.Spawn(tmpl, {0, 0, static_cast<float>(i)}));
}

// Spawning only; the copies are cleared outside the timing.
void BM_Spawn1000(benchmark::State& state) {
  World world;
  Template tmpl = TenObjectTemplate();
  std::vector<GameObject*> copies;
  for (auto _ : state) {
    SpawnCopies(world, tmpl, copies);
    state.PauseTiming();
    for (GameObject* o : copies) world.DestroyNow(*o);
    state.ResumeTiming();
  }
  state.counters["objects"] = kCopies * 10;
}
BENCHMARK(BM_Spawn1000)->Unit(benchmark::kMillisecond);

// Destroying at once only; the copies are spawned outside the timing.
void BM_DestroyNow1000(benchmark::State& state) {
  World world;
  Template tmpl = TenObjectTemplate();
  std::vector<GameObject*> copies;
  for (auto _ : state) {
    state.PauseTiming();
    SpawnCopies(world, tmpl, copies);
    state.ResumeTiming();
    for (GameObject* o : copies) world.DestroyNow(*o);
  }
}
BENCHMARK(BM_DestroyNow1000)->Unit(benchmark::kMillisecond);

// The way a level goes: spawn, run a frame, destroy deferred, and the frame end clears them.
void BM_SpawnStepDestroy1000(benchmark::State& state) {
  World world;
  Template tmpl = TenObjectTemplate();
  std::vector<GameObject*> copies;
  for (auto _ : state) {
    SpawnCopies(world, tmpl, copies);
    world.Step();
    for (GameObject* o : copies) world.Destroy(*o);
    world.Step();
  }
}
BENCHMARK(BM_SpawnStepDestroy1000)->Unit(benchmark::kMillisecond);

// A world of many root objects going away at once (a scene load, the end of a run): linear in
// the objects, so 100,000 roots take about ten times as long as 10,000.
void BM_TeardownRoots(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    for (int i = 0; i < state.range(0); ++i) world->CreateObject("Root");
    state.ResumeTiming();
    world.reset();
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TeardownRoots)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
