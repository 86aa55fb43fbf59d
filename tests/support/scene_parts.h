#pragma once
// Parts that the test scenes share: effect, dragon and farmer templates and trigger volumes.

#include <string>

#include "effects/main_truck_effect.h"
#include "effects/unit_animators.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/fx/animator.h"
#include "platform/fx/particle_emitter.h"
#include "platform/physics/collider.h"
#include "world/dragon.h"
#include "world/farmer.h"

namespace Pelmora::Testing {

// A one-shot effect of one emitter that removes itself after `destroyTime` ms.
inline MainTruckEffect* MakeEffectTemplate(Platform::Scene& s, const std::string& name, int32_t destroyTime) {
  Platform::GameObject* go = s.CreateGameObject(name);
  auto* emitter = go->AddComponent<Platform::ParticleEmitter>();
  auto* fx = go->AddComponent<MainTruckEffect>();
  fx->particleSystems = {emitter};
  fx->destroyTime = destroyTime;
  return fx;
}

// A dragon of `level`: body collider, effects spot, trail (hidden), attack animator and fire,
// `effect` on spawn and removal.
inline Truck::Dragon* MakeDragonTemplate(Platform::Scene& s, int32_t level, MainTruckEffect* effect,
                                         float changeLocationSpeed) {
  Platform::GameObject* go = s.CreateGameObject("Dragon" + std::to_string(level));
  go->AddComponent<Platform::SphereCollider>()->radius = 0.5f;
  auto* animator = go->AddComponent<Platform::Animator>();
  auto* fire = go->AddComponent<Platform::ParticleEmitter>();
  auto* attack = go->AddComponent<Animation::DragonAnimator>();
  attack->animator = animator;
  attack->fireFXs = {fire};
  Platform::GameObject* spot = s.CreateGameObject("Effects", go->transform());
  spot->transform()->setLocalPosition({0, 1, 0});
  Platform::GameObject* trail = s.CreateGameObject("Trail", go->transform());
  trail->SetActive(false);
  auto* d = go->AddComponent<Truck::Dragon>();
  d->Level = level;
  d->changeLocationSpeed = changeLocationSpeed;
  d->dragonAnimator = attack;
  d->mainEffectParent = spot->transform();
  d->speedUpTrail = trail;
  d->spawnEffect = effect;
  d->destroyEffect = effect;
  return d;
}

// A farmer: body collider and a run / idle animator on a child.
inline Truck::Farmer* MakeFarmerTemplate(Platform::Scene& s, const std::string& name) {
  Platform::GameObject* go = s.CreateGameObject(name);
  go->AddComponent<Platform::SphereCollider>()->radius = 0.3f;
  Platform::GameObject* body = s.CreateGameObject("Body", go->transform());
  auto* animator = body->AddComponent<Platform::Animator>();
  auto* anim = body->AddComponent<Animation::FarmerAnimator>();
  anim->animator = animator;
  auto* f = go->AddComponent<Truck::Farmer>();
  f->farmerAnimator = anim;
  return f;
}

// A trigger box of `size` at `at`, carrying the component T.
template <class T>
T* AddVolume(Platform::Scene& s, const std::string& name, Platform::Vector3 at, Platform::Vector3 size = {1, 1, 1}) {
  Platform::GameObject* go = s.CreateGameObject(name);
  go->transform()->setPosition(at);
  auto* box = go->AddComponent<Platform::BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  return go->AddComponent<T>();
}

}  // namespace Pelmora::Testing
