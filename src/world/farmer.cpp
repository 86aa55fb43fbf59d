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
  if (!pathSpline) return;
  PlaceOnPath();
  if (_isRun) distanceTravelled += speed * GlobalSpeedController::ModifiedDeltaTime();
}

void Farmer::ChangeStateToRun() {
  _isRun = true;
  if (pathSpline) distanceTravelled = pathSpline->GetClosestDistanceAlongPath(transform()->position());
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
