// Draws the game's icon (a dragon over a burning village's sun, on a rounded tile) and writes
// it as a PNG. Run by the build: make_icon OUT.png [SIZE]

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

// Signed distances in units of the icon's side (0..1, y down); negative inside.
float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  float qx = std::fabs(x - cx) - (hw - radius), qy = std::fabs(y - cy) - (hh - radius);
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Inside test of a triangle (any winding) as a distance sign only.
float Triangle(float x, float y, const float p[6]) {
  auto edge = [&](int a, int b) {
    return (p[b * 2] - p[a * 2]) * (y - p[a * 2 + 1]) - (p[b * 2 + 1] - p[a * 2 + 1]) * (x - p[a * 2]);
  };
  float e0 = edge(0, 1), e1 = edge(1, 2), e2 = edge(2, 0);
  bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
  return inside ? -1.0f : 1.0f;
}

Rgba Over(Rgba dst, Rgba src) {
  float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  return {(src.r * src.a + dst.r * dst.a * (1 - src.a)) / a, (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a,
          (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a, a};
}

Rgba Sample(float x, float y) {
  Rgba c{0, 0, 0, 0};
  if (RoundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.16f) > 0) return c;
  // Evening sky down to a warm glow, then the sun.
  c = Over(c, {0.25f + 0.6f * y, 0.35f + 0.2f * y, 0.75f - 0.5f * y, 1});
  if (Circle(x, y, 0.5f, 0.62f, 0.26f) < 0) c = Over(c, {1.0f, 0.62f, 0.2f, 1});
  // Roofs of the village along the bottom.
  for (int i = 0; i < 4; ++i) {
    float cx = 0.17f + 0.22f * static_cast<float>(i);
    const float roof[6] = {cx - 0.12f, 0.83f, cx + 0.12f, 0.83f, cx, 0.7f};
    if (Triangle(x, y, roof) < 0 || RoundedBox(x, y, cx, 0.9f, 0.09f, 0.08f, 0.0f) < 0) {
      c = Over(c, {0.35f, 0.16f, 0.12f, 1});
    }
  }
  // The dragon: body, head, two wings and a tail, in green.
  const Rgba dragon{0.15f, 0.62f, 0.3f, 1};
  const float wingL[6] = {0.5f, 0.42f, 0.12f, 0.2f, 0.3f, 0.5f};
  const float wingR[6] = {0.5f, 0.42f, 0.88f, 0.2f, 0.7f, 0.5f};
  const float tail[6] = {0.46f, 0.5f, 0.54f, 0.5f, 0.5f, 0.72f};
  bool body = Circle(x, y, 0.5f, 0.45f, 0.09f) < 0 || Circle(x, y, 0.5f, 0.31f, 0.06f) < 0 ||
              Triangle(x, y, wingL) < 0 || Triangle(x, y, wingR) < 0 || Triangle(x, y, tail) < 0;
  if (body) c = Over(c, dragon);
  if (Circle(x, y, 0.48f, 0.3f, 0.012f) < 0 || Circle(x, y, 0.52f, 0.3f, 0.012f) < 0) c = Over(c, {1, 0.9f, 0.3f, 1});
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_icon OUT.png [SIZE]\n");
    return 2;
  }
  int size = argc > 2 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "make_icon: SIZE must be 16..1024 pixels, got '%s'\n", argv[2]);
    return 2;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
  const int ss = 4;  // samples per axis per pixel, for smooth edges
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < ss; ++sy) {
        for (int sx = 0; sx < ss; ++sx) {
          float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / ss) / static_cast<float>(size);
          float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / ss) / static_cast<float>(size);
          Rgba s = Sample(x, y);
          sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
        }
      }
      unsigned char* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      float a = sum.a / (ss * ss);
      auto channel = [&](float premultiplied) {
        float v = sum.a > 0 ? premultiplied / sum.a : 0;
        return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
      };
      out[0] = channel(sum.r);
      out[1] = channel(sum.g);
      out[2] = channel(sum.b);
      out[3] = static_cast<unsigned char>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  if (!stbi_write_png(argv[1], size, size, 4, pixels.data(), size * 4)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
