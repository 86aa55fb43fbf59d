#pragma once
// A small track world, shared by the tests and the benchmarks: dragon and farmer templates with
// their effects, paths on circles or lines, path sets, the balance manager and the add-dragon
// button. Nothing here runs a frame or resets the engine: the caller does.

#include <string>
#include <vector>

#include "core/constants.h"
#include "economy/game_balance_manager.h"
#include "effects/main_truck_effect.h"
#include "effects/unit_animators.h"
#include "hud/purchase_buttons.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene.h"
#include "platform/fx/animator.h"
#include "platform/physics/collider.h"
#include "support/paths.h"
#include "world/dragon.h"
#include "world/farmer.h"
#include "world/path_speed_by_time.h"
#include "world/pathes_data.h"
#include "world/track_path.h"
#include "world/tracks_data.h"

namespace Pelmora::Testing {

class WorldBuilder {
 public:
  using Dragon = Truck::Dragon;
  using Farmer = Truck::Farmer;
  using GameObject = Platform::GameObject;
  using Scene = Platform::Scene;
  using Vector3 = Platform::Vector3;

  // The effect template, one dragon template per tier, one farmer template and a small table.
  void BuildTemplates() {
    effect = MakeEffectTemplate("Puff", 500);
    for (int level = 1; level <= Constants::TIER_COUNT; ++level) dragons.tracks.emplace_back(MakeDragonTemplate(level));
    farmers.tracks.emplace_back(MakeFarmerTemplate("Farmer"));
    table.addTruckGradeCost = {10};
    table.incomeGradeCost = {10, 20};
    table.arenaGradeCost = {100, 200, 300};
    table.tier01MergeCost = table.tier02MergeCost = table.tier03MergeCost = table.tier04MergeCost = {5};
  }

  MainTruckEffect* MakeEffectTemplate(const std::string& name, int32_t destroyTime) {
    GameObject* go = templates.CreateGameObject(name);
    auto* emitter = go->AddComponent<Platform::ParticleEmitter>();
    auto* fx = go->AddComponent<MainTruckEffect>();
    fx->particleSystems = {emitter};
    fx->destroyTime = destroyTime;
    return fx;
  }

  // A dragon of `level`: body collider, effects spot, trail (hidden), attack animator.
  Dragon* MakeDragonTemplate(int level) {
    GameObject* go = templates.CreateGameObject("Dragon" + std::to_string(level));
    go->AddComponent<Platform::SphereCollider>()->radius = 0.5f;
    auto* animator = go->AddComponent<Platform::Animator>();
    auto* fire = go->AddComponent<Platform::ParticleEmitter>();
    auto* attack = go->AddComponent<Animation::DragonAnimator>();
    attack->animator = animator;
    attack->fireFXs = {fire};
    GameObject* spot = templates.CreateGameObject("Effects", go->transform());
    spot->transform()->setLocalPosition({0, 1, 0});
    GameObject* trail = templates.CreateGameObject("Trail", go->transform());
    trail->SetActive(false);
    auto* d = go->AddComponent<Dragon>();
    d->Level = level;
    d->changeLocationSpeed = 6;
    d->dragonAnimator = attack;
    d->mainEffectParent = spot->transform();
    d->speedUpTrail = trail;
    d->spawnEffect = effect;
    d->destroyEffect = effect;
    return d;
  }

  Farmer* MakeFarmerTemplate(const std::string& name) {
    GameObject* go = templates.CreateGameObject(name);
    go->AddComponent<Platform::SphereCollider>()->radius = 0.3f;
    GameObject* body = templates.CreateGameObject("Body", go->transform());
    auto* animator = body->AddComponent<Platform::Animator>();
    auto* anim = body->AddComponent<Animation::FarmerAnimator>();
    anim->animator = animator;
    auto* f = go->AddComponent<Farmer>();
    f->farmerAnimator = anim;
    return f;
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

  // A trigger box of `size` at `at`, carrying the component T.
  template <class T>
  static T* AddVolume(Scene& s, const std::string& name, Vector3 at, Vector3 size = {1, 1, 1}) {
    GameObject* go = s.CreateGameObject(name);
    go->transform()->setPosition(at);
    auto* box = go->AddComponent<Platform::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return go->AddComponent<T>();
  }

  // Three 2-unit speed zones (speed 2.5) on `track`, 20 world units apart from `firstDistance`.
  static void AddSpeedZones(Scene& s, TrackPath* track, float firstDistance = 0) {
    for (int k = 0; k < 3; ++k) {
      auto* zone = AddVolume<PathSpeedByTime>(
          s, "Zone", track->path->GetPointAtDistance(firstDistance + static_cast<float>(k) * 20.0f), {2, 2, 2});
      zone->_speed = 2.5f;
      zone->pathSpline = track->path;
      track->pathPoints.emplace_back(zone);
    }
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

  Scene templates{"templates"};
  MainTruckEffect* effect = nullptr;
  TracksData dragons;
  TracksData farmers;
  GameBalanceData table;
};

}  // namespace Pelmora::Testing
