#pragma once
// Colliders and trigger volumes (the shapes: collider.cpp; the pass: trigger_pass.cpp). A collider with isTrigger set
// is a trigger volume; the others are bodies. Each frame the trigger pass tests every enabled body against every
// enabled volume on their current world positions and raises OnTriggerEnter / OnTriggerExit on the components of the
// volume's object for overlaps that began / ended since the last frame. Disabling, deactivating or destroying either
// side ends its overlaps without an exit; enabling it again inside a volume is a new enter.

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

// An axis-aligned box in world space.
struct Bounds {
  Vector3 min, max;
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
};

namespace Detail {
// Tells the trigger pass that a collider's field was written (trigger_pass.cpp).
void ColliderFieldWritten();
}  // namespace Detail

// A collider field that reads and writes like a plain T. The trigger pass keeps a copy of the
// fields of every collider (so that a frame reads no collider it need not), and every write here
// tells it to look at them all again before its next test. A write through the declared fields
// (the content loader, Instantiate) is told by Collider::DeclareFields.
template <class T>
class ColliderField {
 public:
  ColliderField(T value = T()) : _value(value) {}
  ColliderField(const ColliderField&) = default;
  operator T() const { return _value; }
  ColliderField& operator=(T value) {
    _value = value;
    Detail::ColliderFieldWritten();
    return *this;
  }
  ColliderField& operator=(const ColliderField& other) { return *this = other._value; }

 private:
  friend struct FieldTraits<ColliderField<T>>;
  T _value;
};

// Declared like the plain T it holds.
template <class T>
struct FieldTraits<ColliderField<T>> {
  static FieldRef Make(ColliderField<T>& v) { return FieldTraits<T>::Make(v._value); }
};

class Collider : public Component {
 public:
  // A trigger volume when true; a body that enters volumes when false. false.
  ColliderField<bool> isTrigger = false;
  // Offset of the shape from the object, in its local space; (0, 0, 0).
  ColliderField<Vector3> center;

  // The shape's world bounds now.
  virtual Bounds worldBounds() const = 0;
  // The shape's own size: (radius, radius, radius) for a sphere, the size of a box.
  virtual Vector3 shapeSize() const = 0;
  // Whether the two shapes overlap now.
  bool Overlaps(const Collider& other) const;
  // Whether this shape overlaps a sphere of world radius `radius` at `sphereCenter`, as Overlaps finds
  // it for a sphere collider standing so.
  bool OverlapsSphere(Vector3 sphereCenter, float radius) const;

  void DeclareFields(FieldVisitor& fields) override;

  enum class Shape { Sphere, Box };
  Shape shape() const { return _shape; }

 protected:
  explicit Collider(Shape shape) : _shape(shape) {}
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  friend class PhysicsInternal;
  Shape _shape;
  uint64_t _registrationId = 0;
  bool _registered = false;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  ColliderField<float> radius = 0.5f;  // local units, scaled by the largest axis of the object's scale; 0.5

  Vector3 worldCenter() const;
  float worldRadius() const;
  // `radius` scaled by the largest axis of `scale`.
  float ScaledRadius(Vector3 scale) const;
  Bounds worldBounds() const override;
  Vector3 shapeSize() const override { return {radius, radius, radius}; }
  void DeclareFields(FieldVisitor& fields) override;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  ColliderField<Vector3> size = Vector3::one();  // local units; (1, 1, 1)

  Vector3 worldCenter() const;
  Vector3 worldHalfExtents() const;
  Quaternion worldRotation() const;
  Bounds worldBounds() const override;
  Vector3 shapeSize() const override { return size; }
  void DeclareFields(FieldVisitor& fields) override;
};

// The colliders the trigger pass tests (the pass itself is run by the frame loop, before Update).
class Physics {
 public:
  // Registered volumes and bodies; for inspection.
  static size_t volumeCount();
  static size_t bodyCount();
  // Overlaps held since the last pass.
  static size_t overlapCount();

  // For a simulation that moves bodies past the frames and tells their volumes itself: whether
  // the last pass left `body` overlapping `volume`; that record set as a pass that saw it so
  // would leave it, with no event; and the enter or exit event of the two sent as the pass
  // sends it (to every component of the volume's object).
  static bool Overlapping(const Collider& volume, const Collider& body);
  // The registrations of every body the last pass left overlapping `volume`, in order.
  static void BodiesOverlapping(const Collider& volume, std::vector<uint64_t>& bodies);
  static void SetOverlapping(Collider& volume, Collider& body, bool overlapping);
  static void SendTrigger(Collider& volume, Collider& body, bool enter);
  // For a simulation that moves a body past the frames along a straight line: the registered
  // volumes, in the pass's order, that come within `reach` of the segment from `a` to `b` (their
  // world bounds widened by `reach` on every axis), the only ones a sphere of that radius moving
  // along it may meet.
  static void VolumesNear(Vector3 a, Vector3 b, float reach, std::vector<Collider*>& out);
  // And whether the pass would find each of `volumes` (64 at most) overlapping a sphere body on
  // its object's origin with world radius `radius` standing at each of `centers`: bit i of
  // `overlaps[j]` for volume i at centre j. False, nothing known, when the pass would first
  // measure the volumes again (or for more volumes).
  static bool WouldOverlap(const std::vector<Collider*>& volumes, const std::vector<Vector3>& centers, float radius,
                           std::vector<uint64_t>& overlaps);
  // The order in which the pass sends the events of one frame: by volume, then by body, of
  // these numbers (exits before enters).
  static uint64_t RegistrationOf(const Collider& c) { return c._registrationId; }

 private:
  friend class Collider;
  static void Register(Collider& c);
  static void Unregister(Collider& c);
};

}  // namespace Pelmora::Platform
