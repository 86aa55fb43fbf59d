/*
 * Brings viewport, screen and world positions into one canvas space. The screen and world
 * conversions first make a viewport position, then hand it to ViewportToCanvasPosition, which
 * alone reads the canvas's size.
 */
#include "core/canvas_positioning_extensions.h"

#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/ui/screen.h"

namespace Pelmora::HCPelmoraCore {

using Platform::Screen;
using Platform::Vector3;

Vector3 CanvasPositioningExtensions::ViewportToCanvasPosition(const Platform::Canvas& canvas,
                                                              Vector3 viewportPosition) {
  const auto* rect = canvas.GetComponent<Platform::RectTransform>();
  if (!rect)
    throw std::invalid_argument("ViewportToCanvasPosition: the canvas \"" + canvas.name() + "\" has no RectTransform");
  const Platform::Vector2 size = rect->sizeDelta;
  // The viewport's middle maps to the origin: (0.75, 0.5) on an 800 by 600 canvas gives (200, 0,
  // 0).
  return {(viewportPosition.x - 0.5f) * size.x, (viewportPosition.y - 0.5f) * size.y, 0};
}

Vector3 CanvasPositioningExtensions::ScreenToCanvasPosition(const Platform::Canvas& canvas, Vector3 screenPosition) {
  // The casts make this a float division, so the fraction survives.
  const Vector3 viewport{screenPosition.x / static_cast<float>(Screen::width()),
                         screenPosition.y / static_cast<float>(Screen::height()), 0};
  return ViewportToCanvasPosition(canvas, viewport);
}

Vector3 CanvasPositioningExtensions::WorldToCanvasPosition(const Platform::Canvas& canvas, Vector3 worldPosition,
                                                           const Platform::Camera* camera) {
  if (!camera) camera = Platform::Camera::main();
  // Camera::main() may give null too, hence the second check.
  if (!camera) throw std::logic_error("WorldToCanvasPosition: there is no camera in the scene");
  return ViewportToCanvasPosition(canvas, camera->WorldToViewportPoint(worldPosition, Screen::aspect()));
}

}  // namespace Pelmora::HCPelmoraCore
