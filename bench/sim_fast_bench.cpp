// sim --fast on the default village: ten simulated hours of the greedy bot from a new game, the
// income model jumping over its waits, the in-memory store, one core. The goal is at most 0.5 s
// a run; "sim_x" is simulated seconds per wall second, "stepped" the share of frames played.

#include <benchmark/benchmark.h>

#include <exception>

#include "app/game_content.h"
#include "app/sim.h"
#include "platform/log/log.h"

using namespace Pelmora;

namespace {

void BM_SimFastGreedyTenHours(benchmark::State& state) {
  Platform::Log::SetSink({});
  App::SceneSetup setup;
  try {
    setup = App::GameScenes(std::nullopt);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  App::SimConfig config;
  config.hours = 10;
  config.fast = true;
  App::SimResult r;
  for (auto _ : state) {
    r = App::RunSim(setup, config, {});
    benchmark::DoNotOptimize(r.final.money);
  }
  state.counters["sim_x"] =
      benchmark::Counter(r.simulatedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["stepped"] = static_cast<double>(r.steppedFrames) / (r.simulatedSeconds * 60);
  state.counters["purchases"] = static_cast<double>(r.purchaseTimes.size());
  Platform::Log::SetSink(Platform::Log::WriteToStderr);
}
BENCHMARK(BM_SimFastGreedyTenHours)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
