#include "world/tracks_merge_controller.h"

#include <algorithm>

#include "core/constants.h"
#include "platform/engine/game_object.h"

using namespace Pelmora::Platform;
namespace Constants = Pelmora::Constants;

void TracksMergeController::Awake() {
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

void TracksMergeController::CalculateMergeData() {
  SetIsCalculated(false);
  PathesData* set = CurrentPathes();
  if (!set || !tracksData) return;
  for (int32_t level = 1; level < tracksData->TrackTiersCount(); ++level) {
    std::vector<Truck*> tier = set->GetTracksByLevelFromAllPathes(level);
    if (static_cast<int32_t>(tier.size()) < Constants::MERGE_COUNT) continue;
    std::stable_sort(tier.begin(), tier.end(), [](const Truck* a, const Truck* b) { return a->ID > b->ID; });
    for (size_t i = 0; i < _calculatedMergeData.size(); ++i) _calculatedMergeData[i] = tier[i];
    _currentMergeLevel = level;
    SetIsCalculated(true);
    return;
  }
}

void TracksMergeController::Merge() {
  if (!_isCalculated || !tracksData || _currentMergeLevel >= tracksData->TrackTiersCount()) return;
  MergeAsync(350);
}

Task TracksMergeController::MergeAsync(int32_t delay) {
  PathesData* set = CurrentPathes();
  for (const Ref<Truck>& slot : _calculatedMergeData) {
    Truck* dragon = slot.Get();
    if (!dragon) continue;
    if (set) {
      for (const auto& path : set->TrackPathes()) {
        if (path && path->IscontainsTrack(dragon)) path->RemoveTrack(dragon);
      }
    }
    dragon->Destroy();
  }
  // Ends here, touching nothing, when the controller goes with its scene during the wait.
  co_await Delay(delay, DelayType::Scaled, destroyCancellationToken());
  if (trackSpawner) trackSpawner->AddTrack(_currentMergeLevel + 1, true);
  IsMerging = false;
}

void TracksMergeController::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("trackSpawner", trackSpawner);
  fields("pathesData", pathesData);
  fields("tracksData", tracksData);
  fields("gameBalanceManager", gameBalanceManager);
  fields("IsMerging", IsMerging);
}
