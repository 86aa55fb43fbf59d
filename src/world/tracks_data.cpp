/*
 * Finds unit templates by tier, skipping absent entries; `track` is nulled before the search, so a
 * failed lookup leaves no stale pointer.
 */
#include "world/tracks_data.h"

#include "platform/random/random.h"

bool TracksData::TryGetTrackByLevel(int32_t level, Truck*& track) const {
  track = nullptr;
  for (const auto& t : tracks) {
    if (t && t->Level == level) {
      track = t.Get();
      return true;
    }
  }
  return false;
}

bool TracksData::TryGetRandomTrackByLevel(int32_t level, Truck*& track) const {
  track = nullptr;
  std::vector<Truck*> matching;
  for (const auto& t : tracks) {
    if (t && t->Level == level) matching.push_back(t.Get());
  }
  // Returning before the draw means a failed lookup uses up no random number.
  if (matching.empty()) return false;
  track = matching[static_cast<size_t>(Pelmora::Platform::Random::Range(0, static_cast<int>(matching.size())))];
  return true;
}
