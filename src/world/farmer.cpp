/*
 * Moves a farmer along its path one frame at a time: a step puts the pose at the current distance,
 * then, while the farmer runs, adds speed times frame time and keeps the sum within the lap.
 */
#include "world/farmer.h"

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"

namespace Pelmora::Truck {

using namespace Platform;

void Farmer::SetNewPathSpline(PathSpline* path, bool changePathSplineImidiately) {
  (void)changePathSplineImidiately;
  pathSpline = path;
}

void Farmer::SetNextStep() {
  FrameStep frame = FrameStep::Now();
  Step(frame);
}

inline void Farmer::Step(FrameStep& frame) {
  const PathSpline* path = pathSpline.Get();
  if (!path) return;
  // Recorded before the advance, so it stays the distance of the pose while distanceTravelled goes
  // one step further.
  _placed = distanceTravelled;
  PlaceOnPath(*path);
  if (_isRun) {
    distanceTravelled += speed * frame.modifiedDeltaTime;
    KeepWithinLap(*path);
  }
}

template void Truck::UpdateBatched<Farmer>(UpdateBatch& batch);

void Farmer::ChangeStateToRun() {
  _isRun = true;
  if (pathSpline) SetDistanceTravelled(pathSpline->GetClosestDistanceAlongPath(transform()->position()));
  if (farmerAnimator) farmerAnimator->PlayRunAnimation();
}

void Farmer::OnDisable() {
  if (farmerAnimator) farmerAnimator->transform()->setLocalPosition(Vector3::zero());
}

void Farmer::DeclareFields(FieldVisitor& fields) {
  Truck::DeclareFields(fields);
  fields("farmerAnimator", farmerAnimator);
}

}  // namespace Pelmora::Truck
