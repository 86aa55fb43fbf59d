#pragma once
// Position, rotation and scale of a GameObject, relative to its parent.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/prefetch.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

class Transform : public Component {
 public:
  // The parent, or null for a root object.
  Transform* parent() const { return _parent; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  // A null parent makes this a root. Making an object its own ancestor is refused.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return _children; }
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const { return _children.at(static_cast<size_t>(index)); }
  // Whether `ancestor` is this transform or one of its parents.
  bool IsChildOf(const Transform* ancestor) const;

  // Relative to the parent.
  Vector3 localPosition() const { return _localPosition; }
  void setLocalPosition(Vector3 p) {
    _localPosition = p;
    ++_poseVersion;
    if (_mirror) *_mirror = _parent ? WorldPositionFromParent() : p;
    if (_bodiesBelow | _volumesBelow) PoseChanged();
  }
  Quaternion localRotation() const { return _localRotation; }
  void setLocalRotation(Quaternion q) {
    _localRotation = q;
    ++_poseVersion;
    if (_bodiesBelow | _volumesBelow) PoseChanged();
  }
  Vector3 localScale() const { return _localScale; }
  void setLocalScale(Vector3 s) {
    _localScale = s;
    ++_poseVersion;
    if (_bodySlot | _bodiesBelow | _volumesBelow) PoseChanged();
  }

  // In world space.
  Vector3 position() const { return _parent ? WorldPositionFromParent() : _localPosition; }
  void setPosition(Vector3 p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    ++_poseVersion;
    if (_mirror) *_mirror = _parent ? WorldPositionFromParent() : p;
    if (_bodiesBelow | _volumesBelow) PoseChanged();
  }
  // A parent of no rotation (the usual container of units) costs no quaternion product.
  Quaternion rotation() const {
    if (!_parent) return _localRotation;
    Quaternion p = _parent->rotation();
    return p == Quaternion::identity() ? _localRotation : p * _localRotation;
  }
  void setRotation(Quaternion q) {
    if (!_parent) {
      _localRotation = q;
    } else {
      Quaternion p = _parent->rotation();
      _localRotation = p == Quaternion::identity() ? q : Quaternion::Inverse(p) * q;
    }
    ++_poseVersion;
    // A sphere's centre does not turn with its own object: only what hangs below (or a volume
    // here) is told.
    if (_bodiesBelow | _volumesBelow) PoseChanged();
  }
  // Product of the scales up the hierarchy (exact without rotated non-uniform parents).
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
  }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  // Turns so that forward points at the world point `target`, with up near `worldUp`.
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
  // World point of a local point, and back.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  // Asks the memory for what placing this transform reads (its pose, scale and parent), for a
  // loop that moves many units and calls it a few units ahead. Reads nothing.
  [[gnu::always_inline]] void PrefetchPose() const {
    // The first byte of the position and the last of the parent cover the four fields while
    // they stay together in this order.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Transform, _localRotation) == offsetof(Transform, _localPosition) + sizeof(Vector3) &&
                      offsetof(Transform, _localScale) == offsetof(Transform, _localRotation) + sizeof(Quaternion) &&
                      offsetof(Transform, _parent) == offsetof(Transform, _localScale) + sizeof(Vector3),
                  "PrefetchPose covers the pose, the scale and the parent only while they are adjacent, in this order");
#pragma GCC diagnostic pop
    static_assert(2 * sizeof(Vector3) + sizeof(Quaternion) + sizeof(Transform*) <= 64, "they span two lines at most");
    Prefetch(&_localPosition);
    Prefetch(reinterpret_cast<const char*>(&_parent) + sizeof(_parent) - 1);
  }

  // Counts the changes of this transform's local pose and of its parent: whoever keeps what it
  // read of them (a path's world pose) tells by it whether that is still current.
  uint32_t poseVersion() const { return _poseVersion; }
  // Counts the times any transform handed its fields to a visitor, which may write them past the
  // setters (a copy, a loaded file): what was kept from before is not to be trusted.
  static uint64_t fieldsDeclared() { return s_fieldsDeclared; }

  void DeclareFields(FieldVisitor& fields) override;

 private:
  friend class EngineCore;
  friend class PhysicsInternal;
  Vector3 WorldPositionFromParent() const;
  // Tells the trigger pass that this pose changed (it keeps a copy of what it reads; see below).
  void PoseChanged();
  // The pose first: what every frame reads of a unit fits one cache line with the parent.
  Vector3 _localPosition;
  Quaternion _localRotation;
  Vector3 _localScale = Vector3::one();
  Transform* _parent = nullptr;
  // The trigger pass's watch on this pose, so that it reads a unit's place from one compact array
  // of its own instead of from every unit's transform, and measures volumes only after a move.
  // Kept by the pass (trigger_pass.cpp); every pose setter and SetParent tell it of a change.
  // Where the body slot that mirrors this object's world position keeps it (the position
  // setters write it there at once), and 1 + the slot's index; null and 0 when none.
  Vector3* _mirror = nullptr;
  uint32_t _bodySlot = 0;
  // Mirrored bodies strictly below this object, and registered volumes on it or below it; 0.
  uint32_t _bodiesBelow = 0, _volumesBelow = 0;
  uint32_t _poseVersion = 0;  // see poseVersion()
  std::vector<Transform*> _children;
  static inline uint64_t s_fieldsDeclared = 0;  // see fieldsDeclared(); shared by every engine
};

}  // namespace Pelmora::Platform
