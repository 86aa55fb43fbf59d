/*
 * Turns its object a little every frame while rotation is on, by an angle proportional to the
 * frame time of the chosen clock.
 */
#include "core/ui_rotator.h"

#include "core/ui_transition.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/math/quaternion.h"

namespace Pelmora::HCPelmoraCore {

using Platform::Quaternion;

void UIRotator::Awake() { _rectTransform = GetComponent<Platform::RectTransform>(); }

void UIRotator::Update() {
  if (!isRotating || !_rectTransform) return;
  Platform::Transform* t = _rectTransform->transform();
  // About the backward axis: a positive speed turns clockwise for a viewer looking along +Z.
  const float degrees = rotationSpeed * WidgetDeltaTime(useUnscaledTime);
  // Multiplying on the right turns about the object's own axis; at 40 degrees per second, a 0.5 s
  // frame adds 20 degrees.
  t->setLocalRotation(t->localRotation() * Quaternion::AngleAxis(degrees, {0, 0, -1}));
}

void UIRotator::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("isRotating", isRotating);
  fields("rotationSpeed", rotationSpeed);
  fields("useUnscaledTime", useUnscaledTime);
}

}  // namespace Pelmora::HCPelmoraCore
