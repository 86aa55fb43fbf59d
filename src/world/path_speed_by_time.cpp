/*
 * Swaps a follower's speed for the zone's on entry and writes the remembered speed back on exit.
 */
#include "world/path_speed_by_time.h"

#include "platform/engine/game_object.h"

using namespace Pelmora::Platform;

PathPoint::Truck* PathSpeedByTime::FollowerOf(Collider& other) const {
  auto* unit = other.gameObject()->GetComponent<Truck>();
  // Null for a collider without a unit or with a unit of another path, which both handlers then
  // ignore.
  return unit && IsFollower(unit) ? unit : nullptr;
}

void PathSpeedByTime::OnTriggerEnter(Collider& other) {
  if (Truck* unit = FollowerOf(other)) {
    _baseSpeed = unit->speed;
    unit->speed = _speed;
  }
}

void PathSpeedByTime::OnTriggerExit(Collider& other) {
  if (Truck* unit = FollowerOf(other)) unit->speed = _baseSpeed;
}

void PathSpeedByTime::DeclareFields(FieldVisitor& fields) {
  PathPoint::DeclareFields(fields);
  fields("_speed", _speed);
}
