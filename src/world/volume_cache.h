#pragma once
// The trigger volumes of a path as a unit of one size meets them, worked out once and kept
// between walks (paths do not move); the dragons' and the farmers' walks each keep their own.

#include <deque>
#include <utility>
#include <vector>

#include "world/pathes_data.h"

namespace Pelmora::Away {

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
