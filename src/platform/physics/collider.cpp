/*
 * Places each shape in the world from its transform and fields at the moment of the call, caching
 * nothing, and answers overlap questions from that placement. Collider::Overlaps picks a test by
 * the two shape tags. Boxes are first turned into a centre, half extents and three axes, which the
 * sphere-box test, the box-box test and the box's bounds share. Enabling and disabling a collider
 * adds it to and takes it from the trigger pass.
 */
#include "platform/physics/collider.h"

// The shapes: world placement of spheres and boxes and the exact overlap tests between them.
// The trigger pass that calls them is trigger_pass.cpp.

#include <algorithm>
#include <cmath>

#include "platform/engine/transform.h"

namespace Pelmora::Platform {

namespace {

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

struct Obb {
  Vector3 center, half;
  Vector3 axis[3];
};

Obb ToObb(const BoxCollider& b) {
  Quaternion q = b.worldRotation();
  if (q == Quaternion::identity())
    return {b.worldCenter(), b.worldHalfExtents(), {Vector3::right(), Vector3::up(), Vector3::forward()}};
  return {b.worldCenter(), b.worldHalfExtents(), {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()}};
}

// Spheres by their world centre and radius (a collider's, or one a simulation stands there).
bool SphereSphere(Vector3 ca, float ra, Vector3 cb, float rb) {
  float r = ra + rb;
  // Comparing squares avoids a root, and <= makes touching count: radii 1 and 2 with centres 3
  // apart give 9 <= 9, an overlap.
  return (ca - cb).sqrMagnitude() <= r * r;
}
bool SphereSphere(const SphereCollider& a, const SphereCollider& b) {
  return SphereSphere(a.worldCenter(), a.worldRadius(), b.worldCenter(), b.worldRadius());
}

// Finds the box point nearest the sphere's centre by clamping the offset along each box axis. With
// half extent 1 and the centre 3 out along one axis, t is 1 and the gap 2, so a radius of 2 just
// touches. A centre inside the box gives a gap of about 0.
bool SphereBox(Vector3 sphereCenter, float r, const BoxCollider& b) {
  Obb o = ToObb(b);
  Vector3 d = sphereCenter - o.center;
  Vector3 closest = o.center;
  const float half[3] = {o.half.x, o.half.y, o.half.z};
  for (int i = 0; i < 3; ++i) {
    float t = std::clamp(Vector3::Dot(d, o.axis[i]), -half[i], half[i]);
    closest += o.axis[i] * t;
  }
  return (sphereCenter - closest).sqrMagnitude() <= r * r;
}
bool SphereBox(const SphereCollider& s, const BoxCollider& b) { return SphereBox(s.worldCenter(), s.worldRadius(), b); }

// Separating-axis test of two oriented boxes.
bool BoxBox(const BoxCollider& a, const BoxCollider& b) {
  Obb A = ToObb(a), B = ToObb(b);
  const float ha[3] = {A.half.x, A.half.y, A.half.z}, hb[3] = {B.half.x, B.half.y, B.half.z};
  Vector3 d = B.center - A.center;
  // 3 face axes of A, 3 of B and 3 x 3 edge cross products make 15.
  Vector3 candidates[15];
  int n = 0;
  for (auto& ax : A.axis) candidates[n++] = ax;
  for (auto& ax : B.axis) candidates[n++] = ax;
  for (auto& x : A.axis) {
    for (auto& y : B.axis) candidates[n++] = Vector3::Cross(x, y);
  }
  for (const Vector3& axis : candidates) {
    // Parallel edges have a cross product near zero, whose direction is only rounding noise; the
    // face axes already cover that case.
    if (axis.sqrMagnitude() < 1e-10f) continue;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += ha[i] * std::fabs(Vector3::Dot(A.axis[i], axis));
      rb += hb[i] * std::fabs(Vector3::Dot(B.axis[i], axis));
    }
    // The axis need not be unit length, since its length scales both sides alike. One separating
    // axis settles it; touching is not separation.
    if (std::fabs(Vector3::Dot(d, axis)) > ra + rb) return false;
  }
  return true;
}

}  // namespace

bool Collider::Overlaps(const Collider& other) const {
  bool sphere = _shape == Shape::Sphere, otherSphere = other._shape == Shape::Sphere;
  if (sphere && otherSphere) {
    return SphereSphere(static_cast<const SphereCollider&>(*this), static_cast<const SphereCollider&>(other));
  }
  // The casts rely on the tag set by each constructor and on there being two shapes; a third would
  // need its own branches here.
  if (sphere) return SphereBox(static_cast<const SphereCollider&>(*this), static_cast<const BoxCollider&>(other));
  if (otherSphere) return SphereBox(static_cast<const SphereCollider&>(other), static_cast<const BoxCollider&>(*this));
  return BoxBox(static_cast<const BoxCollider&>(*this), static_cast<const BoxCollider&>(other));
}

bool Collider::OverlapsSphere(Vector3 sphereCenter, float radius) const {
  if (_shape == Shape::Sphere) {
    const auto& self = static_cast<const SphereCollider&>(*this);
    return SphereSphere(self.worldCenter(), self.worldRadius(), sphereCenter, radius);
  }
  return SphereBox(sphereCenter, radius, static_cast<const BoxCollider&>(*this));
}

// Each registration takes a new number, so a collider enabled again sorts after those already
// registered.
void Collider::OnEnable() { Physics::Register(*this); }
void Collider::OnDisable() { Physics::Unregister(*this); }

// The visitor gets the raw value inside ColliderField, bypassing its assignment operator, so
// overrides must call this base version to keep the pass informed.
void Collider::DeclareFields(FieldVisitor& fields) {
  // The visitor may write them through the references it gets.
  Detail::ColliderFieldWritten();
  fields("isTrigger", isTrigger);
  fields("center", center);
}

Vector3 SphereCollider::worldCenter() const {
  const Vector3 offset = center;
  return offset == Vector3::zero() ? transform()->position() : transform()->TransformPoint(offset);
}
float SphereCollider::worldRadius() const { return ScaledRadius(transform()->lossyScale()); }
// Radius 0.5 under scale (1, -3, 2) gives 1.5. The trigger pass computes the same product itself,
// so the two must change together.
float SphereCollider::ScaledRadius(Vector3 scale) const { return radius * MaxAbs(scale); }
Bounds SphereCollider::worldBounds() const {
  Vector3 c = worldCenter();
  float r = worldRadius();
  return {c - Vector3{r, r, r}, c + Vector3{r, r, r}};
}
void SphereCollider::DeclareFields(FieldVisitor& fields) {
  Collider::DeclareFields(fields);
  fields("radius", radius);
}

Vector3 BoxCollider::worldCenter() const { return transform()->TransformPoint(Vector3(center)); }
Vector3 BoxCollider::worldHalfExtents() const {
  Vector3 s = transform()->lossyScale();
  const Vector3 sz = size;
  // The absolute value keeps extents non-negative under a mirroring scale, as the clamp in
  // SphereBox requires.
  return {std::fabs(sz.x * s.x) / 2, std::fabs(sz.y * s.y) / 2, std::fabs(sz.z * s.z) / 2};
}
Quaternion BoxCollider::worldRotation() const { return transform()->rotation(); }
Bounds BoxCollider::worldBounds() const {
  Obb o = ToObb(*this);
  Vector3 e;
  const float half[3] = {o.half.x, o.half.y, o.half.z};
  for (int i = 0; i < 3; ++i) {
    // Sums each half axis's reach along world x, y and z: half extents of 1 turned 45 degrees
    // about y reach about 1.414 in x and z, and 1 in y.
    e.x += std::fabs(o.axis[i].x) * half[i];
    e.y += std::fabs(o.axis[i].y) * half[i];
    e.z += std::fabs(o.axis[i].z) * half[i];
  }
  return {o.center - e, o.center + e};
}
void BoxCollider::DeclareFields(FieldVisitor& fields) {
  Collider::DeclareFields(fields);
  fields("size", size);
}

}  // namespace Pelmora::Platform
