#include "core/ui_transition.h"

#include <algorithm>
#include <limits>

#include "platform/time/time.h"

namespace Pelmora::HCPelmoraCore {

float WidgetDeltaTime(bool useUnscaledTime) {
  return useUnscaledTime ? Platform::Time::unscaledDeltaTime() : Platform::Time::deltaTime();
}

void UITransitionElement::Awake() {
  // No positive duration is an instant transition.
  _speed = showTime > 0 ? 1.0f / showTime : std::numeric_limits<float>::max();
  if (isHidden) HideInstantly();
}

void UITransitionElement::Show() { isHidden = false; }
void UITransitionElement::Hide() { isHidden = true; }
void UITransitionElement::SetHidden(bool hidden) { isHidden = hidden; }

void UITransitionElement::ShowInstantly() {
  isHidden = false;
  _progress = 0;
  Apply();
}

void UITransitionElement::HideInstantly() {
  isHidden = true;
  _progress = 1;
  Apply();
}

void UITransitionElement::Update() {
  if (isHidden ? _progress > 1 : _progress < 0) return;
  // Always the scaled frame time, whichever clock the element animates by; never reset, so the
  // delay only holds back the first showDelay seconds of the element's life.
  _showDelayTimer += Platform::Time::deltaTime();
  if (_showDelayTimer <= showDelay) return;
  const float step = WidgetDeltaTime(useUnscaledTime) * _speed;
  _progress = isHidden ? std::min(_progress + step, 1.0f) : std::max(_progress - step, 0.0f);
  Apply();
}

void UITransitionElement::DeclareFields(Platform::FieldVisitor& fields) {
  UIElement::DeclareFields(fields);
  fields("isHidden", isHidden);
  fields("showDelay", showDelay);
  fields("showTime", showTime);
  fields("useUnscaledTime", useUnscaledTime);
}

}  // namespace Pelmora::HCPelmoraCore
