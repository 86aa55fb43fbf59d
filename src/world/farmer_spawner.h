#pragma once
// Fills the farmer paths of the current arena and of every later one with ambient farmers, once,
// when the scene starts.

#include <vector>

#include "economy/game_balance_manager.h"
#include "platform/engine/component.h"
#include "world/pathes_data.h"
#include "world/tracks_data.h"

class FarmerSpawner : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  std::vector<Ref<PathesData>> pathesData;  // farmer path sets by arena level; designer-set
  Ref<GameBalanceManager> gameBalanceManager;
  Pelmora::Platform::AssetRef<const TracksData> tracksData;  // its level-0 entries are the farmer templates
  Ref<Pelmora::Platform::Transform> parent;                  // parent of every farmer made
  int32_t citizensCount = 0;                                 // lower bound of farmers per path set; 0

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;

 private:
  // One pass over the set's paths; returns the farmers made.
  int32_t FillOnce(PathesData& set, int32_t arena, bool running);
};
