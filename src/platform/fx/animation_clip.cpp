/*
 * Samples keyframed curves at a given time and decides by name which properties a curve may drive.
 * The two Evaluate overloads clamp to the end keys and follow the same interpolation; the second
 * also keeps the segment it found in a cursor owned by the caller, so each playback needs its own.
 * Both expect the keys sorted by time.
 */
#include "platform/fx/animation_clip.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Pelmora::Platform {

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The last key at or before `time`; keys.back() is after it, so `next` exists.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  // The test against the first key has already returned for earlier times, so next is past begin()
  // and next - 1 exists.
  const Keyframe& a = *(next - 1);
  if (interpolation == CurveInterpolation::Step || b.time <= a.time) return a.value;
  float t = (time - a.time) / (b.time - a.time);
  // From 0 at 0 s to 10 at 2 s, a time of 0.5 s gives t = 0.25: 2.5 when linear, 1.5625 when
  // smooth.
  if (interpolation == CurveInterpolation::Smooth) t = t * t * (3 - 2 * t);
  return a.value + (b.value - a.value) * t;
}

float AnimationCurve::Evaluate(float time, size_t& cursor) const {
  const size_t n = keys.size();
  // Times outside the keys leave the cursor as it was. Past this test the last key lies after
  // time, which is what stops the search loop below before it runs off the end.
  if (n < 2 || time <= keys.front().time || time >= keys.back().time) return Evaluate(time);
  // keys[cursor].time <= time < keys[cursor + 1].time, found from the last segment.
  if (cursor + 1 >= n || keys[cursor].time > time) cursor = 0;
  while (keys[cursor + 1].time <= time) ++cursor;
  const Keyframe& a = keys[cursor];
  const Keyframe& b = keys[cursor + 1];
  if (interpolation == CurveInterpolation::Step) return a.value;
  float t = (time - a.time) / (b.time - a.time);
  if (interpolation == CurveInterpolation::Smooth) t = t * t * (3 - 2 * t);
  return a.value + (b.value - a.value) * t;
}

// Compares exactly, and is true for an empty curve or a single key. The Animator writes constant
// curves only when a state starts.
bool AnimationCurve::IsConstant() const {
  for (const Keyframe& k : keys) {
    if (k.value != keys.front().value) return false;
  }
  return true;
}

namespace {
// ParseProperty in animator.cpp recognises these names with code of its own, so a new property
// must be added in both places.
constexpr std::array<std::string_view, 17> kProperties = {"active",
                                                          "localPosition.x",
                                                          "localPosition.y",
                                                          "localPosition.z",
                                                          "localScale",
                                                          "localScale.x",
                                                          "localScale.y",
                                                          "localScale.z",
                                                          "localRotation.x",
                                                          "localRotation.y",
                                                          "localRotation.z",
                                                          "color.r",
                                                          "color.g",
                                                          "color.b",
                                                          "color.a",
                                                          "alpha",
                                                          "shown"};
}  // namespace

bool IsAnimatableProperty(const std::string& property) {
  return std::find(kProperties.begin(), kProperties.end(), property) != kProperties.end();
}

bool IsStepProperty(const std::string& property) { return property == "active" || property == "shown"; }

}  // namespace Pelmora::Platform
