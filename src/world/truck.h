#pragma once
// Units: anything that travels along a path. Truck holds a unit's identity, tier, path, speed
// and travelled distance and drives it once per frame; Dragon and Farmer derive from it.

#include "effects/main_truck_effect.h"
#include "effects/unit_animators.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/transform.h"
#include "platform/spline/path_spline.h"

namespace Pelmora::Truck {

class Truck : public Platform::Component {
 public:
  // Number within its tier, given by the spawner; farmers keep 0.
  int32_t ID = 0;
  // Tier 1..5 for dragons, 0 for farmers; set on the template.
  int32_t Level = 0;
  // The path followed; absent until placed.
  Platform::Ref<Platform::PathSpline> pathSpline;
  // How a distance past the path's end maps onto it; loop.
  Platform::EndOfPathInstruction endOfPathMode = Platform::EndOfPathInstruction::Loop;
  // World units per second before the global speed factor; 2.5.
  float speed = 2.5f;
  // World units along the path; grows without bound, the path maps it by endOfPathMode.
  float distanceTravelled = 0;
  // Where one-shot effects appear; designer-set.
  Platform::Ref<Platform::Transform> mainEffectParent;
  // Shown while the global speed is boosted; may be absent.
  Platform::Ref<Platform::GameObject> speedUpTrail;
  // Effect templates played on destruction and on a spawn with effect; may be absent.
  Platform::Ref<MainTruckEffect> destroyEffect;
  Platform::Ref<MainTruckEffect> spawnEffect;

  // Called every frame after SetNextStep.
  virtual void OnUpdate() {}
  // Called once when the unit starts.
  virtual void OnStart() {}
  // Puts the unit on `path`.
  virtual void SetNewPathSpline(Platform::PathSpline* path, bool changePathSplineImidiately) = 0;
  // One frame of movement.
  virtual void SetNextStep() = 0;

  // Takes the distance along the path closest to where the unit stands.
  void OnPathChanged();
  void PlaySpawnEffect();
  // A copy of `effect` at mainEffectParent, played; nothing when either is absent.
  void PlayMainEffect(MainTruckEffect* effect);
  // Plays destroyEffect, then destroys the unit's object.
  void Destroy();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;
  void Update() override;

  // Position and rotation from the path at distanceTravelled.
  void PlaceOnPath();

 private:
  Platform::Subscription _pathChanged;  // OnPathChanged on the path held at Start
};

}  // namespace Pelmora::Truck
