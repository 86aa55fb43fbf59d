#pragma once
// UICoin: one flying coin image. It waits until told to animate, then moves through its
// destinations, each frame a share of the remaining way, and destroys itself after the last.

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/vector.h"
#include "platform/ui/ui.h"

namespace Pelmora::UI {

class UICoin : public Platform::Component {
 public:
  float speed = 5;  // share of the remaining way per second of frame time; 5

  // Appends a destination (world x, y; z is 0).
  void AddDestination(Platform::Vector2 destination);
  // Whether the coin may move; false.
  bool ShouldAnimate() const { return _shouldAnimate; }
  void SetShouldAnimate(bool value) { _shouldAnimate = value; }

  // The destinations in order, and the one being approached.
  const std::vector<Platform::Vector2>& destinations() const { return _destinations; }
  int32_t currentDestinationIndex() const { return _currentDestinationIndex; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  // MoveCoin.
  void Update() override;

 private:
  // Waits while not animating with destinations ahead; destroys the coin past the last one;
  // otherwise turns toward the destination by speed x frame time (the engine's vector slerp) and
  // takes the next one within 0.1 of it.
  void MoveCoin();

  Platform::Ref<Platform::RectTransform> _rectTransform;  // its own; may be absent
  int32_t _currentDestinationIndex = 0;
  std::vector<Platform::Vector2> _destinations;
  bool _shouldAnimate = false;
};

}  // namespace Pelmora::UI
