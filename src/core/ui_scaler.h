#pragma once
// UIScaler: scales its object up from minScale to maxScale with an overshoot, or back down.

#include "core/ui_transition.h"
#include "platform/math/vector.h"
#include "platform/ui/ui.h"

namespace Pelmora::HCPelmoraCore {

class UIScaler : public UITransitionElement {
 public:
  // The transition's fields (isHidden false, showDelay 0.5, showTime 0.5, useUnscaledTime true)
  // come from UITransitionElement.
  UIScaler() : UITransitionElement(0.5f) {}

  Platform::Vector3 minScale = Platform::Vector3::zero();  // local scale when hidden; (0, 0, 0)
  Platform::Vector3 maxScale = Platform::Vector3::one();   // local scale when shown; (1, 1, 1)
  float bounceKoef = 0.4f;                                 // height of the overshoot while showing; 0.4

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Looks up the rect transform, then the transition's own creation step.
  void Awake() override;
  void Apply() override { UpdateScale(); }

 private:
  // Local scale from the progress, with the overshoot while showing.
  void UpdateScale();

  Platform::Ref<Platform::RectTransform> _rectTransform;  // its own; may be absent
};

}  // namespace Pelmora::HCPelmoraCore
