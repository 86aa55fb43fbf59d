#pragma once
// CanvasSafeArea: fits a panel stretched over its parent to the screen's safe area (the part
// that notches and rounded corners leave free), once when started and again whenever the
// parent's size in pixels changes.

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/ui/ui.h"

namespace Pelmora::HCPelmoraCore {

class CanvasSafeArea : public Platform::Component {
 public:
  // Fits again when the parent's size in pixels differs from the last one seen.
  void CheckTransform();
  // Scales the panel by the safe share of the screen's short axis, lengthens it along the long
  // axis and centres it on the safe area's centre.
  void UpdateTransform();

 protected:
  void Awake() override;
  void Start() override;
  // Every frame: CheckTransform (it compares the parent's size itself).
  void Update() override;

 private:
  Platform::Ref<Platform::RectTransform> m_RectTransform;        // its own; may be absent
  Platform::Ref<Platform::RectTransform> m_ParentRectTransform;  // the parent's; may be absent
  int32_t m_PreviousParentSizeX = 0;  // pixels; 0
  int32_t m_PreviousParentSizeY = 0;  // pixels; 0
};

}  // namespace Pelmora::HCPelmoraCore
