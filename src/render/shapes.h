#pragma once
// The MeshRenderer shapes as triangle lists, generated in code (sizes in mesh_renderer.h).

#include <cstdint>
#include <vector>

#include "platform/fx/mesh_renderer.h"
#include "platform/math/vector.h"

namespace Pelmora::Render {

struct ShapeVertex {
  Platform::Vector3 position;
  Platform::Vector3 normal;  // unit length, pointing out
  float alpha = 1;           // times the shape's alpha: the disc fades out to its rim
};

struct ShapeMesh {
  std::vector<ShapeVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
};

// `segments` is the number of steps around the round shapes (at least 3); 12. The plane is a
// grid of 32x32 cells; the disc has `segments` steps around and a soft rim.
ShapeMesh BuildShape(Platform::MeshRenderer::Shape shape, int segments = 12);
// The plane as a grid of `cells` x `cells` (at least 1), facing +y.
ShapeMesh BuildPlane(int cells);

}  // namespace Pelmora::Render
