/*
 * Answers a dragon's entry by setting the farmers running, raising OnStateChanged and destroying
 * its own object, in that order; a collider without a Dragon component leaves it armed.
 */
#include "world/farmer_state_changer.h"

#include "platform/engine/game_object.h"
#include "world/dragon.h"
#include "world/farmer.h"

namespace Pelmora::Truck {

using namespace Platform;

void FarmerStateChanger::OnTriggerEnter(Collider& other) {
  if (_fired || !other.gameObject()->GetComponent<Dragon>()) return;
  _fired = true;
  if (pathesData) {
    for (const auto& path : pathesData->TrackPathes()) {
      if (!path) continue;
      // Setting a farmer running changes no path's list; walk a copy all the same.
      std::vector<Ref<Truck>> units = path->Trucks();
      for (const auto& unit : units) {
        // Units that are not farmers fail the cast and stay as they are.
        if (auto* farmer = dynamic_cast<Farmer*>(unit.Get())) farmer->ChangeStateToRun();
      }
    }
  }
  OnStateChanged.Raise();
  Platform::Destroy(gameObject());
}

void FarmerStateChanger::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("pathesData", pathesData);
}

}  // namespace Pelmora::Truck
