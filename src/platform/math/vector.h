#pragma once
// 2- and 3-component float vectors and the scalar helpers the game's movement uses.

#include <cmath>

namespace Pelmora::Platform {

// Scalar helpers on 32-bit floats.
namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Linear blend from a to b by t clamped to 0..1.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Moves current toward target by at most maxDelta, never past it.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector3&) const = default;

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector of the same direction; zero for a vector too short to normalise.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // Linear blend by t clamped to 0..1.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  // Moves current toward target by at most maxDistanceDelta world units, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float dist = d.magnitude();
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d / dist * maxDistanceDelta;
  }
  // Spherical blend by t clamped to 0..1, the two taken as directions: the direction turns from
  // a's toward b's by t of the angle between them, the length goes linearly from |a| to |b|.
  // Opposite directions turn about an axis at right angles to a; a zero vector blends linearly.
  // Directions less than about 1.8 degrees apart blend linearly and are normalised: the float
  // cosine of so small an angle has lost it (every angle below 3e-4 radians has the cosine 1),
  // while the blend is exact to within 1e-6 of the angle there, and t = 1 ends on b.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    const float la = a.magnitude();
    const float lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    const Vector3 ua = a / la;
    const Vector3 ub = b / lb;
    const float cosine = Mathf::Clamp(Dot(ua, ub), -1.0f, 1.0f);
    const float length = la + (lb - la) * t;
    if (cosine > 0.9995f) return (ua + (ub - ua) * t).normalized() * length;
    Vector3 across = ub - ua * cosine;  // the part of b's direction at right angles to a's
    if (across.magnitude() < 1e-6f) across = std::fabs(ua.x) < 0.9f ? Cross(ua, right()) : Cross(ua, up());
    const float angle = std::acos(cosine) * t;
    return (ua * std::cos(angle) + across.normalized() * std::sin(angle)) * length;
  }
  // Angle between two directions in degrees, 0..180.
  static float Angle(Vector3 a, Vector3 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};

inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

}  // namespace Pelmora::Platform
