/*
 * Silences its emitters on creation, then Play starts them and begins a countdown that ends in the
 * object's destruction, so one instance serves one burst.
 */
#include "effects/main_truck_effect.h"

#include "platform/engine/game_object.h"
#include "platform/log/log.h"

using namespace Pelmora::Platform;

void MainTruckEffect::Awake() {
  for (auto& emitter : particleSystems) {
    if (!emitter) continue;
    emitter->Stop();
    Log::Info("Stop Effect");
  }
}

void MainTruckEffect::Play() {
  for (auto& emitter : particleSystems) {
    if (emitter) emitter->Play();
  }
  DestroyInTime(destroyTime);
}

Task MainTruckEffect::DestroyInTime(int32_t time) {
  // The wait is tied to the destroy token, so an object destroyed earlier does not reach the
  // Destroy below.
  co_await Delay(time, DelayType::Scaled, destroyCancellationToken());
  Pelmora::Platform::Destroy(gameObject());
}

void MainTruckEffect::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("particleSystems", particleSystems);
  fields("destroyTime", destroyTime);
}
