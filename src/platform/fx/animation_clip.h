#pragma once
// An animation clip: keyframed curves over fields of an object and of the objects below it,
// with a length and whether it loops. Clips are data assets, authored one per file; an Animator
// plays them by state name (see animator.h).
//
// A curve names its target by a path of object names below the animator's object ("" for that
// object itself, "Banner/Title" for a grandchild) and one property of it:
//
//   "active"                         the object switched on (value >= 0.5) or off; step keys
//   "localPosition.x" .y .z          local position, world (or UI) units
//   "localScale"                     all three axes of the local scale at once
//   "localScale.x" .y .z             one axis of the local scale
//   "localRotation.x" .y .z          degrees about that local axis, on top of the rotation the
//                                    object had when the animator first played
//   "color.r" .g .b .a               a channel of the first of Text, Image, WorldText,
//                                    SpriteRenderer, MeshRenderer on the object; the other
//                                    channels stay as the game set them
//   "alpha"                          the object's CanvasGroup alpha
//   "shown"                          the SpriteRenderer or MeshRenderer drawn (>= 0.5); step keys

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/asset.h"

namespace Pelmora::Platform {

enum class CurveInterpolation {
  Linear,  // straight lines between keys
  Smooth,  // ease in and out between keys (3t^2 - 2t^3)
  Step,    // each key holds until the next one
};

struct Keyframe {
  float time = 0;   // seconds from the clip's start
  float value = 0;  // the property's value at that time
};

struct AnimationCurve {
  std::string path;      // object below the animator's, by names joined with '/'; "" for its own
  std::string property;  // one of the properties above
  CurveInterpolation interpolation = CurveInterpolation::Linear;  // Step for "active" and "shown"
  std::vector<Keyframe> keys;                                     // by time, at least one

  // The value at `time` seconds: the first key's before it, the last key's after it.
  float Evaluate(float time) const;
  // The same, starting the search of the keys at `cursor` (the segment of the last call, which
  // it updates): a clip played forward finds its segment at once.
  float Evaluate(float time, size_t& cursor) const;
  // Whether every key has the same value: the curve poses once and never changes.
  bool IsConstant() const;
};

class AnimationClip : public DataAsset {
 public:
  float length = 0;   // seconds; a clip of length 0 poses its first keys and ends
  bool loop = false;  // whether it starts again at its end; false
  std::vector<AnimationCurve> curves;
};

// Whether `property` is one a curve can animate (the list above).
bool IsAnimatableProperty(const std::string& property);
// Whether the property is switched rather than blended ("active", "shown").
bool IsStepProperty(const std::string& property);

}  // namespace Pelmora::Platform
