#include "core/ui_hider.h"

#include "core/math_helper.h"
#include "platform/engine/game_object.h"

namespace Pelmora::HCPelmoraCore {

void UIHider::Awake() {
  _canvasGroup = GetComponent<Platform::CanvasGroup>();
  _transition.speed = UITransition::SpeedFor(showTime);
  if (isHidden) HideInstantly();
}

void UIHider::Show() { isHidden = false; }
void UIHider::Hide() { isHidden = true; }
void UIHider::SetHidden(bool hidden) { isHidden = hidden; }

void UIHider::ShowInstantly() {
  isHidden = false;
  _transition.progress = 0;
  UpdateCanvasGroup();
}

void UIHider::HideInstantly() {
  isHidden = true;
  _transition.progress = 1;
  UpdateCanvasGroup();
}

void UIHider::Update() {
  if (_transition.Step(isHidden, showDelay, WidgetDeltaTime(useUnscaledTime))) UpdateCanvasGroup();
}

void UIHider::UpdateCanvasGroup() {
  if (!_canvasGroup) return;
  const float s = MathHelper::SmoothStep01(1 - _transition.progress);
  _canvasGroup->alpha = showAlpha * s + hideAlpha * (1 - s);
  _canvasGroup->interactable = !isHidden;
  _canvasGroup->blocksRaycasts = !isHidden;
}

void UIHider::DeclareFields(Platform::FieldVisitor& fields) {
  UIElement::DeclareFields(fields);
  fields("isHidden", isHidden);
  fields("showDelay", showDelay);
  fields("showTime", showTime);
  fields("useUnscaledTime", useUnscaledTime);
  fields("showAlpha", showAlpha);
  fields("hideAlpha", hideAlpha);
}

}  // namespace Pelmora::HCPelmoraCore
