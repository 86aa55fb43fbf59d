#pragma once
// UIScaler: scales its object up from minScale to maxScale with an overshoot, or back down.

#include "core/ui_element.h"
#include "core/ui_transition.h"
#include "platform/math/vector.h"
#include "platform/ui/ui.h"

namespace Pelmora::HCPelmoraCore {

class UIScaler : public UIElement {
 public:
  bool isHidden = false;                              // the state it moves toward; false
  float showDelay = 0.5f;                             // seconds after creation before any transition; 0.5
  float showTime = 0.5f;                              // seconds of a full transition; 0.5
  Platform::Vector3 minScale = Platform::Vector3::zero();  // local scale when hidden; (0, 0, 0)
  Platform::Vector3 maxScale = Platform::Vector3::one();   // local scale when shown; (1, 1, 1)
  float bounceKoef = 0.4f;                            // height of the overshoot while showing; 0.4
  bool useUnscaledTime = true;                        // scale by unscaled time; true

  void Show() override;
  void Hide() override;
  void ShowInstantly() override;
  void HideInstantly() override;
  // Sets the target state only.
  void SetHidden(bool hidden);

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // Local scale from the progress, with the overshoot while showing.
  void UpdateScale();

  Platform::Ref<Platform::RectTransform> _rectTransform;  // its own; may be absent
  UITransition _transition;  // progress 0 = shown ... 1 = hidden
};

}  // namespace Pelmora::HCPelmoraCore
