/*
 * Turns HUD elements, labels and world sprites into one growing list of coloured vertices, three
 * to a triangle. Each shape ends in Push, whose mode says what a vertex belongs to: 0 a rounded
 * rectangle, 1 a glyph, 2 a plain fill, 3 a glow. Element drives the screen side: it settles the
 * colour, tries Icon, falls back to RoundedRect and puts Text on top. Shapes rely on being drawn
 * in the order they were pushed, so whatever lies behind must come first.
 */
#include "render/hud_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "render/font.h"

namespace Pelmora::Render {

using Platform::Color;
using Platform::Vector2;
using Platform::Vector3;

namespace {

Color WithAlpha(Color c, float factor) { return {c.r, c.g, c.b, c.a * factor}; }
// Alpha is left alone, so a shaded part stays as transparent as its neighbours.
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Multiplies channel by channel, so a white tint changes nothing.
Color Tint(Color base, Color tint) { return {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a}; }

}  // namespace

// The meaning of s0 to s3 depends on the mode. A rounded rectangle sends the offset from its
// centre and its half size, a glyph its atlas coordinates in the first two, a world sprite its
// corner in -1..1. Slots without a use are 0.
void HudPainter::Push(float x, float y, float z, Color c, float s0, float s1, float s2, float s3, float mode,
                      float radius) {
  _vertices.push_back({x, y, z, c.r, c.g, c.b, c.a, s0, s1, s2, s3, mode, radius});
}

void HudPainter::RoundedRect(const PixelRect& r, float radius, Color color) {
  if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
  // One pixel of margin so the anti-aliased edge is not cut.
  float hw = r.width * 0.5f, hh = r.height * 0.5f, cx = r.x + hw, cy = r.y + hh;
  // At most half the shorter side: a 40 by 20 rectangle asked for radius 30 gets 10 and has round
  // ends. Circles are made this way.
  float rad = std::clamp(radius, 0.0f, std::min(hw, hh));
  // Only the quad grows by the margin. The half size sent along stays the true one, so the edge
  // can be found inside the quad.
  float ex = hw + 1, ey = hh + 1;
  const float corners[6][2] = {{-ex, -ey}, {ex, -ey}, {ex, ey}, {-ex, -ey}, {ex, ey}, {-ex, ey}};
  for (const auto& k : corners) Push(cx + k[0], cy + k[1], 0, color, k[0], k[1], hw, hh, 0, rad);
}

// Corners come in either winding (Icon's "arrow" runs counter-clockwise, "arrow_right" clockwise),
// so the triangles must be drawn without face culling.
void HudPainter::Triangle(Vector2 a, Vector2 b, Vector2 c, Color color) {
  if (color.a <= 0) return;
  for (Vector2 p : {a, b, c}) Push(p.x, p.y, 0, color, 0, 0, 0, 0, 2, 0);
}

void HudPainter::Text(std::string_view text, const PixelRect& r, float pixelHeight, Color color) {
  if (pixelHeight <= 0.5f || color.a <= 0) return;
  std::vector<std::string_view> lines;
  // Runs at least once, so empty text gives one empty line and lines.size() - 1 below cannot wrap.
  // A trailing newline adds an empty last line.
  for (size_t start = 0;;) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  // Too wide for its rect: smaller letters rather than letters past the edges.
  float widest = 0;
  for (std::string_view line : lines) widest = std::max(widest, _font.LineWidth(line, pixelHeight));
  // One factor for all lines keeps their letters the same size: 30 pixels with a widest line of
  // 200 in a rect 150 wide become 22.5. Only the width is fitted, not the height.
  if (widest > r.width && r.width > 0) pixelHeight *= r.width / widest;
  float lineStep = pixelHeight * 1.15f;
  // The last line adds its height without the extra spacing: two lines of 20 pixels take 23 + 20 =
  // 43, so the first starts 21.5 above the middle.
  float total = lineStep * static_cast<float>(lines.size() - 1) + pixelHeight;
  float top = r.y + r.height * 0.5f + total * 0.5f;  // y grows up on the screen
  for (size_t i = 0; i < lines.size(); ++i) {
    float lineTop = top - lineStep * static_cast<float>(i);
    // Measured again at the final height, so each line is centred by itself.
    float left = r.x + (r.width - _font.LineWidth(lines[i], pixelHeight)) * 0.5f;
    for (const GlyphQuad& q : _font.LayOut(lines[i], pixelHeight)) {
      // LayOut counts y down from the line's top while the screen counts up, hence the
      // subtraction.
      float x0 = left + q.x0, x1 = left + q.x1, y0 = lineTop - q.y0, y1 = lineTop - q.y1;
      const float v[6][4] = {{x0, y0, q.u0, q.v0}, {x1, y0, q.u1, q.v0}, {x1, y1, q.u1, q.v1},
                             {x0, y0, q.u0, q.v0}, {x1, y1, q.u1, q.v1}, {x0, y1, q.u0, q.v1}};
      for (const auto& k : v) Push(k[0], k[1], 0, color, k[2], k[3], 0, 0, 1, 0);
    }
  }
}

// Draws a single line centred on `at`. A newline is skipped like any other unprintable character.
// `right` and `up` need unit length for `height` to be in world units.
void HudPainter::WorldText(std::string_view text, Vector3 at, Vector3 right, Vector3 up, float height, Color color) {
  if (color.a <= 0) return;
  // Lay out at a nominal pixel height, then map pixels to world units.
  const float px = 48;
  float k = height / px;
  float width = _font.LineWidth(text, px);
  for (const GlyphQuad& q : _font.LayOut(text, px)) {
    // With a height of 1 the line's top (y = 0) lands 24 / 48 = 0.5 above `at` and its bottom (y =
    // 48) 0.5 below.
    auto point = [&](float x, float y) { return at + right * ((x - width * 0.5f) * k) + up * ((px * 0.5f - y) * k); };
    Vector3 p00 = point(q.x0, q.y0), p10 = point(q.x1, q.y0), p11 = point(q.x1, q.y1), p01 = point(q.x0, q.y1);
    const Vector3 pos[6] = {p00, p10, p11, p00, p11, p01};
    const float uv[6][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
    for (int i = 0; i < 6; ++i) Push(pos[i].x, pos[i].y, pos[i].z, color, uv[i][0], uv[i][1], 0, 0, 1, 0);
  }
}

void HudPainter::WorldSprite(std::string_view name, Vector3 at, Vector3 right, Vector3 up, Platform::Vector2 size,
                             Color color) {
  if (color.a <= 0) return;
  Vector3 hx = right * (size.x * 0.5f), hy = up * (size.y * 0.5f);
  // A glow fades from its centre; any other picture is a plain square.
  float mode = name == "glow" ? 3.0f : 2.0f;
  // The same corner places the vertex and travels with it as s0 and s1, so the centre reads 0, 0
  // at any size.
  const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const auto& k : corners) {
    Vector3 p = at + hx * k[0] + hy * k[1];
    Push(p.x, p.y, p.z, color, k[0], k[1], 0, 0, mode, 0);
  }
}

// Builds the picture from simple shapes in the largest centred square of the rect, with y growing
// up. False means an unknown name and nothing pushed, which lets Element draw a panel instead.
// True means the name is known, even when the colour is too transparent to show.
bool HudPainter::Icon(std::string_view name, const PixelRect& r, Color color) {
  float side = std::min(r.width, r.height);
  auto at = [&](float fx, float fy) {  // a point in the centred square, fractions of its side
    return Vector2{r.x + r.width * 0.5f + (fx - 0.5f) * side, r.y + r.height * 0.5f + (fy - 0.5f) * side};
  };
  auto box = [&](float cx, float cy, float w, float h) {  // centre and size in fractions of the side
    Vector2 p = at(cx, cy);
    return PixelRect{p.x - w * side * 0.5f, p.y - h * side * 0.5f, w * side, h * side};
  };
  auto circle = [&](float cx, float cy, float d, Color c) { RoundedRect(box(cx, cy, d, d), d * side * 0.5f, c); };
  if (name == "coin") {
    // Gold of its own, tinted by the image's colour.
    Color gold = Tint({1.0f, 0.8f, 0.2f, 1}, color);
    // The darker disc goes first; the face on top leaves a rim of (0.9 - 0.72) / 2 = 0.09 of the
    // side.
    circle(0.5f, 0.5f, 0.9f, Darker(gold, 0.75f));
    circle(0.5f, 0.5f, 0.72f, gold);
    RoundedRect(box(0.5f, 0.5f, 0.14f, 0.42f), 0.03f * side, Darker(gold, 0.75f));
    return true;
  }
  if (name == "arrow" || name == "arrow_up") {
    Triangle(at(0.1f, 0.5f), at(0.9f, 0.5f), at(0.5f, 0.95f), color);
    RoundedRect(box(0.5f, 0.3f, 0.36f, 0.45f), 0.04f * side, color);
    return true;
  }
  if (name == "arrow_right") {
    Triangle(at(0.5f, 0.1f), at(0.5f, 0.9f), at(0.95f, 0.5f), color);
    RoundedRect(box(0.3f, 0.5f, 0.45f, 0.36f), 0.04f * side, color);
    return true;
  }
  if (name == "spinner") {
    // Eight dots round a circle, fading: a loading sign.
    for (int i = 0; i < 8; ++i) {
      // An eighth of a turn per dot: i = 2 sits at the top. Alpha climbs from 0.25 at i = 0 to 1
      // at i = 7. The picture is the same on each call; nothing here turns it.
      float a = static_cast<float>(i) * 0.7853982f;
      circle(0.5f + 0.36f * std::cos(a), 0.5f + 0.36f * std::sin(a), 0.18f,
             WithAlpha(color, 0.25f + 0.75f * static_cast<float>(i) / 7.0f));
    }
    return true;
  }
  if (name == "dragon") {
    // The two darker triangles go first so the circle covers the corner they share.
    Triangle(at(0.5f, 0.55f), at(0.02f, 0.85f), at(0.2f, 0.4f), Darker(color, 0.8f));
    Triangle(at(0.5f, 0.55f), at(0.98f, 0.85f), at(0.8f, 0.4f), Darker(color, 0.8f));
    circle(0.5f, 0.45f, 0.5f, color);
    circle(0.5f, 0.78f, 0.3f, color);
    Triangle(at(0.42f, 0.2f), at(0.58f, 0.2f), at(0.5f, 0.02f), color);
    return true;
  }
  if (name == "fire") {
    Triangle(at(0.2f, 0.35f), at(0.8f, 0.35f), at(0.5f, 0.98f), color);
    circle(0.5f, 0.33f, 0.6f, color);
    // The core keeps its own yellow and takes only the alpha from the caller.
    circle(0.5f, 0.3f, 0.32f, Color{1, 0.9f, 0.4f, color.a});
    return true;
  }
  if (name == "house" || name == "arena") {
    Triangle(at(0.05f, 0.55f), at(0.95f, 0.55f), at(0.5f, 0.95f), Darker(color, 0.8f));
    RoundedRect(box(0.5f, 0.32f, 0.7f, 0.46f), 0, color);
    // Shares its lower edge with the wall: 0.24 - 0.15 and 0.32 - 0.23 are both 0.09.
    RoundedRect(box(0.5f, 0.24f, 0.2f, 0.3f), 0, Darker(color, 0.55f));
    return true;
  }
  if (name == "merge") {
    circle(0.28f, 0.3f, 0.36f, color);
    circle(0.72f, 0.3f, 0.36f, color);
    circle(0.5f, 0.7f, 0.36f, color);
    return true;
  }
  if (name == "boost" || name == "speed") {
    for (float x : {0.15f, 0.5f}) {
      // The first triangle's tip, at 0.15 + 0.35 = 0.5, touches the second one's base.
      Triangle(at(x, 0.15f), at(x + 0.35f, 0.5f), at(x, 0.85f), color);
    }
    return true;
  }
  if (name == "income") {
    for (int i = 0; i < 3; ++i) {
      // Steps of 0.22 with bars 0.2 high leave gaps of 0.02. The middle bar has the full colour,
      // the outer two are darker.
      float y = 0.2f + 0.22f * static_cast<float>(i);
      RoundedRect(box(0.5f, y, 0.8f, 0.2f), 0.1f * side, i % 2 ? color : Darker(color, 0.8f));
    }
    return true;
  }
  if (name == "hand") {
    circle(0.5f, 0.35f, 0.55f, color);
    RoundedRect(box(0.5f, 0.7f, 0.2f, 0.55f), 0.1f * side, color);
    return true;
  }
  if (name == "circle") {
    circle(0.5f, 0.5f, 1.0f, color);
    return true;
  }
  if (name == "gear") {
    // Eight teeth round a wheel with a hole: the settings.
    for (int i = 0; i < 8; ++i) {
      float a = static_cast<float>(i) * 0.7853982f;
      // Teeth reach 0.36 + 0.12 = 0.48 from the centre and the wheel 0.37, so 0.11 of each shows.
      circle(0.5f + 0.36f * std::cos(a), 0.5f + 0.36f * std::sin(a), 0.24f, color);
    }
    circle(0.5f, 0.5f, 0.74f, color);
    // The hole is a dark disc painted on top, so it does not show what lies behind.
    circle(0.5f, 0.5f, 0.3f, Darker(color, 0.35f));
    return true;
  }
  return false;
}

void HudPainter::Element(const UiElement& e) {
  if (e.alpha <= 0) return;
  // High contrast: panels and buttons opaque and dark (their hue kept, so states stay apart),
  // icons at full strength, every text pure white on a dark plate.
  const bool contrast = Platform::Screen::preferences().highContrast;
  if (e.image) {
    Color c = WithAlpha(e.image->color, e.alpha);
    // A button that takes no clicks (its own or its canvas group's say) shows it on its image.
    if (e.button && (!e.button->interactable || !e.interactable)) c = Tint(c, e.button->disabledColor);
    // An empty name and "button" both end as the plain panel. An unknown name also falls back to a
    // panel but still counts as an icon, so high contrast neither darkens nor edges it.
    bool icon = !e.image->sprite.empty() && e.image->sprite != "button";
    // Images that are all but invisible are left so; otherwise high contrast would turn a clear
    // area into a solid block.
    if (contrast && c.a > 0.02f) {
      Color d = icon ? c : Darker(c, 0.45f);
      c = {d.r, d.g, d.b, e.alpha};
    }
    if (e.image->sprite.empty() || !Icon(e.image->sprite, e.rect, c)) {
      // A quarter of the shorter side, capped at 24 units: with a unit of 1, a 200 by 60 panel
      // gets 15 and a 200 by 200 one 24.
      float radius = std::min(std::min(e.rect.width, e.rect.height) * 0.25f, 24 * e.unit);
      RoundedRect(e.rect, radius, c);
      if (contrast && c.a > 0.02f && !icon) {
        // A bright edge marks every panel and button.
        float edge = std::max(1.0f, 2.5f * e.unit);
        PixelRect inner{e.rect.x + edge, e.rect.y + edge, e.rect.width - 2 * edge, e.rect.height - 2 * edge};
        RoundedRect(e.rect, radius, Color{1, 1, 1, e.alpha});
        // The white shape covers the whole panel and its colour goes back on top, inset by the
        // edge. Taking the edge off the radius too keeps the corners' curves parallel.
        if (inner.width > 0 && inner.height > 0) RoundedRect(inner, std::max(0.0f, radius - edge), c);
      }
    }
  }
  if (e.text && !e.text->text.empty()) {
    Color tc = WithAlpha(e.text->color, e.alpha);
    if (contrast) {
      // Doubling the text's own alpha makes half-transparent text solid, while fainter text can
      // still fade: 0.2 becomes 0.4.
      tc = Color{1, 1, 1, e.alpha * std::min(1.0f, e.text->color.a * 2)};
      float h = e.text->fontSize * e.unit;
      PixelRect plate{e.rect.x, e.rect.y + (e.rect.height - h * 1.3f) * 0.5f, e.rect.width, h * 1.3f};
      // Only for text without an image of its own, and only for a single line, as the plate is 1.3
      // letter heights tall.
      if (!e.image && e.text->text.find('\n') == std::string::npos)
        RoundedRect(plate, h * 0.25f, Color{0, 0, 0, 0.75f * tc.a});
    }
    // Tags go before measuring, or they would count towards the width and shrink the letters.
    Text(StripTags(e.text->text), e.rect, e.text->fontSize * e.unit, tc);
  }
}

}  // namespace Pelmora::Render
