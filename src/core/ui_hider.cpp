/*
 * Turns the transition's progress into the opacity and input flags of its object's canvas group
 * whenever the base class applies a step.
 */
#include "core/ui_hider.h"

#include "core/math_helper.h"
#include "platform/engine/game_object.h"

namespace Pelmora::HCPelmoraCore {

void UIHider::Awake() {
  _canvasGroup = GetComponent<Platform::CanvasGroup>();
  // Must follow the lookup: an element authored hidden calls Apply in here, which needs the group.
  UITransitionElement::Awake();
}

void UIHider::UpdateCanvasGroup() {
  if (!_canvasGroup) return;
  const float s = MathHelper::SmoothStep01(1 - progress());
  _canvasGroup->alpha = showAlpha * s + hideAlpha * (1 - s);
  _canvasGroup->interactable = !isHidden;
  _canvasGroup->blocksRaycasts = !isHidden;
}

void UIHider::DeclareFields(Platform::FieldVisitor& fields) {
  UITransitionElement::DeclareFields(fields);
  fields("showAlpha", showAlpha);
  fields("hideAlpha", hideAlpha);
}

}  // namespace Pelmora::HCPelmoraCore
