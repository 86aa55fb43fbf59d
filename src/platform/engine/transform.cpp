#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/physics/collider_internal.h"

namespace Pelmora::Platform {

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->_parent) {
    if (t == ancestor) return true;
  }
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(this)) return;
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  // What the trigger pass watches here moves with the subtree to the new ancestors.
  const uint32_t bodies = _bodiesBelow + (_bodySlot ? 1 : 0), volumes = _volumesBelow;
  const bool carried = bodies || volumes;
  for (Transform* a = _parent; carried && a; a = a->_parent) {
    a->_bodiesBelow -= bodies;
    a->_volumesBelow -= volumes;
  }
  if (_parent) {
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  _parent = parent;
  ++_poseVersion;
  if (_parent) _parent->_children.push_back(this);
  for (Transform* a = _parent; carried && a; a = a->_parent) {
    a->_bodiesBelow += bodies;
    a->_volumesBelow += volumes;
  }
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
    Vector3 ps = _parent ? _parent->lossyScale() : Vector3::one();
    _localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                   ps.z != 0 ? worldScale.z / ps.z : 0};
  }
  // Under a new parent the world pose may differ even when the local one stays.
  if (carried) PoseChanged();
  if (GameObject* go = gameObject()) go->OnParentChanged();
}

void Transform::PoseChanged() { PhysicsInternal::PoseChanged(*this); }

Vector3 Transform::WorldPositionFromParent() const { return _parent->TransformPoint(_localPosition); }

Vector3 Transform::lossyScale() const {
  return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 dir = target - position();
  if (dir.sqrMagnitude() == 0.0f) return;
  setRotation(Quaternion::LookRotation(dir, worldUp));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  // Most objects are unrotated and unscaled: skip the rotation.
  Vector3 p = _localRotation == Quaternion::identity() && _localScale == Vector3::one()
                  ? local + _localPosition
                  : _localRotation * Vector3::Scale(_localScale, local) + _localPosition;
  return _parent ? _parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = _parent ? _parent->InverseTransformPoint(world) : world;
  // The unrotated, unscaled case of TransformPoint, undone the same short way.
  if (_localRotation == Quaternion::identity() && _localScale == Vector3::one()) return p - _localPosition;
  Vector3 r = Quaternion::Inverse(_localRotation) * (p - _localPosition);
  return {_localScale.x != 0 ? r.x / _localScale.x : 0, _localScale.y != 0 ? r.y / _localScale.y : 0,
          _localScale.z != 0 ? r.z / _localScale.z : 0};
}

void Transform::DeclareFields(FieldVisitor& fields) {
  // The visitor may write the pose through the references it gets, past the setters.
  if (_bodySlot | _bodiesBelow | _volumesBelow) PhysicsInternal::PoseFieldsDeclared();
  ++s_fieldsDeclared;
  fields("localPosition", _localPosition);
  fields("localRotation", _localRotation);
  fields("localScale", _localScale);
}

}  // namespace Pelmora::Platform
