#pragma once
// UIHider: fades the widget group on its object in and out along the smooth step.

#include "core/ui_element.h"
#include "core/ui_transition.h"
#include "platform/ui/canvas_group.h"

namespace Pelmora::HCPelmoraCore {

class UIHider : public UIElement {
 public:
  bool isHidden = false;        // the state it moves toward; false
  float showDelay = 0.5f;       // seconds after creation before any transition runs; 0.5
  float showTime = 0.3f;        // seconds of a full fade; 0.3
  bool useUnscaledTime = true;  // fade by unscaled time; true
  float showAlpha = 1;          // opacity when shown; 1
  float hideAlpha = 0;          // opacity when hidden; 0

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
  // Opacity from the progress; the group takes clicks and pointer hits exactly while not hidden.
  void UpdateCanvasGroup();

  Platform::Ref<Platform::CanvasGroup> _canvasGroup;  // on the same object; may be absent
  UITransition _transition;  // progress 0 = shown ... 1 = hidden
};

}  // namespace Pelmora::HCPelmoraCore
