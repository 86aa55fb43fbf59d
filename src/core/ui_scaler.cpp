/*
 * Maps the transition's progress to a local scale between two sizes, adding an overshoot only on
 * the way to shown.
 */
#include "core/ui_scaler.h"

#include "core/math_helper.h"
#include "platform/engine/game_object.h"

namespace Pelmora::HCPelmoraCore {

using Platform::Vector3;
using Platform::Mathf::Clamp01;

void UIScaler::Awake() {
  _rectTransform = GetComponent<Platform::RectTransform>();
  // Must follow the lookup, since starting hidden applies the scale from in here.
  UITransitionElement::Awake();
}

void UIScaler::UpdateScale() {
  if (!_rectTransform) return;
  const float t = 1 - progress();
  const float s = MathHelper::SmoothStep01(t);
  // With the default sizes, s = 0.25 gives a scale of 0.25 on every axis before any overshoot.
  Vector3 scale = maxScale * s + minScale * (1 - s);
  if (!isHidden) {
    // 1 up to t = 0.25, the top (1 + bounceKoef) at t = 0.625, 1 again at t = 1.
    scale = scale * (1 + bounceKoef * MathHelper::LerpInvParabolaSmooth(Clamp01((t - 0.25f) / 0.75f)));
  }
  _rectTransform->setLocalScale(scale);
}

void UIScaler::DeclareFields(Platform::FieldVisitor& fields) {
  UITransitionElement::DeclareFields(fields);
  fields("minScale", minScale);
  fields("maxScale", maxScale);
  fields("bounceKoef", bounceKoef);
  fields("useUnscaledTime", useUnscaledTime);
}

}  // namespace Pelmora::HCPelmoraCore
