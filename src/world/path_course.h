#pragma once
// A path of the scene as the income model meets it (away_income.h): its length, the stretches
// where a unit of a given size overlaps each money point's volume and each speed zone's.

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "economy/game_balance_manager.h"
#include "world/away_income.h"
#include "world/dragon.h"
#include "world/pathes_data.h"
#include "world/track_path.h"

namespace Pelmora::Away {

// The course of `track` for a unit whose collider is a sphere of `unitRadius` world units.
// `isMoney` picks the path's points that pay; the points that are speed zones (PathSpeedByTime)
// are its zones; other points and points without a sphere or box volume are left out. The
// money points are numbered in the order of the path's point list, paying ones only.
PathCourse CourseOf(const TrackPath& track, float unitRadius, const std::function<bool(const PathPoint&)>& isMoney);

// The stretches of `track`'s path where a unit of `unitRadius` overlaps `point`'s volume, in
// distance along the path (Stretch::point 0); none for a point without a sphere or box volume.
std::vector<PathCourse::Stretch> StretchesOf(const TrackPath& track, const PathPoint& point, float unitRadius);
// The same for any trigger volume (`volume` a sphere or a box collider, enabled and active).
std::vector<PathCourse::Stretch> StretchesOf(const TrackPath& track, const Platform::Collider& volume,
                                             float unitRadius);
// A path point's volume as a unit of one size meets it: the point, its collider (its sphere,
// else its box) and the stretches [enter, exit) of the path the unit overlaps it in.
struct PointVolume {
  PathPoint* point = nullptr;
  Platform::Collider* collider = nullptr;
  std::vector<std::pair<double, double>> in;
};
// Those of the track's path points that have a collider and that `take(point, collider)` takes.
std::vector<PointVolume> PointVolumesOf(const TrackPath& track, float unitRadius,
                                        const std::function<bool(const PathPoint&, const Platform::Collider&)>& take);

// The dragons of one path set as the model starts from them: a course per path and dragon size,
// and each dragon that follows its path (one flying to a path is left out) with its place.
struct ArenaSnapshot {
  std::vector<PathCourse> courses;
  std::vector<size_t> coursePaths;  // by course: the index of its path in the set
  std::vector<UnitPlace> units;
  std::vector<Platform::Ref<Truck::Dragon>> dragons;  // by unit
  std::vector<double> laps;  // by unit: the whole laps behind its distance (Truck::lapsDistance)
};
// Courses kept between snapshots of paths that do not move: by path and dragon radius.
struct CourseCache {
  std::map<std::pair<const TrackPath*, float>, PathCourse> courses;
};
ArenaSnapshot SnapshotOf(const PathesData& set, const std::function<bool(const PathPoint&)>& isMoney,
                         CourseCache* cache = nullptr);

// The income per pass of tiers 1..5 now.
TierIncomes IncomesOf(const GameBalanceManager& balance);

// Puts every dragon of `snapshot` that still exists where `outcome` (of that snapshot) ends it:
// its distance, its pose on the path and its speed outside the zones; its overlaps of trigger
// volumes are ended without exits, so that a zone it stands in gives it the zone's speed and a
// money point it stands in pays (the model's pending pass) at the next trigger pass.
void PlaceUnits(const ArenaSnapshot& snapshot, const Outcome& outcome);

}  // namespace Pelmora::Away
