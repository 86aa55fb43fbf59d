#include "platform/math/quaternion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Pelmora::Platform {

namespace {
// The turn by `angle` degrees about an axis of length one; AngleAxis normalises its axis first,
// which Euler's axes (up, right, forward) need not: they normalise to themselves bit for bit.
Quaternion TurnAbout(float angle, Vector3 unitAxis) {
  float half = angle * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(half)};
}
}  // namespace

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) { return TurnAbout(angle, axis.normalized()); }

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // A turn about z alone (a wing's beat, every frame of every unit) takes the yaw and the pitch of
  // +0 as one constant product; -0 is another angle in its signs of zero, and takes the long way.
  static const Quaternion kUnturnedYawPitch = TurnAbout(0, Vector3::up()) * TurnAbout(0, Vector3::right());
  if (std::bit_cast<uint32_t>(ex) == 0 && std::bit_cast<uint32_t>(ey) == 0) {
    return kUnturnedYawPitch * TurnAbout(ez, Vector3::forward());
  }
  return TurnAbout(ey, Vector3::up()) * TurnAbout(ex, Vector3::right()) * TurnAbout(ez, Vector3::forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // Forward parallel to up: any right vector perpendicular to forward will do.
    r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
  }
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f converted to a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::normalized() const {
  float m2 = x * x + y * y + z * z + w * w;
  if (m2 < 1e-24f) return identity();
  float inv = 1.0f / std::sqrt(m2);
  return {x * inv, y * inv, z * inv, w * inv};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) return Lerp(a, b, t);
  float theta = std::acos(std::min(d, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): y (yaw), x (pitch), z (roll).
  Quaternion q = normalized();
  float sinx = 2 * (q.w * q.x - q.y * q.z);
  float ex = std::fabs(sinx) >= 1 ? std::copysign(Mathf::PI / 2, sinx) : std::asin(sinx);
  float ey = std::atan2(2 * (q.w * q.y + q.x * q.z), 1 - 2 * (q.x * q.x + q.y * q.y));
  float ez = std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.x * q.x + q.z * q.z));
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
  return {wrap(ex * Mathf::Rad2Deg), wrap(ey * Mathf::Rad2Deg), wrap(ez * Mathf::Rad2Deg)};
}

}  // namespace Pelmora::Platform
