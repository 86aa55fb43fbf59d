/*
 * Takes a snapshot of a transform and its ancestors and later compares the live chain with it.
 * Record fills the poses; Matches and Holds trust them only while _first is set. Recorded pointers
 * are compared but never followed, whereas the transform given to Matches is read and must be
 * alive.
 */
#include "core/pose_chain.h"

#include <cstring>

namespace Pelmora::HCPelmoraCore {

using Platform::Quaternion;
using Platform::Transform;
using Platform::Vector3;

PoseChain::Pose PoseChain::PoseOf(const Transform& t) {
  const Vector3 p = t.localPosition();
  const Quaternion r = t.localRotation();
  const Vector3 s = t.localScale();
  const float values[10] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z};
  const Transform* parent = t.parent();
  Pose pose;
  std::memcpy(pose.words, values, sizeof values);
  // The ten floats fill words 0 to 4, so the parent's address starts at word 5.
  std::memcpy(&pose.words[5], &parent, sizeof parent);
  return pose;
}

bool PoseChain::Same(const Pose& a, const Pose& b) {
  // Without a branch per word: the chains compared are nearly always equal.
  uint64_t differ = 0;
  for (int i = 0; i < 6; ++i) differ |= a.words[i] ^ b.words[i];
  return differ == 0;
}

void PoseChain::Record(const Transform* t) {
  _first = nullptr;
  _length = 0;
  for (const Transform* at = t; at; at = at->parent()) {
    if (_length == kMaxLength) return;
    _poses[_length++] = PoseOf(*at);
  }
  // Set last, so that a chain of five or more, which returns inside the loop, leaves nothing
  // recorded.
  _first = t;
}

bool PoseChain::Matches(const Transform* t) const {
  if (!_first || t != _first) return false;
  // Each pose names the next transform as its parent, so equal poses walk the recorded chain.
  for (int i = 0; i < _length; ++i, t = t->parent()) {
    // A mismatch returns before the step to the parent, so t is never null here: only the last
    // recorded pose has a null parent.
    if (!Same(PoseOf(*t), _poses[i])) return false;
  }
  return true;
}

bool PoseChain::Holds(const Transform* t) const {
  if (!_first || !t) return false;
  if (t == _first) return true;
  for (int i = 0; i < _length; ++i) {
    const Transform* parent = nullptr;
    std::memcpy(&parent, &_poses[i].words[5], sizeof parent);
    if (parent == t) return true;
  }
  return false;
}

}  // namespace Pelmora::HCPelmoraCore
