#pragma once
// The camera the window looks through: its object's transform gives the eye and the view
// direction (+z of the transform), these fields the projection.

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

class Camera : public Component {
 public:
  float fieldOfView = 60;      // vertical, degrees; 60
  float nearClipPlane = 0.3f;  // world units; 0.3
  float farClipPlane = 1000;   // world units; 1000
  // The narrowest width/height aspect whose view width the camera keeps: on a narrower screen
  // the vertical field widens so that what this aspect shows across still fits; 0 keeps the
  // vertical field on every screen. 0.
  float fitWidthAspect = 0;

  // The vertical field of view, degrees, on a screen of this width/height aspect.
  float VerticalFieldOfView(float aspect) const;

  // The transform's forward (+z rotated).
  Vector3 forward() const;
  // The transform's up (+y rotated).
  Vector3 up() const;
  // The first enabled Camera on an active object, in scene order (the active scene, then the
  // objects that survive scene loads); null when none.
  static Camera* main();
  // World position to viewport: x, y in 0..1 from the bottom-left, z = depth along forward
  // (world units); uses the vertical field of view for the given width/height aspect.
  Vector3 WorldToViewportPoint(Vector3 world, float aspect) const;

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
