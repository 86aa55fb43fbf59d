#pragma once
// The camera the scene is seen through: a perspective projection along its transform's forward.

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

class Camera : public Component {
 public:
  float fieldOfView = 60;      // vertical, degrees; 60
  float nearClipPlane = 0.3f;  // world units; 0.3
  float farClipPlane = 1000;   // world units; 1000

  Vector3 forward() const;  // the transform's forward (+z rotated)
  Vector3 up() const;       // the transform's up (+y rotated)
  // The first enabled Camera on an active object, scene order; null when none.
  static Camera* main();
  // World position to viewport: x, y in 0..1 from the bottom-left, z = depth along forward
  // (world units); uses fieldOfView and the given width/height aspect.
  Vector3 WorldToViewportPoint(Vector3 world, float aspect) const;

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
