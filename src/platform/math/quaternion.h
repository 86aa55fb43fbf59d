#pragma once
// Rotations as unit quaternions, with the look rotation and interpolations that units and the
// camera use.

#include "platform/math/vector.h"

namespace Pelmora::Platform {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // Rotation of `angle` degrees about `axis` (any length but zero).
  static Quaternion AngleAxis(float angle, Vector3 axis);
  // Rotation by Euler angles in degrees, applied z, then x, then y.
  static Quaternion Euler(float x, float y, float z);
  // Rotation whose forward (+Z) is `forward` and whose up is as near `up` as possible;
  // identity for a zero forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  // Spherical interpolation by t clamped to 0..1, along the shorter arc.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // Normalised linear interpolation by t clamped to 0..1, along the shorter arc.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  // Rotates from toward to by at most maxDegreesDelta degrees, never past it.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  // Angle in degrees between two rotations, 0..180.
  static float Angle(Quaternion a, Quaternion b);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

  Quaternion normalized() const;
  // Euler angles in degrees, each in 0..360.
  Vector3 eulerAngles() const;

  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace Pelmora::Platform
