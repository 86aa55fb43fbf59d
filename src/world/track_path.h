#pragma once
// One path with its units, its capacity and the points placed on it.

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/spline/path_spline.h"
#include "world/path_point.h"
#include "world/truck.h"

class TrackPath : public Pelmora::Platform::Component {
 public:
  using Truck = Pelmora::Truck::Truck;
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // Raised after every AddTrack that adds a unit, every RemoveTrack and every change of the
  // current maximum (also when the saved one is restored).
  Pelmora::Platform::Event<> OnTracksCountChange;
  // The path; designer-set.
  Ref<Pelmora::Platform::PathSpline> path;
  // Initial current maximum; designer-set.
  int32_t startMaxTracksCount = 0;
  // Capacity: full with this many units; also sets the spacing of new units; designer-set.
  int32_t maxTracksCount = 0;
  // The points on this path; every unit added becomes their follower.
  std::vector<Ref<PathPoint>> pathPoints;

  Pelmora::Platform::PathSpline* Path() const { return path.Get(); }
  // The units on the path in the order added (units destroyed meanwhile are left out).
  const std::vector<Ref<Truck>>& Trucks() const;
  // At least maxTracksCount units; farmers count too.
  bool IsFull() const { return static_cast<int64_t>(Trucks().size()) >= maxTracksCount; }
  int32_t AnytimeMaxTracksCount() const { return maxTracksCount; }
  int32_t CurrentMaxTrucksCount() const { return _currentMaxTrack; }
  // World units between units added behind one another: length / maxTracksCount.
  float spawnSaveDistance() const { return _spawnSaveDistance; }

  // Called by the owning path set when it is created.
  void Init();
  // Puts `track` on the path one slot ahead of the unit added last (at traveledDistance when
  // the path is empty). Does not test IsFull.
  void AddTrack(Truck* track, float traveledDistance, bool changePathSplineImidiately);
  // Removes the first occurrence of `track`; its points keep it as a follower.
  void RemoveTrack(Truck* track);
  bool IscontainsTrack(const Truck* track) const;
  void SetMaxTracksCount(int32_t count);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 private:
  mutable std::vector<Ref<Truck>> _trucks;
  mutable uint64_t _deathsSeen = ~uint64_t{0};  // Object::Deaths() when _trucks was last swept
  int32_t _currentMaxTrack = 0;
  float _spawnSaveDistance = 0;
};
