#pragma once
// Where the HUD's elements are on the screen, worked out from the UI models: canvases in
// sorting order, their elements in hierarchy order, each with its rect in pixels and the
// opacity and click flags its canvas groups give it. Both the drawing and the hit test read it.
//
// A canvas fills the screen's safe area. UI units are pixels of a 720x1280 portrait screen:
// one unit is min(safe width / 720, safe height / 1280) pixels, so the HUD keeps its
// proportions and stays whole inside any window. A nested canvas is placed like any element
// of its parent but draws (and is hit) by its own sorting order.

#include <vector>

#include "platform/ui/screen.h"

namespace Pelmora::Platform {
class Scene;
class GameObject;
class Canvas;
class Image;
class Text;
class Button;
}  // namespace Pelmora::Platform

namespace Pelmora::Render {

// Pixels, bottom-left origin.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct UiElement {
  Platform::GameObject* object = nullptr;
  Platform::Image* image = nullptr;    // may be null
  Platform::Text* text = nullptr;      // may be null
  Platform::Button* button = nullptr;  // may be null
  PixelRect rect;                      // after anchors, offsets and scale
  float unit = 1;                      // pixels per UI unit at this element (text size)
  float alpha = 1;                     // product of the canvas groups above it
  bool interactable = true;            // every canvas group above allows clicks
  bool blocksRaycasts = true;          // every canvas group above lets clicks hit it
};

struct UiCanvasLayer {
  const Platform::Canvas* canvas = nullptr;
  std::vector<UiElement> elements;  // back to front
};

// Pixels per UI unit for a safe area.
float UiUnit(Platform::Screen::Rect safeArea);
// Pixels per UI unit for a safe area with the player's HUD scale (1 the default): the plain unit
// times the scale, but never so large that the 720 units of the HUD's width leave the safe area
// (a larger HUD needs a window wider than the portrait's proportions).
float UiUnit(Platform::Screen::Rect safeArea, float hudScale);

// The layers of every active canvas of the scenes (in the order given, which breaks ties of
// sorting order: later on top), back to front, for the current Screen and its HUD scale.
std::vector<UiCanvasLayer> BuildUiLayout(const std::vector<const Platform::Scene*>& scenes);

// The frontmost button under the pixel (bottom-left origin) that takes clicks: active,
// enabled, interactable, and not switched off by a canvas group; canvases on top first. Null
// when there is none.
Platform::Button* HitTest(const std::vector<UiCanvasLayer>& layers, float x, float y);

}  // namespace Pelmora::Render
