#pragma once
// A flying unit's wings beating: two wing joints swung up and down about their forward axis,
// mirrored, at a pace that follows the global speed factor (a boost beats them faster).

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace Pelmora::Animation {

class WingBeat : public Platform::Component {
 public:
  // The joints the wings hang from, on the unit's left (-x) and right (+x); designer-set, may be
  // absent.
  Platform::Ref<Platform::Transform> leftWing;
  Platform::Ref<Platform::Transform> rightWing;
  // Full beats per second of speed-modified time; 1.6.
  float beatsPerSecond = 1.6f;
  // Degrees the wings swing to either side of their rest angle; 28.
  float amplitude = 28;
  // Degrees below level the wings rest at (negative: raised); -8.
  float restAngle = -8;

  // Where in its beat the unit is, in turns; for inspection.
  float phase() const { return _phase; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Pose();

  float _phase = 0;
};

}  // namespace Pelmora::Animation
