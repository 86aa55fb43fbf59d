#include "effects/wing_beat.h"

#include <cmath>

#include "effects/global_speed_controller.h"
#include "platform/math/quaternion.h"

namespace Pelmora::Animation {

using Platform::Quaternion;
using Platform::Transform;

void WingBeat::Start() {
  // Units side by side on a path start at different points of their beat, without a random
  // draw: the game's draws stay as they were.
  Platform::Vector3 p = transform()->position();
  _phase = std::fmod(std::fabs(p.x * 0.37f + p.z * 0.23f), 1.0f);
  Pose();
}

void WingBeat::Update() {
  _phase += beatsPerSecond * GlobalSpeedController::ModifiedDeltaTime();
  _phase -= std::floor(_phase);
  Pose();
}

void WingBeat::Pose() {
  float angle = restAngle + amplitude * std::sin(_phase * 6.2831853f);
  // Turning about +z lifts +x: the right wing (+x) takes the angle negated, so that a positive
  // angle lowers both.
  if (Transform* left = leftWing.Get()) left->setLocalRotation(Quaternion::Euler(0, 0, angle));
  if (Transform* right = rightWing.Get()) right->setLocalRotation(Quaternion::Euler(0, 0, -angle));
}

void WingBeat::DeclareFields(Platform::FieldVisitor& fields) {
  fields("leftWing", leftWing);
  fields("rightWing", rightWing);
  fields("beatsPerSecond", beatsPerSecond);
  fields("amplitude", amplitude);
  fields("restAngle", restAngle);
}

}  // namespace Pelmora::Animation
