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
  t->setPosition(Vector3::Slerp(t->position(), target, speed * Platform::Time::deltaTime()));
  if (Vector3::Distance(t->position(), target) <= 0.1f) ++_currentDestinationIndex;
}

void UICoin::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("speed", speed);
}

}  // namespace Pelmora::UI
