/*
 * Puts farmers on the paths of each set from the current arena's index upward. Start repeats whole
 * passes of FillOnce until a set has at least citizensCount farmers, so the count can overshoot:
 * with 4 usable paths and a count of 10, three passes make 12. Farmers of the current arena are
 * set running as they are made; those of later arenas are left as they are.
 */
#include "world/farmer_spawner.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/instantiate.h"
#include "platform/random/random.h"
#include "world/farmer.h"

using namespace Pelmora::Platform;
using Pelmora::Truck::Farmer;

void FarmerSpawner::Start() {
  int32_t arena = gameBalanceManager ? gameBalanceManager->ArenaLevel() : 0;
  for (size_t a = static_cast<size_t>(std::max(arena, 0)); a < pathesData.size(); ++a) {
    PathesData* set = pathesData[a].Get();
    if (!set || citizensCount < 1) continue;
    int32_t spawned = 0;
    while (spawned < citizensCount) {
      int32_t made = FillOnce(*set, static_cast<int32_t>(a), static_cast<int32_t>(a) == arena);
      // A set without paths, or a catalogue without farmers, would never fill: stop it here.
      if (made == 0) break;
      spawned += made;
    }
  }
}

int32_t FarmerSpawner::FillOnce(PathesData& set, int32_t arena, bool running) {
  int32_t made = 0;
  for (const auto& path : set.TrackPathes()) {
    PathPoint::Truck* templ = nullptr;
    // A path that is empty or gets no template is skipped and not counted, so a pass may return
    // fewer farmers than there are paths.
    if (!path || !tracksData || !tracksData->TryGetRandomTrackByLevel(0, templ)) continue;
    PathPoint::Truck* unit = Instantiate(templ, parent.Get());
    unit->gameObject()->setName(unit->gameObject()->name() + " " + std::to_string(arena));
    path->AddTrack(unit, static_cast<float>(Random::Range(0, 100)), true);
    if (running) {
      if (auto* farmer = dynamic_cast<Farmer*>(unit)) farmer->ChangeStateToRun();
    }
    ++made;
  }
  return made;
}

void FarmerSpawner::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("tracksData", tracksData);
  fields("pathesData", pathesData);
  fields("gameBalanceManager", gameBalanceManager);
  fields("parent", parent);
  fields("citizensCount", citizensCount);
}
