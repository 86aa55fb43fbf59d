#pragma once
// The world of the frame and trigger-pass benchmarks: the tests' dragon and farmer templates on
// ten dragon and ten farmer circles, each circle with three 2-unit speed zones; 15 dragons on
// each dragon circle and 20 running farmers on each farmer circle. A scale of k adds rows of ten
// more circles of each, k times the whole world.

#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/scene_manager.h"
#include "support/world_builder.h"
#include "world/farmer.h"
#include "world/track_path.h"

namespace Pelmora::Bench {

struct UnitWorld : Testing::WorldBuilder {
  std::vector<TrackPath*> dragonPaths, farmerPaths;

  UnitWorld() { BuildTemplates(); }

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

  // Loads the world at `scale` as the running scene, puts the units on it and runs 120 frames:
  // every Start done, every overlap settled. After an Engine::Reset; the caller resets after.
  void Load(int scale) {
    Platform::SceneManager::RegisterScene(0, "Bench", [this, scale](Scene& s) { Build(s, scale); });
    Platform::SceneManager::LoadScene(0);
    Populate();
    Platform::Application::RunFrames(120);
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

}  // namespace Pelmora::Bench
