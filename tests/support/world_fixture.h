#pragma once
// A small track world for tests: dragon and farmer templates with their effects, paths on
// circles or lines, path sets, the balance manager and the add-dragon button. Scenes are built
// first and then loaded, so every field is in place before Awake, as the content loader does.

#include <functional>

#include "economy/game_balance_manager.h"
#include "effects/main_truck_effect.h"
#include "effects/unit_animators.h"
#include "hud/purchase_buttons.h"
#include "platform/engine/instantiate.h"
#include "platform/fx/animator.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "support/engine_fixture.h"
#include "support/paths.h"
#include "support/scene_parts.h"
#include "world/dragon.h"
#include "world/farmer.h"
#include "world/pathes_data.h"
#include "world/track_path.h"
#include "world/tracks_data.h"

namespace Pelmora::Testing {

class WorldTest : public EngineTest {
 protected:
  using Dragon = Truck::Dragon;
  using Farmer = Truck::Farmer;
  using GameObject = Platform::GameObject;
  using Scene = Platform::Scene;
  using Vector3 = Platform::Vector3;

  void SetUp() override {
    EngineTest::SetUp();
    effect = MakeEffectTemplate("Puff", 500);
    for (int level = 1; level <= 5; ++level) dragons.tracks.emplace_back(MakeDragonTemplate(level));
    farmers.tracks.emplace_back(MakeFarmerTemplate("Farmer"));
    table.addTruckGradeCost = {10};
    table.incomeGradeCost = {10, 20};
    table.arenaGradeCost = {100, 200, 300};
    table.tier01MergeCost = table.tier02MergeCost = table.tier03MergeCost = table.tier04MergeCost = {5};
  }

  MainTruckEffect* MakeEffectTemplate(const std::string& name, int32_t destroyTime) {
    return Testing::MakeEffectTemplate(templates, name, destroyTime);
  }
  Dragon* MakeDragonTemplate(int level) { return Testing::MakeDragonTemplate(templates, level, effect, 6); }
  Farmer* MakeFarmerTemplate(const std::string& name) { return Testing::MakeFarmerTemplate(templates, name); }

  // Builds the scene with `build`, then loads it (Awake and OnEnable run after the build).
  void Load(const std::function<void(Scene&)>& build) {
    Platform::SceneManager::RegisterScene(1, "World", build);
    Platform::SceneManager::LoadScene(1);
  }

  static TrackPath* AddPath(Scene& s, const std::string& name, int32_t maxTracks, float radius = 10,
                            Vector3 center = {}) {
    GameObject* go = s.CreateGameObject(name);
    auto* track = go->AddComponent<TrackPath>();
    track->path = AddCirclePath(go, radius, center);
    track->maxTracksCount = maxTracks;
    track->startMaxTracksCount = maxTracks;
    return track;
  }

  static TrackPath* AddLine(Scene& s, const std::string& name, int32_t maxTracks, float length) {
    GameObject* go = s.CreateGameObject(name);
    auto* track = go->AddComponent<TrackPath>();
    track->path = AddLinePath(go, length);
    track->maxTracksCount = maxTracks;
    track->startMaxTracksCount = maxTracks;
    return track;
  }

  static PathesData* AddSet(Scene& s, const std::string& name, const std::vector<TrackPath*>& paths) {
    auto* set = s.CreateGameObject(name)->AddComponent<PathesData>();
    for (TrackPath* p : paths) set->trackPathes.emplace_back(p);
    return set;
  }

  GameBalanceManager* AddBalance(Scene& s) {
    auto* m = s.CreateGameObject("Balance")->AddComponent<GameBalanceManager>();
    m->balanceData = &table;
    return m;
  }

  // The add-dragon button with just its clickable part.
  static AddTrackButton* AddButton(Scene& s) {
    GameObject* go = s.CreateGameObject("AddDragon");
    auto* button = go->AddComponent<Platform::Button>();
    auto* b = go->AddComponent<AddTrackButton>();
    b->button = button;
    return b;
  }

  // Copies of the templates in the running scene, not yet on a path.
  Dragon* NewDragon(int level = 1) {
    return Platform::Instantiate(static_cast<Dragon*>(dragons.tracks[static_cast<size_t>(level - 1)].Get()));
  }
  Farmer* NewFarmer() { return Platform::Instantiate(static_cast<Farmer*>(farmers.tracks[0].Get())); }

  // Objects of the running scene whose name is `name`.
  int CountNamed(const std::string& name) {
    int n = 0;
    for (const auto& go : scene().objects()) n += go->name() == name && !go->destroyPending() ? 1 : 0;
    return n;
  }

  Platform::LogCapture log;  // "Stop Effect", "Spawn" ...
  Scene templates{"templates"};
  MainTruckEffect* effect = nullptr;
  TracksData dragons;
  TracksData farmers;
  GameBalanceData table;
};

}  // namespace Pelmora::Testing
