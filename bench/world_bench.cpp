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
#include "support/world_builder.h"
#include "world/path_speed_by_time.h"

using namespace Pelmora::Platform;
using Pelmora::Testing::WorldBuilder;

namespace {

// The tests' dragon and farmer templates on ten dragon and ten farmer circles, each circle with
// three speed zones; rows of ten more of each for a larger world.
struct World : WorldBuilder {
  std::vector<TrackPath*> dragonPaths, farmerPaths;

  World() { BuildTemplates(); }

  void Build(Scene& s, int scale) {
    auto addPaths = [&](const char* prefix, float z, std::vector<TrackPath*>& out) {
      for (int i = 0; i < 10 * scale; ++i) {
        Vector3 center{30.0f * static_cast<float>(i % 10), 0, z + 80.0f * static_cast<float>(i / 10)};
        TrackPath* track = AddPath(s, std::string(prefix) + std::to_string(i), 25, 10, center);
        AddSpeedZones(s, track);
        out.push_back(track);
      }
      AddSet(s, std::string(prefix) + "Set", out);
    };
    addPaths("Dragons", 0, dragonPaths);
    addPaths("Farmers", 40, farmerPaths);
  }

  void Populate() {
    for (TrackPath* p : dragonPaths) {
      for (int i = 0; i < 15; ++i) p->AddTrack(NewDragon(1), 0, true);
    }
    for (TrackPath* p : farmerPaths) {
      for (int i = 0; i < 20; ++i) {
        Farmer* f = NewFarmer();
        p->AddTrack(f, static_cast<float>(i) * 3, true);
        f->ChangeStateToRun();
      }
    }
  }
};

// One measured frame, kept out of line so that an instruction profiler can collect it alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame() { Application::RunFrame(); }

void WorldFrame(benchmark::State& state) {
  Engine::Reset();
  World world;
  const auto scale = static_cast<int>(state.range(0));
  SceneManager::RegisterScene(0, "Bench", [&world, scale](Scene& s) { world.Build(s, scale); });
  SceneManager::LoadScene(0);
  world.Populate();
  Application::RunFrames(120);  // every Start done, every overlap settled

  long allocations = Pelmora::Bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    MeasuredFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(Pelmora::Bench::AllocationCount() - allocations) / static_cast<double>(frames));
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
