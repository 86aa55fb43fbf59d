/*
 * Drives a unit along its path and keeps count of how far it has gone. Update runs the subclass's
 * SetNextStep before OnUpdate, so OnUpdate finds the frame's step already taken. The total
 * travelled is split between distanceTravelled and _lapsDistance: TakeWholeLaps shifts distance
 * from the first to the second, while OnPathChanged sets both anew.
 */
#include "world/truck.h"

#include <cmath>

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instantiate.h"
#include "platform/time/time.h"

namespace Pelmora::Truck {

using namespace Platform;

FrameStep FrameStep::Now() {
  float modifier = GlobalSpeedController::SpeedModifier(), dt = Time::deltaTime();
  return {modifier, dt, modifier * dt};
}

void Truck::Start() {
  if (pathSpline) _pathChanged = pathSpline->pathChanged.Add<&Truck::OnPathChanged>(this);
  OnStart();
}

void Truck::Update() {
  SetNextStep();
  OnUpdate();
}

void Truck::PlaceOnPath() {
  Vector3 point;
  Quaternion rotation;
  pathSpline->GetPointAndRotationAtDistance(distanceTravelled, endOfPathMode, point, rotation, _cursor);
  transform()->SetPositionAndRotation(point, rotation);
}

void Truck::OnPathChanged() {
  // Passing no laps lets the default 0 clear _lapsDistance, so the total restarts from the closest
  // point.
  if (pathSpline) SetDistanceTravelled(pathSpline->GetClosestDistanceAlongPath(transform()->position()));
}

void Truck::TakeWholeLaps(float lap) {
  // fmod is exact; so is the difference of two floats in double.
  float within = std::fmod(distanceTravelled, lap);
  // With lap 10 and distanceTravelled 23.5, within is 3.5 and 20 is added here, before the line
  // below overwrites distanceTravelled.
  _lapsDistance += static_cast<double>(distanceTravelled) - static_cast<double>(within);
  distanceTravelled = within;
}

void Truck::PlaySpawnEffect() { PlayMainEffect(spawnEffect.Get()); }

void Truck::PlayMainEffect(MainTruckEffect* effect) {
  if (!effect || !mainEffectParent) return;
  MainTruckEffect* copy = Instantiate(effect, mainEffectParent->position(), Quaternion::identity());
  copy->Play();
}

void Truck::Destroy() {
  PlayMainEffect(destroyEffect.Get());
  // Qualified because a bare Destroy would name this method.
  Platform::Destroy(gameObject());
}

void Truck::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("ID", ID);
  fields("Level", Level);
  fields("pathSpline", pathSpline);
  fields("endOfPathMode", endOfPathMode);
  fields("speed", speed);
  fields("distanceTravelled", distanceTravelled);
  fields("mainEffectParent", mainEffectParent);
  fields("speedUpTrail", speedUpTrail);
  fields("destroyEffect", destroyEffect);
  fields("spawnEffect", spawnEffect);
}

}  // namespace Pelmora::Truck
