#pragma once
// The unit catalogue: templates looked up by tier. The dragon catalogue holds one template per
// tier 1..5; the farmer catalogue holds farmer templates, all of level 0.

#include <vector>

#include "platform/engine/asset.h"
#include "world/truck.h"

class TracksData : public Pelmora::Platform::DataAsset {
 public:
  using Truck = Pelmora::Truck::Truck;

  // The templates; designer-set.
  std::vector<Pelmora::Platform::Ref<Truck>> tracks;

  int32_t TrackTiersCount() const { return static_cast<int32_t>(tracks.size()); }
  // Whether dragons of `level` can be merged: level < number of templates.
  bool IsCanBeMerged(int32_t level) const { return level < TrackTiersCount(); }
  // The first template of `level`.
  bool TryGetTrackByLevel(int32_t level, Truck*& track) const;
  // One of the templates of `level`, chosen uniformly with the engine's random generator.
  bool TryGetRandomTrackByLevel(int32_t level, Truck*& track) const;
};
