#pragma once
// The trigger volumes of a path as a unit of one size meets them, worked out once and kept
// between walks (paths do not move); the dragons' and the farmers' walks each keep their own.
// A volume has `in`, the stretches of the path where the unit is inside it.

#include <deque>
#include <utility>
#include <vector>

#include "world/pathes_data.h"

namespace Pelmora::Away {

// Whether the place `p` along the path lies in one of a volume's stretches [enter, exit) of it;
// a stretch with exit < enter runs over the path's end.
template <class Volume>
bool Inside(double p, const Volume& v) {
  for (const auto& [enter, exit] : v.in) {
    if (enter <= exit ? p >= enter && p < exit : p >= enter || p < exit) return true;
  }
  return false;
}

template <class Volume>
struct VolumeCache {
  struct Entry {
    const TrackPath* track;
    float radius;
    std::vector<Volume> volumes;
  };
  std::deque<Entry> entries;  // a deque keeps the volumes handed out in place

  // The volumes kept for `track` and a unit of `radius`, or null.
  const std::vector<Volume>* Find(const TrackPath& track, float radius) const {
    for (const Entry& e : entries) {
      if (e.track == &track && e.radius == radius) return &e.volumes;
    }
    return nullptr;
  }
  // Keeps `volumes` for them and hands the kept ones out.
  const std::vector<Volume>& Keep(const TrackPath& track, float radius, std::vector<Volume> volumes) {
    entries.push_back({&track, radius, std::move(volumes)});
    return entries.back().volumes;
  }
};

}  // namespace Pelmora::Away
