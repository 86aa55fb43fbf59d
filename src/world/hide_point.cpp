/*
 * A farmer is listed and deactivated on entering; the enter that follows its return only removes
 * it from the list, so it isn't hidden twice.
 */
#include "world/hide_point.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/random/random.h"

using namespace Pelmora::Platform;

void HidePoint::OnTriggerEnter(Collider& other) {
  auto* farmer = other.gameObject()->GetComponent<Farmer>();
  if (!farmer || !IsFollower(farmer)) return;
  auto it = std::find_if(farmers.begin(), farmers.end(), [farmer](const Ref<Farmer>& f) { return f.Get() == farmer; });
  if (it != farmers.end()) {
    // It reappeared inside the volume after hiding.
    farmers.erase(it);
    return;
  }
  farmers.emplace_back(farmer);
  // The upper end is exclusive, hence + 1: 1000 and 5000 draw 1000 to 5000.
  Hide(farmer, Random::Range(hideTimeMin, hideTimeMax + 1));
}

Task HidePoint::Hide(Ref<Farmer> farmer, int32_t milliseconds) {
  farmer->gameObject()->SetActive(false);
  co_await Delay(milliseconds, DelayType::Scaled, farmer->destroyCancellationToken());
  // The farmer may have been destroyed during the wait, so the Ref is tested again before use.
  if (!farmer) co_return;
  farmer->gameObject()->SetActive(true);
  farmer->ChangeStateToRun();
}

void HidePoint::DeclareFields(FieldVisitor& fields) {
  PathPoint::DeclareFields(fields);
  fields("hideTimeMin", hideTimeMin);
  fields("hideTimeMax", hideTimeMax);
}
