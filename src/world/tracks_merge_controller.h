#pragma once
// Decides whether a merge is possible and which three dragons it takes, and carries it out:
// the three go with their destroy effects and, 350 ms later, the spawner makes one dragon of the
// next tier.
//
// A merge in flight is saved with its payment (BeginMerge, inside the purchase's transaction)
// and again when its three dragons leave (with the dragon counts without them), so no way of
// stopping loses it: a clean quit completes it at once, and a game that stopped otherwise
// completes it from the save when it is next created, before any dragon is rebuilt.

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
  // Raised once IsMerging has cleared at a merge's end (the new choice is heard before it).
  Pelmora::Platform::Event<> OnMergeEnded;
  Ref<DragonSpawner> trackSpawner;
  std::vector<Ref<PathesData>> pathesData;                   // by arena level; designer-set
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
  // The merge purchase: IsMerging, and the merge of the current choice's tier saved as in flight.
  // A merge begun so is of the tier paid for: a dragon bought during the announcement or the
  // wait may change the choice shown for the next merge, but this one still takes three dragons
  // of its tier and makes one of the tier above.
  void BeginMerge();
  // Whether a merge saved as in flight has not ended yet.
  bool HasMergeInFlight() const;
  // Whether a merge under way has taken its three dragons and still owes the merged one: a
  // place on the paths is kept for it (the add-dragon purchase leaves the last one free).
  bool OwesDragon() const { return _owed; }
  Pelmora::Platform::Task MergeAsync(int32_t delay);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Completes a merge that the last game left in flight, in the saved dragon counts.
  void Awake() override;
  // A clean quit completes a merge in flight at once.
  void OnApplicationQuit() override;

 private:
  // Takes `dragons` off the current paths with their destroy effects.
  void Remove(const std::array<Ref<Truck>, 3>& dragons);
  // The three dragons of `level` with the highest IDs on the current paths; false when there are
  // fewer than three.
  bool Choose(int32_t level, std::array<Ref<Truck>, 3>& chosen) const;
  // The tier a merge now under way takes: the one paid for, else the current choice's.
  int32_t MergingLevel() const { return _flightLevel != 0 ? _flightLevel : _currentMergeLevel; }
  int32_t _flightLevel = 0;  // the tier of the merge begun by a purchase; 0 without one
  bool _owed = false;        // see OwesDragon
  // The merged dragon made; the merge in flight cleared.
  void FinishMerge(bool withEffect);
  // Counts merges finished, so a wait outlived by a quit's completion makes nothing.
  int32_t _finished = 0;
  bool _removed = false;                     // the chosen dragons of the merge in flight have left
  Pelmora::Platform::Subscription _spawned;  // CalculateMergeData on every spawn
  PathesData* CurrentPathes() const;

  std::array<Ref<Truck>, 3> _calculatedMergeData;
  int32_t _currentMergeLevel = 0;
  bool _isCalculated = false;
};
