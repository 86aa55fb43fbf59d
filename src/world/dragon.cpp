/*
 * Moves a dragon along its path frame by frame and flies it over when it is given another one.
 * SetNewPathSpline picks a target near the new path and raises the flight flag; Step then goes
 * through MoveToPathSpline until the landing clears that flag, and later steps follow the path
 * again. FlightLocals predicts the same flight without moving the dragon, so its arithmetic has to
 * match MoveToPathSpline exactly.
 */
#include "world/dragon.h"

#include <algorithm>
#include <cmath>

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"
#include "platform/random/random.h"
#include "platform/time/time.h"

namespace Pelmora::Truck {

using namespace Platform;

namespace {
std::vector<Dragon*>& ExistingDragons() {
  // Never destroyed: dragons of the engine's own statics outlive the statics of this file.
  static auto* all = new std::vector<Dragon*>();
  return *all;
}
}  // namespace

Dragon::Dragon() {
  speed = 2.5f;
  std::vector<Dragon*>& all = ExistingDragons();
  _existing = all.size();
  all.push_back(this);
}

Dragon::~Dragon() {
  std::vector<Dragon*>& all = ExistingDragons();
  // The last entry fills the freed slot and learns its new index, so removal needs no search but
  // does not keep the order. For the last dragon itself both assignments change nothing.
  all[_existing] = all.back();
  all[_existing]->_existing = _existing;
  all.pop_back();
}

const std::vector<Dragon*>& Dragon::Existing() { return ExistingDragons(); }

void Dragon::OnStart() {
  // Applies the current state first, since the subscription reports only later changes.
  OnSpeedChanged(GlobalSpeedController::IsSpeedChanged);
  _speedChanged = GlobalSpeedController::OnSpeedChanged().Add<&Dragon::OnSpeedChanged>(this);
}

void Dragon::SetNextStep() {
  FrameStep frame = FrameStep::Now();
  Step(frame);
}

inline void Dragon::Step(FrameStep& frame) {
  const PathSpline* path = pathSpline.Get();
  if (!path || _isChanginPathSpline) {
    MoveToPathSpline(_startPosition);
    return;
  }
  _landing = false;
  // The pose uses the distance from before the advance, so _placed stays one step behind
  // distanceTravelled. At speed 2.5, modifier 1 and 0.02 s, that step is 0.05 units.
  _placed = distanceTravelled;
  PlaceOnPath(*path);
  distanceTravelled += speed * frame.speedModifier * frame.deltaTime;
  KeepWithinLap(*path);
}

template void Truck::UpdateBatched<Dragon>(UpdateBatch& batch);

void Dragon::PlaceAt(float distance) {
  if (!pathSpline) return;
  const float kept = distanceTravelled;
  distanceTravelled = distance;
  PlaceOnPath();
  distanceTravelled = kept;
  _placed = distance;
  _landing = false;
}

// The path must not be null: it is read before it is stored. The random distance serves only to
// choose the flight's target, as landing replaces it with the closest distance on the path.
void Dragon::SetNewPathSpline(PathSpline* path, bool changePathSplineImidiately) {
  SetDistanceTravelled(Random::Range(0.0f, 1000.0f));
  Vector3 p = path->GetPointAtDistance(distanceTravelled, endOfPathMode);
  pathSpline = path;
  _startPosition = {p.x, p.y, p.z - 4};
  _landing = false;
  if (changePathSplineImidiately) {
    PlaceOnPath();
    return;
  }
  _isChanginPathSpline = true;
  if (dragonAnimator) dragonAnimator->StopFire();
}

void Dragon::MoveToPathSpline(Vector3 pathPoint) { MoveToPathSpline(pathPoint, GlobalSpeedController::ModifiedDeltaTime()); }

void Dragon::MoveToPathSpline(Vector3 pathPoint, float modifiedDeltaTime) {
  Transform* t = transform();
  // The look rotation of the point's own coordinates, as seen from the world origin.
  Quaternion target = Quaternion::LookRotation(pathPoint, Vector3::up());
  float step = FlightStep(modifiedDeltaTime);
  t->setPosition(Vector3::MoveTowards(t->position(), pathPoint, step));

  float maxTurn = modifiedDeltaTime * rotationSpeed;
  Quaternion current = t->rotation();
  // The dot product is the cosine of half the angle. Its sign is dropped because q and -q are the
  // same rotation, and the cap keeps acos within its domain.
  float c = std::min(std::fabs(Quaternion::Dot(current, target)), 1.0f);
  if (c > 0.999999f) {
    t->setRotation(target);
  } else {
    float angle = std::acos(c) * 2.0f * 57.29578f;
    // Slerp takes the share of the angle this frame may turn: with 90 degrees left and a maxTurn
    // of 2, about 0.022.
    t->setRotation(angle == 0.0f ? target : Quaternion::Slerp(current, target, std::min(1.0f, maxTurn / angle)));
  }

  if (Vector3::Distance(t->position(), pathPoint) < kLanded) {
    if (pathSpline) SetDistanceTravelled(pathSpline->GetClosestDistanceAlongPath(t->position()));
    _isChanginPathSpline = false;
    _landing = true;
  }
}

float Dragon::FlightStep(float modifiedDeltaTime) const { return changeLocationSpeed * modifiedDeltaTime; }

std::vector<Vector3> Dragon::FlightLocals(float step, int64_t limit) const {
  std::vector<Vector3> locals;
  if (!_isChanginPathSpline) return locals;
  // Its position as its steps write and read it back: through its parent, as the pose does.
  const Transform* t = transform();
  const Transform* parent = t->parent();
  Vector3 local = t->localPosition();
  locals.push_back(local);
  for (int64_t k = 1; k <= limit; ++k) {
    // Each step goes through the parent and back so that rounding builds up as it does in the real
    // transform.
    const Vector3 from = parent ? parent->TransformPoint(local) : local;
    const Vector3 to = Vector3::MoveTowards(from, _startPosition, step);
    local = parent ? parent->InverseTransformPoint(to) : to;
    locals.push_back(local);
    if (Vector3::Distance(parent ? parent->TransformPoint(local) : local, _startPosition) < kLanded) return locals;
  }
  // No landing within the limit: the partial flight is dropped, so callers never take it for a
  // complete one.
  locals.clear();
  return locals;
}

void Dragon::CastSpell() {
  if (!_isChanginPathSpline && dragonAnimator) dragonAnimator->PlayAttackAnimation();
}

void Dragon::OnSpeedChanged(bool isOn) {
  if (speedUpTrail) speedUpTrail->SetActive(isOn);
}

void Dragon::DeclareFields(FieldVisitor& fields) {
  Truck::DeclareFields(fields);
  fields("changeLocationSpeed", changeLocationSpeed);
  fields("dragonAnimator", dragonAnimator);
  fields("rotationSpeed", rotationSpeed);
}

}  // namespace Pelmora::Truck
