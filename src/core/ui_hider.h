#pragma once
// UIHider: fades the widget group on its object in and out along the smooth step.

#include "core/ui_transition.h"
#include "platform/ui/canvas_group.h"

namespace Pelmora::HCPelmoraCore {

class UIHider : public UITransitionElement {
 public:
  // The transition's fields (isHidden false, showDelay 0.5, showTime 0.3, useUnscaledTime true)
  // come from UITransitionElement.
  UIHider() : UITransitionElement(0.3f) {}

  float showAlpha = 1;  // opacity when shown; 1
  float hideAlpha = 0;  // opacity when hidden; 0

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Looks up the canvas group, then the transition's own creation step.
  void Awake() override;
  void Apply() override { UpdateCanvasGroup(); }

 private:
  // Opacity from the progress; the group takes clicks and pointer hits exactly while not hidden.
  void UpdateCanvasGroup();

  Platform::Ref<Platform::CanvasGroup> _canvasGroup;  // on the same object; may be absent
};

}  // namespace Pelmora::HCPelmoraCore
