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
#include "support/world_builder.h"
#include "world/farmer.h"
#include "world/track_path.h"

using namespace Pelmora::Platform;
using Pelmora::Testing::WorldBuilder;

namespace {

struct TriggerWorld : WorldBuilder {
  std::vector<TrackPath*> dragonPaths, farmerPaths;

  TriggerWorld() { BuildTemplates(); }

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

// Nanoseconds the last pass took.
double lastPass = 0;

void TimedPass() {
  auto start = std::chrono::steady_clock::now();
  PhysicsInternal::RunTriggerPass();
  lastPass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TriggerPassInFrame(benchmark::State& state) {
  Engine::Reset();
  TriggerWorld world;
  const auto scale = static_cast<int>(state.range(0));
  SceneManager::RegisterScene(0, "Bench", [&world, scale](Scene& s) { world.Build(s, scale); });
  SceneManager::LoadScene(0);
  world.Populate();
  Application::RunFrames(120);  // every Start done, every overlap settled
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
