#include "world/tracks_merge_controller.h"

#include <algorithm>

#include "core/constants.h"
#include "economy/progress.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"

using namespace Pelmora::Platform;
namespace Constants = Pelmora::Constants;

namespace {

void ClearMergeInFlight() {
  Progress::WriteInt(Constants::PENDING_MERGE_LEVEL, 0);
  Progress::WriteInt(Constants::PENDING_MERGE_REMOVED, 0);
}

// The saved dragon counts with the merge the last game left in flight done: its three dragons
// gone (unless they already were) and the merged one added. A record the counts cannot hold is
// dropped with a warning.
void CompleteSavedMerge() {
  const int32_t level = PrefsStore::GetInt(Constants::PENDING_MERGE_LEVEL, 0);
  if (level == 0) return;
  const bool removed = PrefsStore::GetInt(Constants::PENDING_MERGE_REMOVED, 0) != 0;
  const std::string from = Constants::TrucksWithLevelCountKey(level);
  const std::string to = Constants::TrucksWithLevelCountKey(level + 1);
  const int32_t have = PrefsStore::GetInt(from, 0);
  if (level < 1 || level >= Constants::TIER_COUNT || (!removed && have < Constants::MERGE_COUNT)) {
    Log::Warning("A merge left in flight (tier " + std::to_string(level) + ") cannot be completed; dropped");
  } else {
    if (!removed) PrefsStore::SetInt(from, have - Constants::MERGE_COUNT);
    PrefsStore::SetInt(to, PrefsStore::GetInt(to, 0) + 1);
    Log::Info("Completed the merge of tier " + std::to_string(level) + " left in flight");
  }
  ClearMergeInFlight();
  Progress::Commit();
}

}  // namespace

void TracksMergeController::Awake() {
  CompleteSavedMerge();
  _calculatedMergeData = {};
  SetIsCalculated(false);
  if (trackSpawner) _spawned = trackSpawner->OnSpawnTrack.Add<&TracksMergeController::CalculateMergeData>(this);
}

void TracksMergeController::SetIsCalculated(bool value) {
  _isCalculated = value;
  OnMergeCalculated.Raise(value);
}

PathesData* TracksMergeController::CurrentPathes() const {
  return gameBalanceManager ? PathesOfArena(pathesData, gameBalanceManager->ArenaLevel()) : nullptr;
}

bool TracksMergeController::Choose(int32_t level, std::array<Ref<Truck>, 3>& chosen) const {
  PathesData* set = CurrentPathes();
  if (!set) return false;
  std::vector<Truck*> tier = set->GetTracksByLevelFromAllPathes(level);
  if (static_cast<int32_t>(tier.size()) < Constants::MERGE_COUNT) return false;
  std::stable_sort(tier.begin(), tier.end(), [](const Truck* a, const Truck* b) { return a->ID > b->ID; });
  for (size_t i = 0; i < chosen.size(); ++i) chosen[i] = tier[i];
  return true;
}

void TracksMergeController::CalculateMergeData() {
  SetIsCalculated(false);
  if (!CurrentPathes() || !tracksData) return;
  for (int32_t level = 1; level < tracksData->TrackTiersCount(); ++level) {
    if (!Choose(level, _calculatedMergeData)) continue;
    _currentMergeLevel = level;
    SetIsCalculated(true);
    return;
  }
}

void TracksMergeController::Merge() {
  if (!_isCalculated || !tracksData || _currentMergeLevel >= tracksData->TrackTiersCount()) return;
  MergeAsync(350);
}

void TracksMergeController::BeginMerge() {
  IsMerging = true;
  _removed = false;
  _flightLevel = _currentMergeLevel;
  Progress::WriteInt(Constants::PENDING_MERGE_LEVEL, _currentMergeLevel);
  Progress::WriteInt(Constants::PENDING_MERGE_REMOVED, 0);
  Progress::Commit();
}

bool TracksMergeController::HasMergeInFlight() const {
  return PrefsStore::GetInt(Constants::PENDING_MERGE_LEVEL, 0) != 0;
}

void TracksMergeController::Remove(const std::array<Ref<Truck>, 3>& dragons) {
  PathesData* set = CurrentPathes();
  for (const Ref<Truck>& slot : dragons) {
    Truck* dragon = slot.Get();
    if (!dragon) continue;
    if (set) {
      for (const auto& path : set->TrackPathes()) {
        if (path && path->IscontainsTrack(dragon)) path->RemoveTrack(dragon);
      }
    }
    dragon->Destroy();
  }
  if (!HasMergeInFlight()) return;
  // The save follows the world: the three are gone from the counts, the merged one is owed.
  _removed = true;
  Progress::WriteInt(Constants::PENDING_MERGE_LEVEL, MergingLevel());
  Progress::WriteInt(Constants::PENDING_MERGE_REMOVED, 1);
  if (set) {
    set->SaveData();
  } else {
    Progress::Commit();
  }
}

void TracksMergeController::FinishMerge(bool withEffect) {
  ++_finished;
  _removed = false;
  _owed = false;
  const int32_t level = MergingLevel();
  _flightLevel = 0;
  const bool inFlight = HasMergeInFlight();
  if (inFlight) ClearMergeInFlight();
  // The spawn saves the counts with the merged dragon, in the same commit as the clearing.
  if (trackSpawner) {
    trackSpawner->AddTrack(level + 1, withEffect);
  } else if (inFlight) {
    Progress::Commit();
  }
  IsMerging = false;
  OnMergeEnded.Raise();
}

Task TracksMergeController::MergeAsync(int32_t delay) {
  if (_flightLevel == 0) {
    Remove(_calculatedMergeData);
  } else {
    // The tier paid for, whatever the choice shows now.
    std::array<Ref<Truck>, 3> paid;
    if (!Choose(_flightLevel, paid)) {
      // Cannot happen while merges take turns; said rather than making a dragon from nothing.
      Log::Warning("The merge of tier " + std::to_string(_flightLevel) + " finds fewer than three dragons; dropped");
      _flightLevel = 0;
      ClearMergeInFlight();
      Progress::Commit();
      IsMerging = false;
      OnMergeEnded.Raise();
      co_return;
    }
    Remove(paid);
  }
  _owed = true;
  const int32_t flight = _finished;
  // Ends here, touching nothing, when the controller goes with its scene during the wait.
  co_await Delay(delay, DelayType::Scaled, destroyCancellationToken());
  // A quit during the wait completed this merge already.
  if (flight != _finished) co_return;
  FinishMerge(true);
}

void TracksMergeController::OnApplicationQuit() {
  if (!IsMerging || !HasMergeInFlight()) return;
  // The announcement or the wait is still under way: merge now, without the effects' wait.
  Progress::Transaction merge;
  if (!_removed) {
    std::array<Ref<Truck>, 3> paid;
    if (!Choose(MergingLevel(), paid)) return;  // the next start completes it from the save
    Remove(paid);
  }
  FinishMerge(false);
}

void TracksMergeController::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("trackSpawner", trackSpawner);
  fields("pathesData", pathesData);
  fields("tracksData", tracksData);
  fields("gameBalanceManager", gameBalanceManager);
  fields("IsMerging", IsMerging);
}
