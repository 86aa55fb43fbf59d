// The trigger pass alone, timed inside real frames of a world like the world benchmark's: 150
// dragons on 10 circles, 200 running farmers on 10 more, three 2-unit speed zones on each circle.
// The argument multiplies the world; per_body (seconds of pass per body) should stay flat.

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_context_internal.h"
#include "platform/engine/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_internal.h"
#include "unit_world.h"

using namespace Pelmora::Platform;
using Pelmora::Bench::UnitWorld;

namespace {

// Seconds the last pass took.
double lastPass = 0;

void TimedPass() {
  auto start = std::chrono::steady_clock::now();
  PhysicsInternal::RunTriggerPass();
  lastPass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TriggerPassInFrame(benchmark::State& state) {
  Engine::Reset();
  UnitWorld world;
  world.Load(static_cast<int>(state.range(0)));
  Context().application.triggerPass = &TimedPass;
  for (auto _ : state) {
    Application::RunFrame();
    state.SetIterationTime(lastPass);
  }
  state.counters["bodies"] = static_cast<double>(Physics::bodyCount());
  state.counters["volumes"] = static_cast<double>(Physics::volumeCount());
  state.counters["per_body"] =
      benchmark::Counter(static_cast<double>(Physics::bodyCount()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Engine::Reset();
}
BENCHMARK(TriggerPassInFrame)->Arg(1)->Arg(4)->Arg(16)->UseManualTime();

}  // namespace
