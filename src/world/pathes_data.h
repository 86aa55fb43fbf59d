#pragma once
// The path set of one arena: its paths by path index, the unit counts saved for it and the saved
// current maximum of each path.

#include <array>
#include <vector>

#include "core/constants.h"
#include "platform/engine/component.h"
#include "world/track_path.h"

class PathesData : public Pelmora::Platform::Component {
 public:
  using Truck = Pelmora::Truck::Truck;

  // The paths; path i of one arena corresponds to path i of the next; designer-set.
  std::vector<Pelmora::Platform::Ref<TrackPath>> trackPathes;

  const std::vector<Pelmora::Platform::Ref<TrackPath>>& TrackPathes() const { return trackPathes; }
  // Dragons per tier, index 0 for tier 1.
  using TierCounts = std::array<int32_t, Pelmora::Constants::TIER_COUNT>;

  // The stored dragon counts of tiers 1..TIER_COUNT, read from the store now.
  TierCounts SavedData() const;
  // Every unit of `level`, path by path, each path's units in order.
  std::vector<Truck*> GetTracksByLevelFromAllPathes(int32_t level) const;
  // Whether some path has room.
  bool IsAnyPathEvailable() const;
  // Stores the unit count of each tier 1..TIER_COUNT and each path's current maximum, then flushes.
  void SaveData() const;

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Initialises every path and restores its saved current maximum.
  void Awake() override;
};

// The path set of the current arena (`ArenaLevel` of the balance manager) among `sets`, which
// are indexed by arena level; null when the arena has none.
PathesData* PathesOfArena(const std::vector<Pelmora::Platform::Ref<PathesData>>& sets, int32_t arenaLevel);

// After an arena upgrade to `arenaLevel`: moves every unit of path i of the previous arena's set
// to path i of the current one, first unit first, with travelled distance 0 and without
// immediate placement (each unit flies or walks over). Units of paths the new arena lacks go to
// its last path. Capacities are not tested; nothing is saved (the dragons only moved).
void ChangeTruckPath(const std::vector<Pelmora::Platform::Ref<PathesData>>& sets, int32_t arenaLevel);
