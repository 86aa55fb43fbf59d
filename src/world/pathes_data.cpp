/*
 * Ties an arena's paths to the saved values and hands units from one arena's set to the next.
 * Waking restores each path's maximum but creates no units; their saved counts are only read on
 * request. Saving recounts the units on the paths, so the stored numbers follow the world and not
 * a running tally.
 */
#include "world/pathes_data.h"

#include <algorithm>

#include "economy/progress.h"
#include "platform/prefs/prefs_store.h"

using namespace Pelmora::Platform;
using Pelmora::Constants::PathCurrentMaxTrucksCountKey;
using Pelmora::Constants::TIER_COUNT;
using Pelmora::Constants::TrucksWithLevelCountKey;

PathesData* PathesOfArena(const std::vector<Ref<PathesData>>& sets, int32_t arenaLevel) {
  // ChangeTruckPath passes arenaLevel - 1, so level 0 asks for -1 here, gets null and moves
  // nothing.
  if (arenaLevel < 0 || static_cast<size_t>(arenaLevel) >= sets.size()) return nullptr;
  return sets[static_cast<size_t>(arenaLevel)].Get();
}

void ChangeTruckPath(const std::vector<Ref<PathesData>>& sets, int32_t arenaLevel) {
  PathesData* next = PathesOfArena(sets, arenaLevel);
  PathesData* previous = PathesOfArena(sets, arenaLevel - 1);
  if (!next || !previous || next->TrackPathes().empty()) return;
  const auto& to = next->TrackPathes();
  const auto& from = previous->TrackPathes();
  for (size_t i = 0; i < from.size(); ++i) {
    TrackPath* old = from[i].Get();
    // With three old paths and two new ones, i = 0, 1, 2 gives targets 0, 1, 1. The empty test
    // above keeps size() - 1 from wrapping.
    TrackPath* target = to[std::min(i, to.size() - 1)].Get();
    if (!old || !target) continue;
    // Each removal shortens the list being read, so the front is fetched anew until none is left;
    // this also keeps the units' order.
    while (!old->Trucks().empty()) {
      Pelmora::Truck::Truck* unit = old->Trucks().front().Get();
      old->RemoveTrack(unit);
      target->AddTrack(unit, 0, false);
    }
  }
}

void PathesData::Awake() {
  for (size_t i = 0; i < trackPathes.size(); ++i) {
    TrackPath* path = trackPathes[i].Get();
    if (!path) continue;
    path->Init();
    // Must follow Init, which resets the maximum to the path's starting value; that value is then
    // the default when nothing is saved.
    path->SetMaxTracksCount(PrefsStore::GetInt(PathCurrentMaxTrucksCountKey(i), path->CurrentMaxTrucksCount()));
  }
}

PathesData::TierCounts PathesData::SavedData() const {
  TierCounts counts{};
  for (int32_t level = 1; level <= TIER_COUNT; ++level)
    counts[static_cast<size_t>(level - 1)] = PrefsStore::GetInt(TrucksWithLevelCountKey(level), 0);
  return counts;
}

std::vector<PathesData::Truck*> PathesData::GetTracksByLevelFromAllPathes(int32_t level) const {
  std::vector<Truck*> out;
  for (const auto& path : trackPathes) {
    if (!path) continue;
    for (const auto& unit : path->Trucks()) {
      if (unit->Level == level) out.push_back(unit.Get());
    }
  }
  return out;
}

bool PathesData::IsAnyPathEvailable() const {
  for (const auto& path : trackPathes) {
    if (path && !path->IsFull()) return true;
  }
  return false;
}

void PathesData::SaveData() const {
  for (int32_t level = 1; level <= TIER_COUNT; ++level) {
    Progress::WriteInt(TrucksWithLevelCountKey(level),
                       static_cast<int32_t>(GetTracksByLevelFromAllPathes(level).size()));
  }
  for (size_t i = 0; i < trackPathes.size(); ++i) {
    if (trackPathes[i]) Progress::WriteInt(PathCurrentMaxTrucksCountKey(i), trackPathes[i]->CurrentMaxTrucksCount());
  }
  Progress::Commit();
}

void PathesData::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("trackPathes", trackPathes);
}
