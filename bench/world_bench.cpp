// One frame of a world of 150 dragons on 10 paths, 200 running farmers on 10 farmer paths and 60
// trigger volumes (speed zones), trigger pass included; with the heap allocations it makes. The
// argument multiplies the whole world (paths, units and volumes): at 4 and 16 times the cost per
// unit should stay what it is at 1.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_manager.h"
#include "platform/physics/collider.h"
#include "unit_world.h"
#include "world/path_speed_by_time.h"

using namespace Pelmora::Platform;
using Pelmora::Bench::UnitWorld;

namespace {

// One measured frame, kept out of line so that an instruction profiler can collect it alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame() { Application::RunFrame(); }

void WorldFrame(benchmark::State& state) {
  Engine::Reset();
  UnitWorld world;
  world.Load(static_cast<int>(state.range(0)));

  long allocations = Pelmora::Bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    MeasuredFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(Pelmora::Bench::AllocationCount() - allocations) / static_cast<double>(frames));
  state.counters["bodies"] = static_cast<double>(Physics::bodyCount());
  state.counters["volumes"] = static_cast<double>(Physics::volumeCount());
  // Seconds of frame per unit: flat when the frame scales with the population.
  state.counters["per_unit"] =
      benchmark::Counter(static_cast<double>(Physics::bodyCount()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Engine::Reset();
}
BENCHMARK(WorldFrame)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
