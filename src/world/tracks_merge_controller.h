#pragma once
// Decides whether a merge is possible and which three dragons it takes, and carries it out:
// the three go with their destroy effects and, 350 ms later, the spawner makes one dragon of the
// next tier.

#include <array>
#include <vector>

#include "economy/game_balance_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/tasks/task.h"
#include "world/dragon_spawner.h"

class TracksMergeController : public Pelmora::Platform::Component {
 public:
  using Truck = Pelmora::Truck::Truck;
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // Raised every time IsCalculated is set, with the new value.
  Pelmora::Platform::Event<bool> OnMergeCalculated;
  Ref<DragonSpawner> trackSpawner;
  std::vector<Ref<PathesData>> pathesData;  // by arena level; designer-set
  Pelmora::Platform::AssetRef<const TracksData> tracksData;  // bounds the tiers that can be merged
  Ref<GameBalanceManager> gameBalanceManager;
  // From the HUD's charge of a merge until the merged dragon exists; set by the HUD, cleared here.
  bool IsMerging = false;

  int32_t CurrentMergeLevel() const { return _currentMergeLevel; }
  bool IsCalculated() const { return _isCalculated; }
  void SetIsCalculated(bool value);
  // The dragons chosen for the next merge.
  const std::array<Ref<Truck>, 3>& calculatedMergeData() const { return _calculatedMergeData; }

  // Chooses the lowest tier with three dragons and its three highest IDs.
  void CalculateMergeData();
  // Carries out the current choice; nothing when there is none.
  void Merge();
  Pelmora::Platform::Task MergeAsync(int32_t delay);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  Pelmora::Platform::Subscription _spawned;  // CalculateMergeData on every spawn
  PathesData* CurrentPathes() const;

  std::array<Ref<Truck>, 3> _calculatedMergeData;
  int32_t _currentMergeLevel = 0;
  bool _isCalculated = false;
};
