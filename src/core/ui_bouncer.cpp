/*
 * Pulses the scale of a widget's RectTransform while isBouncing is set and holds it at 1
 * otherwise. Awake fetches the transform and fixes the speed; Update advances the progress and
 * derives the scale from it alone, so no error builds up in the scale.
 */
#include "core/ui_bouncer.h"

#include "core/math_helper.h"
#include "core/ui_transition.h"
#include "platform/engine/game_object.h"

namespace Pelmora::HCPelmoraCore {

using Platform::Vector3;

void UIBouncer::Awake() {
  _rectTransform = GetComponent<Platform::RectTransform>();
  // Computed once, so a later change of bounceTime has no effect; a time of zero or less gives
  // speed 0 and the progress stands still.
  _bounceSpeed = bounceTime > 0 ? 1.0f / bounceTime : 0.0f;
}

void UIBouncer::Update() {
  if (!isBouncing) {
    // Held at rest: scale 1, and the next pulse starts from its beginning.
    _isGrowing = true;
    _bounceProgress = 0;
    if (_rectTransform) _rectTransform->setLocalScale(Vector3::one());
    return;
  }
  const float step = WidgetDeltaTime(useUnscaledTime) * _bounceSpeed;
  if (_isGrowing) {
    if (_bounceProgress > 1) return;
    _bounceProgress += step;
    if (_bounceProgress > 1) {
      _bounceProgress = 0;
      _isGrowing = false;
    }
  } else {
    if (_bounceProgress < 0) return;
    _bounceProgress -= step;
    if (_bounceProgress < 0) {
      _bounceProgress = 0;
      _isGrowing = true;
    }
  }
  if (!_rectTransform) return;
  float factor = 1;
  if (_isGrowing) {
    // The bump takes the first three quarters of the progress and the rest stays at scale 1. With
    // bounceKoef 0.2, progress 0.375 gives u = 0.5 and the peak scale 1.2.
    const float u = Platform::Mathf::Clamp01((0.75f - _bounceProgress) / 0.75f);
    factor = 1 + bounceKoef * MathHelper::LerpInvParabolaSmooth(u);
  }
  _rectTransform->setLocalScale({factor, factor, factor});
}

void UIBouncer::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("isBouncing", isBouncing);
  fields("bounceTime", bounceTime);
  fields("bounceKoef", bounceKoef);
  fields("useUnscaledTime", useUnscaledTime);
}

}  // namespace Pelmora::HCPelmoraCore
