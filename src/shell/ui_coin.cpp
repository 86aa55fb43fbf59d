#include "shell/ui_coin.h"

#include "platform/engine/game_object.h"
#include "platform/time/time.h"

namespace Pelmora::UI {

using Platform::Vector3;

void UICoin::Awake() { _rectTransform = GetComponent<Platform::RectTransform>(); }

void UICoin::AddDestination(Platform::Vector2 destination) { _destinations.push_back(destination); }

void UICoin::Update() { MoveCoin(); }

void UICoin::MoveCoin() {
  if (!_shouldAnimate && !_destinations.empty()) return;
  if (static_cast<size_t>(_currentDestinationIndex) >= _destinations.size()) {
    Platform::Destroy(gameObject());
    return;
  }
  const Platform::Vector2 d = _destinations[static_cast<size_t>(_currentDestinationIndex)];
  const Vector3 target{d.x, d.y, 0};
  Platform::Transform* t = transform();
  // The engine's frame time; the game's speed factor does not apply.
  const Vector3 from = t->position();
  const float share = speed * Platform::Time::deltaTime();
  t->setPosition(Vector3::Slerp(from, target, share));
  // There once within 0.1; a coin that was to move but came no closer (the float grid far from
  // the origin) is as close as it gets, so it is there as well and no coin waits for ever.
  const float left = Vector3::Distance(t->position(), target);
  if (left <= 0.1f || (share > 0 && left >= Vector3::Distance(from, target))) ++_currentDestinationIndex;
}

void UICoin::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("speed", speed);
}

}  // namespace Pelmora::UI
