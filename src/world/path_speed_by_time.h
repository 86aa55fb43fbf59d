#pragma once
// A speed zone: units of its path inside it move at the zone's speed; leaving, they get back the
// speed of the unit that entered last.

#include "platform/physics/collider.h"
#include "world/path_point.h"

class PathSpeedByTime : public PathPoint {
 public:
  // Unit speed inside the zone, world units per second; designer-set.
  float _speed = 0;

  float Speed() const { return _speed; }
  float baseSpeed() const { return _baseSpeed; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void OnTriggerEnter(Pelmora::Platform::Collider& other) override;
  void OnTriggerExit(Pelmora::Platform::Collider& other) override;

 private:
  Truck* FollowerOf(Pelmora::Platform::Collider& other) const;
  float _baseSpeed = 0;  // speed of the unit that entered last
};
