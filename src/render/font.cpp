/*
 * Reads a TrueType file whole, bakes 95 glyphs into one atlas and lays out single lines from the
 * stored metrics. After the constructor all layout is arithmetic on that table, scaled from
 * kBakedSize to the height asked for, so one atlas serves every text size. LineWidth and LayOut
 * skip the same characters and advance by the same steps, so a measured width matches the quads.
 * StripTags works on the string alone.
 */
#include "render/font.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb_truetype.h>

namespace Pelmora::Render {

Font::Font(const std::string& path) : _atlas(static_cast<size_t>(kAtlasSize) * kAtlasSize) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) file.clear();
  // A file that cannot be opened yields no bytes, so it ends here like an empty one.
  if (file.empty()) {
    throw std::runtime_error("font " + path +
                             " is missing or unreadable; install the Debian package fonts-dejavu-core");
  }
  stbtt_bakedchar baked[95];
  int rows = stbtt_BakeFontBitmap(file.data(), 0, kBakedSize, _atlas.data(), kAtlasSize, kAtlasSize, 32, 95, baked);
  if (rows == 0) {
    throw std::runtime_error("font " + path + " could not be read as TrueType; reinstall fonts-dejavu-core");
  }
  // Entry i is character 32 + i: 'A' (65) is entry 33.
  for (int i = 0; i < 95; ++i) {
    _glyphs[static_cast<size_t>(i)] = {baked[i].x0,   baked[i].y0,   baked[i].x1,      baked[i].y1,
                                       baked[i].xoff, baked[i].yoff, baked[i].xadvance};
  }
  stbtt_fontinfo info;
  if (stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Descent is negative below the baseline: 900 and -300 give 900 / 1200 = 0.75. Without usable
    // metrics the default stays.
    if (ascent - descent > 0) _ascent = static_cast<float>(ascent) / static_cast<float>(ascent - descent);
  }
}

float Font::LineWidth(std::string_view line, float pixelHeight) const {
  float scale = pixelHeight / kBakedSize, w = 0;
  for (char c : line) {
    // Keeps the index in 0..94. Bytes of multi-byte characters fail one test or the other, whether
    // char is signed or not.
    if (c < 32 || c > 126) continue;
    w += _glyphs[static_cast<size_t>(c - 32)].xadvance * scale;
  }
  return w;
}

std::vector<GlyphQuad> Font::LayOut(std::string_view line, float pixelHeight) const {
  std::vector<GlyphQuad> out;
  float scale = pixelHeight / kBakedSize, x = 0, baseline = _ascent * pixelHeight;
  const float inv = 1.0f / kAtlasSize;
  for (char c : line) {
    if (c < 32 || c > 126) continue;
    const Baked& g = _glyphs[static_cast<size_t>(c - 32)];
    // A space has an empty box: it makes no quad but still moves x.
    if (g.x1 > g.x0) {
      GlyphQuad q;
      q.x0 = x + g.xoff * scale;
      // yoff counts from the baseline and is negative above it, hence the added baseline.
      q.y0 = baseline + g.yoff * scale;
      q.x1 = q.x0 + static_cast<float>(g.x1 - g.x0) * scale;
      q.y1 = q.y0 + static_cast<float>(g.y1 - g.y0) * scale;
      q.u0 = g.x0 * inv;
      q.v0 = g.y0 * inv;
      q.u1 = g.x1 * inv;
      q.v1 = g.y1 * inv;
      out.push_back(q);
    }
    x += g.xadvance * scale;
  }
  return out;
}

std::string StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      // A '<' that is never closed gives an empty tag and stays as text: "<b>5</b> <3" becomes "5
      // <3".
      size_t close = text.find('>', i);
      std::string_view tag = close == std::string_view::npos ? std::string_view{} : text.substr(i + 1, close - i - 1);
      // Tags that can carry a value match by prefix, so "color=green" passes; the others must
      // match exactly.
      bool isTag =
          !tag.empty() && (tag.starts_with("color") || tag.starts_with("/color") || tag == "b" || tag == "/b" ||
                           tag == "i" || tag == "/i" || tag.starts_with("size") || tag.starts_with("/size"));
      if (isTag) {
        // The loop's own step then moves past the '>'.
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace Pelmora::Render
