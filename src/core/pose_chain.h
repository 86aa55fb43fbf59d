#pragma once
// A record of everything a transform's world pose is computed from: the local position, rotation,
// scale and parent of the transform and of each of its ancestors, as stored bits. Work that reads
// world poses can compare the chains it read against their records and skip itself when none has
// changed, with a result bit for bit what it would compute again (unlike ==, bits tell -0 from 0
// and match a NaN).

#include <cstdint>

#include "platform/engine/transform.h"

namespace Pelmora::HCPelmoraCore {

class PoseChain {
 public:
  // Transforms a record holds at most (the transform and its ancestors); 4.
  static constexpr int kMaxLength = 4;

  // Records `t` and its ancestors. A null `t` or a longer chain records nothing.
  void Record(const Platform::Transform* t);
  // Whether `t` and its ancestors are, bit for bit, the recorded ones; false when nothing is
  // recorded.
  bool Matches(const Platform::Transform* t) const;
  // Whether `t` is one of the recorded transforms.
  bool Holds(const Platform::Transform* t) const;
  // Forgets the record.
  void Clear() { _first = nullptr; }

 private:
  // Local position, rotation, scale (10 floats) and the parent (the next transform of the
  // chain), as 6 words.
  struct Pose {
    uint64_t words[6] = {};
  };
  static Pose PoseOf(const Platform::Transform& t);
  static bool Same(const Pose& a, const Pose& b);

  const Platform::Transform* _first = nullptr;  // null: nothing recorded
  int _length = 0;
  Pose _poses[kMaxLength];
};

}  // namespace Pelmora::HCPelmoraCore
