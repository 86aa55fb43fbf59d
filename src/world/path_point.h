#pragma once
// The base of every trigger point on a path: the units it reacts to (its followers, the units of
// its path) and its place, snapped onto the path when created.

#include <vector>

#include "platform/engine/component.h"
#include "platform/spline/path_spline.h"
#include "world/truck.h"

class PathPoint : public Pelmora::Platform::Component {
 public:
  using Truck = Pelmora::Truck::Truck;

  // The units this point reacts to; every unit ever added to its path. A destroyed unit reads
  // absent and is dropped the next time the list changes.
  std::vector<Pelmora::Platform::Ref<Truck>> followers;
  // The path the point sits on; may be absent.
  Pelmora::Platform::Ref<Pelmora::Platform::PathSpline> pathSpline;

  // Appends `follower` unless it is there already.
  void AddFollower(Truck* follower);
  const std::vector<Pelmora::Platform::Ref<Truck>>& Followers() const { return followers; }
  bool IsFollower(const Truck* unit) const;

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Moves onto the nearest point of the path.
  void Awake() override;
};
