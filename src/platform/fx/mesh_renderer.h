#pragma once
// A shape drawn at its object's transform in one colour: villages, houses, trees, dragons and
// farmers are composed of these. The shapes are unit-sized and centred on the object: the box
// and the plane span -0.5..0.5, the sphere has diameter 1, the cylinder and the cone have
// diameter 1 and height 1 along y (the cone's tip up). The plane faces +y.

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace Pelmora::Platform {

class MeshRenderer : public Component {
 public:
  enum class Shape : int32_t { Box, Sphere, Cylinder, Cone, Plane };

  Shape shape = Shape::Box;       // Box
  Color color = Color::white();   // (1, 1, 1, 1); alpha below 1 draws see-through
  bool shown = true;              // whether it is drawn; true

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
