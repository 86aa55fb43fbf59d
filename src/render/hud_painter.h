#pragma once
// Turns HUD elements and world text into triangles for the window's one 2D shader: rounded
// rectangles measured in pixels (anti-aliased edges), flat pieces of the code-drawn icons, and
// glyphs from the font atlas.

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "render/ui_layout.h"

namespace Pelmora::Render {

class Font;

struct PaintVertex {
  float x, y, z;         // pixels (HUD) or world units (world text)
  float r, g, b, a;      // colour, alpha included
  float s0, s1, s2, s3;  // rounded rect: offset from its centre and half size (pixels);
                         // glyph: atlas u, v
  float mode;            // 0 rounded rect, 1 glyph, 2 flat, 3 radial glow (s0, s1 -1..1)
  float radius;          // rounded rect corner radius, pixels
};

class HudPainter {
 public:
  explicit HudPainter(const Font& font) : _font(font) {}

  void Clear() { _vertices.clear(); }
  const std::vector<PaintVertex>& vertices() const { return _vertices; }

  // An element's image (a rounded rectangle, or the icon its sprite names) and its text.
  void Element(const UiElement& e);
  // A rectangle with rounded corners (radius in pixels, 0 for square corners).
  void RoundedRect(const PixelRect& r, float radius, Platform::Color color);
  // A flat triangle.
  void Triangle(Platform::Vector2 a, Platform::Vector2 b, Platform::Vector2 c, Platform::Color color);
  // Lines of text (split at '\n') centred in the rect, each `pixelHeight` high, or smaller
  // when the widest line would not fit the rect's width.
  void Text(std::string_view text, const PixelRect& r, float pixelHeight, Platform::Color color);
  // One line centred on `at`, spanning along `right` and `up` (unit vectors), `height` world
  // units high.
  void WorldText(std::string_view text, Platform::Vector3 at, Platform::Vector3 right, Platform::Vector3 up,
                 float height, Platform::Color color);
  // A picture standing in the world, centred on `at`, `size` world units across along `right`
  // and `up`: "glow" fades out from its centre, anything else is a plain square.
  void WorldSprite(std::string_view name, Platform::Vector3 at, Platform::Vector3 right, Platform::Vector3 up,
                   Platform::Vector2 size, Platform::Color color);
  // Draws the icon of this name into the rect ("coin", "arrow_up", "arrow_right", "dragon",
  // "fire", "house", "merge", "boost", "income", "hand", "spinner", "circle", "gear"), tinted by the
  // colour; false for a name it does not know.
  bool Icon(std::string_view name, const PixelRect& r, Platform::Color color);

 private:
  void Push(float x, float y, float z, Platform::Color c, float s0, float s1, float s2, float s3, float mode,
            float radius);

  const Font& _font;
  std::vector<PaintVertex> _vertices;
};

}  // namespace Pelmora::Render
