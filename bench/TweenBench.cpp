// The tween step with many live tweens: a third move objects, a third scale them, a third feed a
// float setter. All loop for ever, so the count stays put while the step is timed; durations
// differ so loops do not all turn on the same frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Tween.h"
#include "platform/World.h"

namespace facet {
namespace {

void BM_TweenUpdate(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  World world;
  TweenSystem& tweens = world.tweens();
  std::vector<float> values(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float duration = 0.5f + static_cast<float>(i % 17) * 0.1f;
    switch (i % 3) {
      case 0: {
        GameObject& o = world.CreateObject("mover");
        tweens.Move(o, {static_cast<float>(i % 7), 1, static_cast<float>(i)}, duration)
            .SetLoops(-1, LoopType::Yoyo);
        break;
      }
      case 1: {
        GameObject& o = world.CreateObject("pulse");
        tweens.Scale(o, 1.1f, duration).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
        break;
      }
      default: {
        float* slot = &values[static_cast<std::size_t>(i)];
        tweens.Float(slot, 0, 1, duration, [slot](float v) { *slot = v; })
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
        break;
      }
    }
  }
  for (auto _ : state) {
    tweens.Update(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(values.data());
  state.counters["tweens"] = static_cast<double>(tweens.Count());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace facet

BENCHMARK_MAIN();
