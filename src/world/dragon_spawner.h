#pragma once
// Creates every dragon: the first one on the first play, the saved ones at the start, one per
// click of the add-dragon button and the one a merge produces.

#include <vector>

#include "economy/game_balance_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "world/pathes_data.h"
#include "world/tracks_data.h"

namespace Pelmora::Platform {
class Button;
}  // namespace Pelmora::Platform

class DragonSpawner : public Pelmora::Platform::Component {
 public:
  using Truck = Pelmora::Truck::Truck;
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // Raised at the end of every AddTrack, whether or not a dragon was made.
  Pelmora::Platform::Event<> OnSpawnTrack;
  // true: the dragons rebuilt at the start come from the store; false: one of each tier.
  bool enableSave = true;
  // Tier of the dragon given on the first play; 1.
  int32_t startSpawnlevel = 1;
  // The dragon catalogue; designer-set, outlives the spawner.
  Pelmora::Platform::AssetRef<const TracksData> tracksData;
  // Path sets by arena level; designer-set.
  std::vector<Ref<PathesData>> pathesData;
  // Parent of every dragon made; designer-set.
  Ref<Pelmora::Platform::Transform> trackParent;
  // The clickable button of the HUD's add-dragon button; each click makes a tier-1 dragon with
  // its spawn effect. Designer-set; may be absent.
  Ref<Pelmora::Platform::Button> addTrackButton;
  Ref<GameBalanceManager> gameBalanceManager;

  // Makes one dragon of tier `level` on the least filled path of the current arena, raises
  // OnSpawnTrack and saves the arena's unit counts.
  void AddTrack(int32_t level, bool withEffect);
  // The highest ID in `units`, or the tier's ID block start when empty.
  static int32_t GetMaxID(const std::vector<Truck*>& units, int32_t level);

  // The path set of the current arena; null when there is none for it.
  PathesData* CurrentPathes() const;

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;

 private:
  Pelmora::Platform::Subscription _addTrackClicked;  // OnAddTrackClicked on the add-dragon button
  // The add-dragon button's listener: one tier-1 dragon with its spawn effect.
  void OnAddTrackClicked() { AddTrack(1, true); }
};
