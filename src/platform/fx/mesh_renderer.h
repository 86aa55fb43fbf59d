#pragma once
// A shape drawn at its object's transform in one colour: villages, houses, trees, dragons and
// farmers are composed of these. The shapes are unit-sized and centred on the object: the box
// and the plane span -0.5..0.5, the sphere has diameter 1, the cylinder and the cone have
// diameter 1 and height 1 along y (the cone's tip up). The plane faces +y. The disc lies flat
// (diameter 1, facing +y) and fades from opaque at its centre to clear at its rim: shadows and
// glows on the ground. The wedge is a triangle in the x-z plane, its corners at (-0.5, -0.5),
// (0.5, -0.5) and (0, 0.5) (x, z), 1 thick along y: wings, fins and spikes.

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace Pelmora::Platform {

class MeshRenderer : public Component {
 public:
  enum class Shape : int32_t { Box, Sphere, Cylinder, Cone, Plane, Disc, Wedge };

  Shape shape = Shape::Box;      // Box
  Color color = Color::white();  // (1, 1, 1, 1); alpha below 1 draws see-through
  bool shown = true;             // whether it is drawn; true

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
