#include "render/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Pelmora::Render {

using Platform::Vector3;
using Shape = Platform::MeshRenderer::Shape;

namespace {

constexpr float kTau = 6.2831853f;

uint32_t Add(ShapeMesh& m, Vector3 p, Vector3 n, float alpha = 1) {
  m.vertices.push_back({p, n, alpha});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

void Quad(ShapeMesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  uint32_t i = Add(m, a, n);
  Add(m, b, n);
  Add(m, c, n);
  Add(m, d, n);
  m.indices.insert(m.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

void Box(ShapeMesh& m) {
  const float h = 0.5f;
  // For each face: the normal and two in-plane axes u, v with u x v = normal.
  const Vector3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    Vector3 n = f[0], u = f[1], v = f[2];
    Vector3 c = n * h;
    Quad(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
  }
}

// A grid rather than one quad: lights are worked out per vertex, and a ground needs vertices
// under every fire.
void Plane(ShapeMesh& m, int cells = 32) {
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      Add(m, {static_cast<float>(x) / cells - 0.5f, 0, 0.5f - static_cast<float>(z) / cells}, {0, 1, 0});
    }
  }
  auto at = [&](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      m.indices.insert(m.indices.end(),
                       {at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x, z + 1)});
    }
  }
}

void Sphere(ShapeMesh& m, int seg) {
  int rings = std::max(2, seg / 2);
  for (int r = 0; r <= rings; ++r) {
    float phi = static_cast<float>(r) / static_cast<float>(rings) * (kTau / 2);
    for (int s = 0; s <= seg; ++s) {
      float theta = static_cast<float>(s) / static_cast<float>(seg) * kTau;
      Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta)};
      Add(m, n * 0.5f, n);
    }
  }
  auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (seg + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < seg; ++s) {
      m.indices.insert(m.indices.end(),
                       {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
  }
}

// A disc at height y facing up (+1) or down (-1).
void Cap(ShapeMesh& m, int seg, float y, float facing) {
  uint32_t centre = Add(m, {0, y, 0}, {0, facing, 0});
  for (int s = 0; s <= seg; ++s) {
    float theta = static_cast<float>(s) / static_cast<float>(seg) * kTau;
    Add(m, {0.5f * std::cos(theta), y, -0.5f * std::sin(theta)}, {0, facing, 0});
  }
  for (int s = 0; s < seg; ++s) {
    uint32_t a = centre + 1 + static_cast<uint32_t>(s), b = a + 1;
    if (facing > 0) {
      m.indices.insert(m.indices.end(), {centre, a, b});
    } else {
      m.indices.insert(m.indices.end(), {centre, b, a});
    }
  }
}

// The side of a cylinder (top radius 0.5) or a cone (top radius 0), height 1 centred on 0.
void Side(ShapeMesh& m, int seg, float topRadius) {
  float slope = 0.5f - topRadius;  // radius lost over the height of 1
  uint32_t first = static_cast<uint32_t>(m.vertices.size());
  for (int s = 0; s <= seg; ++s) {
    float theta = static_cast<float>(s) / static_cast<float>(seg) * kTau;
    Vector3 dir{std::cos(theta), 0, -std::sin(theta)};
    Vector3 n = Vector3{dir.x, slope, dir.z}.normalized();
    Add(m, dir * 0.5f + Vector3{0, -0.5f, 0}, n);
    Add(m, dir * topRadius + Vector3{0, 0.5f, 0}, n);
  }
  for (int s = 0; s < seg; ++s) {
    uint32_t b0 = first + 2 * static_cast<uint32_t>(s), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    m.indices.insert(m.indices.end(), {b0, b1, t1, b0, t1, t0});
  }
}

// Flat, facing up: an opaque middle, then a ring fading to nothing at the rim, so that a shadow
// or a glow has no hard edge.
void Disc(ShapeMesh& m, int seg) {
  const Vector3 up{0, 1, 0};
  uint32_t centre = Add(m, {0, 0, 0}, up);
  const float inner = 0.22f, outer = 0.5f;
  for (int s = 0; s < seg; ++s) {
    float theta = static_cast<float>(s) / static_cast<float>(seg) * kTau;
    Vector3 dir{std::cos(theta), 0, -std::sin(theta)};
    Add(m, dir * inner, up, 0.85f);
    Add(m, dir * outer, up, 0);
  }
  for (int s = 0; s < seg; ++s) {
    uint32_t i0 = centre + 1 + 2 * static_cast<uint32_t>(s);
    uint32_t i1 = centre + 1 + 2 * static_cast<uint32_t>((s + 1) % seg);
    // Counter-clockwise seen from above (+y), as the cap of a cylinder.
    m.indices.insert(m.indices.end(), {centre, i0, i1, i0, i0 + 1, i1 + 1, i0, i1 + 1, i1});
  }
}

// A triangular prism: its triangle in the x-z plane, 1 thick along y.
void Wedge(ShapeMesh& m) {
  const Vector3 a{-0.5f, 0, -0.5f}, b{0.5f, 0, -0.5f}, c{0, 0, 0.5f};
  const Vector3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
  // Top and bottom faces.
  uint32_t t = Add(m, a + top, {0, 1, 0});
  Add(m, c + top, {0, 1, 0});
  Add(m, b + top, {0, 1, 0});
  m.indices.insert(m.indices.end(), {t, t + 1, t + 2});
  uint32_t u = Add(m, a + bottom, {0, -1, 0});
  Add(m, b + bottom, {0, -1, 0});
  Add(m, c + bottom, {0, -1, 0});
  m.indices.insert(m.indices.end(), {u, u + 1, u + 2});
  // The three sides, each a quad facing out of the triangle.
  const Vector3 corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    Vector3 p = corners[i], q = corners[(i + 1) % 3];
    Vector3 edge = q - p;
    Vector3 n = Vector3{edge.z, 0, -edge.x}.normalized();
    if (Vector3::Dot(n, (p + q) * 0.5f) < 0) n = n * -1.0f;  // away from the middle
    // Quad wants its first edge crossed with its second (up) to point out.
    if (Vector3::Dot(Vector3{-edge.z, 0, edge.x}, n) < 0) std::swap(p, q);
    Quad(m, p + bottom, q + bottom, q + top, p + top, n);
  }
}

}  // namespace

ShapeMesh BuildPlane(int cells) {
  ShapeMesh m;
  Plane(m, std::max(1, cells));
  return m;
}

ShapeMesh BuildShape(Shape shape, int segments) {
  int seg = std::max(3, segments);
  ShapeMesh m;
  switch (shape) {
    case Shape::Box: Box(m); break;
    case Shape::Plane: Plane(m); break;
    case Shape::Disc: Disc(m, seg); break;
    case Shape::Wedge: Wedge(m); break;
    case Shape::Sphere: Sphere(m, seg); break;
    case Shape::Cylinder:
      Side(m, seg, 0.5f);
      Cap(m, seg, 0.5f, 1);
      Cap(m, seg, -0.5f, -1);
      break;
    case Shape::Cone:
      Side(m, seg, 0.0f);
      Cap(m, seg, -0.5f, -1);
      break;
  }
  return m;
}

}  // namespace Pelmora::Render
