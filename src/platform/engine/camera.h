#pragma once
// A camera: the view the window draws the scene from. Its pose is its object's transform.

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

class Camera : public Component {
 public:
  float fieldOfView = 60;      // vertical, degrees; 60
  float nearClipPlane = 0.3f;  // world units; 0.3
  float farClipPlane = 1000;   // world units; 1000

  // The transform's forward (+z rotated).
  Vector3 forward() const;
  // The transform's up (+y rotated).
  Vector3 up() const;
  // The first enabled Camera on an active object, in scene order (the active scene, then the
  // objects that survive scene loads); null when there is none.
  static Camera* main();
  // World position to viewport: x, y in 0..1 from the bottom-left, z = depth along forward in
  // world units; uses fieldOfView and the given width/height aspect. A point behind the camera
  // (z <= 0) maps through the same projection with a negative z.
  Vector3 WorldToViewportPoint(Vector3 world, float aspect) const;

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
