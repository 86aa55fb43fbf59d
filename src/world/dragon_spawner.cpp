/*
 * Creates dragons and puts them on the current arena's paths. Start reads the saved counts, gives
 * the first-play dragon and rebuilds the rest, while button clicks come in through the listener;
 * all of them go through AddTrack, which chooses the path, assigns the ID, raises the event and
 * saves.
 */
#include "world/dragon_spawner.h"

#include <algorithm>
#include <limits>

#include "core/constants.h"
#include "economy/progress.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instantiate.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/ui.h"

using namespace Pelmora::Platform;
namespace Constants = Pelmora::Constants;

PathesData* DragonSpawner::CurrentPathes() const {
  return gameBalanceManager ? PathesOfArena(pathesData, gameBalanceManager->ArenaLevel()) : nullptr;
}

void DragonSpawner::Start() {
  // Start runs in scene order: a scene that puts the spawner ahead of the HUD controller has this
  // listener run before the HUD's purchase listener, so the new dragon is on its path when the
  // HUD re-checks the button.
  if (addTrackButton) _addTrackClicked = addTrackButton->onClick.Add<&DragonSpawner::OnAddTrackClicked>(this);

  // Copied before anything is spawned, because each AddTrack saves the arena again: read later,
  // the counts would already include the first-play dragon, and it would be made twice.
  PathesData::TierCounts counts;
  counts.fill(1);
  if (enableSave) {
    PathesData* current = CurrentPathes();
    counts = current ? current->SavedData() : PathesData::TierCounts{};
  }
  if (!PrefsStore::HasKey(Constants::IS_FIRST_PLAY)) {
    PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
    Progress::Commit();
    AddTrack(startSpawnlevel, false);
  }
  int32_t tiers = tracksData ? std::min(tracksData->TrackTiersCount(), Constants::TIER_COUNT) : 0;
  // Highest tier first; index i holds tier i + 1. Counts of 2, 0, 1 make one tier-3 dragon, then
  // two of tier 1.
  for (int32_t i = tiers - 1; i >= 0; --i) {
    for (int32_t n = 0; n < counts[static_cast<size_t>(i)]; ++n) {
      Log::Info("Spawn");
      AddTrack(i + 1, false);
    }
  }
}

void DragonSpawner::AddTrack(int32_t level, bool withEffect) {
  PathesData* set = CurrentPathes();
  TrackPath* target = nullptr;
  if (set) {
    size_t fewest = std::numeric_limits<size_t>::max();
    for (const auto& path : set->TrackPathes()) {
      if (path && !path->IsFull()) fewest = std::min(fewest, path->Trucks().size());
    }
    // Among the least filled paths with room, the last one wins.
    for (const auto& path : set->TrackPathes()) {
      // With room on all and sizes 3, 1, 1, the third path is taken. If every path is full, target
      // stays null and no dragon is made.
      if (path && !path->IsFull() && path->Trucks().size() == fewest) target = path.Get();
    }
  }
  Truck* templ = nullptr;
  if (target && tracksData && tracksData->TryGetTrackByLevel(level, templ)) {
    Truck* dragon = Instantiate(templ, trackParent.Get());
    // The ID is worked out before the dragon joins a path, so its own unset ID is not among those
    // compared. IDs 7 and 9 give 10; with no dragon of the tier, it is the block start plus one.
    dragon->ID = GetMaxID(set->GetTracksByLevelFromAllPathes(level), level) + 1;
    target->AddTrack(dragon, 0, true);
    if (withEffect) dragon->PlaySpawnEffect();
  }
  OnSpawnTrack.Raise();
  if (set) set->SaveData();
}

int32_t DragonSpawner::GetMaxID(const std::vector<Truck*>& units, int32_t level) {
  if (units.empty()) return Constants::GetIDStartIndexByLevel(level);
  int32_t best = units.front()->ID;
  for (const Truck* t : units) best = std::max(best, t->ID);
  return best;
}

void DragonSpawner::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("enableSave", enableSave);
  fields("startSpawnlevel", startSpawnlevel);
  fields("tracksData", tracksData);
  fields("pathesData", pathesData);
  fields("trackParent", trackParent);
  fields("addTrackButton", addTrackButton);
  fields("gameBalanceManager", gameBalanceManager);
}
