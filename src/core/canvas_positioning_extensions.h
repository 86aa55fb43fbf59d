#pragma once
// Positions on a canvas (relative to its centre, in the canvas rectangle's units) from viewport,
// screen and world positions.

#include "platform/engine/camera.h"
#include "platform/math/vector.h"
#include "platform/ui/ui.h"

namespace Pelmora::HCPelmoraCore {

class CanvasPositioningExtensions {
 public:
  CanvasPositioningExtensions() = delete;

  // ((v.x - 0.5) * size.x, (v.y - 0.5) * size.y, 0) with the size delta of the canvas's
  // RectTransform. Throws std::invalid_argument when the canvas object has none.
  static Platform::Vector3 ViewportToCanvasPosition(const Platform::Canvas& canvas, Platform::Vector3 viewportPosition);
  // A screen position in pixels, through the viewport position (x / width, y / height).
  static Platform::Vector3 ScreenToCanvasPosition(const Platform::Canvas& canvas, Platform::Vector3 screenPosition);
  // A world position projected by `camera` (the main camera when null) with the screen's aspect.
  // Throws std::logic_error when there is no camera at all.
  static Platform::Vector3 WorldToCanvasPosition(const Platform::Canvas& canvas, Platform::Vector3 worldPosition,
                                                 const Platform::Camera* camera = nullptr);
};

}  // namespace Pelmora::HCPelmoraCore
