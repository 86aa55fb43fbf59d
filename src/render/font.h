#pragma once
// The HUD's and the world's letters: Debian's DejaVu Sans Bold baked once into a one-channel
// atlas with stb_truetype, printable ASCII only (other characters are skipped).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pelmora::Render {

// Where Debian's fonts-dejavu-core installs the font.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels at the baked size, y down from the baseline's line top
  float u0, v0, u1, v1;  // atlas coordinates, 0..1
};

class Font {
 public:
  static constexpr int kAtlasSize = 512;   // pixels per side of the atlas
  static constexpr float kBakedSize = 48;  // pixel height the glyphs are baked at

  // Loads and bakes the font file; throws std::runtime_error naming the file, and the package
  // fonts-dejavu-core, when it is missing or unreadable.
  explicit Font(const std::string& path = kDefaultFontPath);

  const std::vector<uint8_t>& atlas() const { return _atlas; }  // kAtlasSize² coverage bytes
  // Lets the atlas go once it is uploaded (empty from then on); the glyphs' places stay.
  void ReleaseAtlas() { std::vector<uint8_t>().swap(_atlas); }
  // Width in pixels of one line at `pixelHeight`.
  float LineWidth(std::string_view line, float pixelHeight) const;
  // Glyph quads of one line with its left end at x = 0 and its top at y = 0 (y grows down),
  // at `pixelHeight`.
  std::vector<GlyphQuad> LayOut(std::string_view line, float pixelHeight) const;
  // Baseline distance from the top of a line, as a fraction of the pixel height.
  float ascent() const { return _ascent; }

 private:
  struct Baked {
    uint16_t x0, y0, x1, y1;
    float xoff, yoff, xadvance;
  };
  std::vector<uint8_t> _atlas;
  std::array<Baked, 95> _glyphs{};  // ' '..'~'
  float _ascent = 0.8f;
};

// The text as shown: rich-text tags such as <color=green> removed.
std::string StripTags(std::string_view text);

}  // namespace Pelmora::Render
