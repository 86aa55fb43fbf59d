#pragma once
// PathSpline: a cubic bezier path through anchor points, each with an incoming and an outgoing
// handle, closed or open, sampled into an evenly spaced vertex path.
//
// Accuracy: each bezier segment is first cut into chords no longer than a tenth of the vertex
// spacing (at least 16 per segment), and the path length is the sum of those chords. A chord of
// length c on a curve of curvature k under-measures its arc by the fraction (c*k)^2/24, so at the
// default spacing of 0.1 the sampled length is short of the true arc length by about 4e-6 of it
// on a radius of one world unit and 4e-8 on a radius of ten (the tests hold a radius-10 circle of
// four bezier segments to 1e-6). Vertices then stand at exactly equal distances along that
// length, so the point at a distance is one index and one blend, whatever the path's size.
//
// Anchor positions and handles are in the path object's local space; every query answers in
// world space, with rotations facing along the path under the world up.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/prefetch.h"
#include "platform/engine/transform.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

// How a distance past the end of the path is mapped onto it.
enum class EndOfPathInstruction { Loop, Reverse, Stop };

// What a unit following a path keeps of its last look-up, so that the next one, close by, is
// cheaper. Any value is safe: a stale or foreign one only costs the full look-up.
struct PathCursor {
  float turns = 0;      // whole periods of the path in the distance of the last look-up; 0
  uint32_t vertex = 0;  // the vertex before the place of the last look-up; 0
};

class PathSpline;
class Transform;

class PathSpline : public Component {
 public:
  struct Anchor {
    Vector3 position;
    Vector3 handleIn;   // offset from position toward the previous anchor
    Vector3 handleOut;  // offset from position toward the next anchor
  };

  // World units between two vertices of the sampled path; 0.1. Takes effect at SetPoints.
  float spacing = 0.1f;

  // Replaces the path's points and samples it anew, then raises pathChanged. An open path needs
  // two anchors, a closed one two as well (its closing segment returns to the first).
  void SetPoints(std::vector<Anchor> anchors, bool closed);
  const std::vector<Anchor>& anchors() const { return _anchors; }
  bool isClosed() const { return _closed; }

  // Raised after the points were replaced.
  Event<> pathChanged;

  // World units along the whole path; 0 before points are set.
  float length() const { return _length; }
  // Number of vertices of the sampled path.
  size_t vertexCount() const { return _vertices.size(); }
  // The bytes the sampled vertices are a function of (the spacing they were sampled at, the
  // closed flag, the anchors): two paths with the same key have the same vertices.
  const std::string& samplingKey() const { return _samplingKey; }

  // The point at `distance` world units from the start, the distance mapped by `mode`.
  Vector3 GetPointAtDistance(float distance, EndOfPathInstruction mode = EndOfPathInstruction::Loop) const;
  // Facing along the path at `distance` (backwards while reversing), world up as up.
  Quaternion GetRotationAtDistance(float distance, EndOfPathInstruction mode = EndOfPathInstruction::Loop) const;
  // Both of the above at once (one mapping of the distance).
  void GetPointAndRotationAtDistance(float distance, EndOfPathInstruction mode, Vector3& point,
                                     Quaternion& rotation) const;
  // The same, bit for bit, for a unit that looks up its distance every frame: `cursor` spares
  // it the mapping of an unbounded distance onto the path while it stays in the same period.
  [[gnu::always_inline]] void GetPointAndRotationAtDistance(float distance, EndOfPathInstruction mode, Vector3& point,
                                                            Quaternion& rotation, PathCursor& cursor) const;
  // Asks the memory for what the next look-up with `cursor` most likely reads.
  void Prefetch(const PathCursor& cursor) const {
    size_t i = cursor.vertex, n = _spans.size();
    if (i < n) Platform::Prefetch(_spans.data() + i);
    if (i + 1 < n) Platform::Prefetch(_spans.data() + i + 1);
  }
  // The point of the path nearest to `worldPoint`.
  Vector3 GetClosestPointOnPath(Vector3 worldPoint) const;
  // The distance from the start of the path to the point nearest to `worldPoint`.
  float GetClosestDistanceAlongPath(Vector3 worldPoint) const;

  // Bezier point of segment `segment` at parameter t (0..1), local space.
  Vector3 EvaluateSegment(size_t segment, float t) const;
  size_t segmentCount() const;

  // Samples points that arrived as fields (a copy, a loaded path).
  void Awake() override;
  // spacing, anchors (each the list [position, handleIn, handleOut]) and closed.
  void DeclareFields(FieldVisitor& fields) override;

 private:
  struct Sample {
    size_t i;        // vertex before the place
    float f;         // fraction of the way to the next vertex
    bool blend;      // a next vertex exists (i is not the last)
    bool backwards;  // reversing along the path
  };
  // Each unit of a path asks for all three every frame: inlined where they are used (below).
  [[gnu::always_inline]] Sample Map(float distance, EndOfPathInstruction mode, float* turns) const;
  [[gnu::always_inline]] Vector3 LocalPoint(const Sample& s) const;
  [[gnu::always_inline]] Quaternion LocalRotation(const Sample& s) const;
  [[gnu::always_inline]] static float WrapCounted(float d, float period, double invPeriod, double& turns);
  [[gnu::always_inline]] static float Wrap(float d, float period, double invPeriod);
  [[gnu::always_inline]] static float WrapNear(float d, float period, double invPeriod, float& turns);
  Quaternion WorldRotation(const Sample& s) const;
  struct Pose {
    Vector3 point;
    Quaternion rotation;
  };
  // The world pose of a local one.
  Pose PlaceInWorld(Vector3 local, Quaternion q) const;
  // What the path's world pose is made of, read from its transform and its ancestors up to the
  // root, with their poseVersion() then: while none of them changed (and no transform's fields
  // were handed out meanwhile), it is still theirs. When none is turned or scaled (`plain`),
  // TransformPoint adds each level's position in turn and rotation() is the identity (up to the
  // signs of its zeros, which no caller's product sees).
  static constexpr int kPoseDepth = 6;
  struct WorldPose {
    int depth = -1;  // levels read, the path's own first; -1: nothing kept (or too deep to keep)
    bool plain = false;
    uint64_t fieldsDeclared = 0;           // Transform::fieldsDeclared() then
    const Transform* chain[kPoseDepth]{};  // the levels
    uint32_t versions[kPoseDepth]{};       // their poseVersion() then
    Vector3 offsets[kPoseDepth];           // their local positions, when plain
  };
  // The pose kept, when still current; null otherwise.
  [[gnu::always_inline]] const WorldPose* CurrentPose() const;
  // The pose kept when current, else read anew; null when too deep to keep.
  const WorldPose* PoseNow() const;
  // The world point of a local one by the plain pose `w`, as TransformPoint adds it.
  static Vector3 PlainPoint(const WorldPose& w, Vector3 local) {
    for (int i = 0; i < w.depth; ++i) local = local + w.offsets[i];
    return local;
  }
  // Samples the anchors into the vertices and the spans and bounds built from them.
  void Rebuild();
  // The vertices and the length of the anchors, the part of Rebuild that SampleCache keeps.
  void SampleAnchors();
  class SampleCache;
  void BuildSpans();
  void BuildChunks();
  size_t ClosestSegment(Vector3 local, float& t) const;

  std::vector<Anchor> _anchors;
  bool _closed = true;
  std::string _samplingKey;
  float _length = 0;
  float _step = 0;          // distance between vertices: length / (vertices - 1)
  float _invStep = 0;       // 1 / _step, or 0
  float _lastIndex = 0;     // index of the last vertex
  int64_t _lastVertex = 0;  // _lastIndex converted, as the look-up compares it
  // One sampled vertex: its place and the rotation facing along the path, local space.
  struct Vertex {
    Vector3 position;
    Quaternion rotation;
  };
  // A vertex with its successor (itself for the last), in one cache line: every unit of the path
  // reads one of these each frame, so a look-up touches one line instead of two.
  struct alignas(64) Span {
    Vector3 position, nextPosition;
    Quaternion rotation, nextRotation;
  };
  std::vector<Vertex> _vertices;  // a closed path repeats its first vertex last
  std::vector<Span> _spans;       // one per vertex
  double _invLength = 0;          // 1 / _length, or 0
  // Bounds of the vertices of each run of kChunk segments, and of each kGroup runs.
  static constexpr size_t kChunk = 16, kGroup = 16;
  struct Box {
    Vector3 min, max;
  };
  std::vector<Box> _chunks, _groups;
  mutable WorldPose _worldPose;  // see WorldPose; not a field: a copy reads its own
};

// The look-up that every unit makes every frame, inline so that the loop moving them holds it.

// d modulo `period` into [0, period), exactly like fmod: d and period * k are both multiples of
// the float grid of period, so their difference in double loses nothing.
// `turns` is set to the whole periods taken off.
inline float PathSpline::WrapCounted(float d, float period, double invPeriod, double& turns) {
  double k = std::floor(static_cast<double>(d) * invPeriod);
  double r = static_cast<double>(d) - static_cast<double>(period) * k;
  if (r < 0) {
    r += period;
    k -= 1;
  }
  if (r >= period) {
    r -= period;
    k += 1;
  }
  turns = k;
  auto f = static_cast<float>(r);
  return f < period ? f : 0.0f;
}

inline float PathSpline::Wrap(float d, float period, double invPeriod) {
  double turns;
  return WrapCounted(d, period, invPeriod, turns);
}

// Wrap, keeping in `turns` the whole periods taken off, for the next distance close by. While
// the distance stays in the period that `turns` names, d - period * turns is already its
// remainder, and exactly: a d of at least one period lies on the float grid of the period, and
// below 2^24 periods the product and the difference need fewer than 53 bits. Wrap gives that
// same exact remainder, so both return the same float.
inline float PathSpline::WrapNear(float d, float period, double invPeriod, float& turns) {
  if (d >= period && turns < 16777216.0f) {
    double r = static_cast<double>(d) - static_cast<double>(period) * static_cast<double>(turns);
    if (r >= 0 && r < period) return static_cast<float>(r);
  }
  double k;
  float f = WrapCounted(d, period, invPeriod, k);
  turns = static_cast<float>(k);  // exact below 2^24, and not used above
  return f;
}

inline PathSpline::Sample PathSpline::Map(float distance, EndOfPathInstruction mode, float* turns) const {
  float d = distance;
  bool backwards = false;
  // Loop first: nearly every unit loops.
  if (mode == EndOfPathInstruction::Loop) {
    if (d < 0 || d >= _length) d = turns ? WrapNear(d, _length, _invLength, *turns) : Wrap(d, _length, _invLength);
  } else if (mode == EndOfPathInstruction::Reverse) {
    float period = 2 * _length;
    d = turns ? WrapNear(d, period, _invLength * 0.5, *turns) : Wrap(d, period, _invLength * 0.5);
    if (d > _length) {
      d = period - d;
      backwards = true;
    }
  } else if (mode == EndOfPathInstruction::Stop) {
    d = std::clamp(d, 0.0f, _length);
  }
  float index = std::clamp(d * _invStep, 0.0f, _lastIndex);
  // Signed conversions: the unsigned ones cost a branch each way.
  auto i = static_cast<int64_t>(index);
  return {static_cast<size_t>(i), index - static_cast<float>(i), i < _lastVertex, backwards};
}

inline Vector3 PathSpline::LocalPoint(const Sample& s) const {
  const Span& span = _spans[s.i];
  Vector3 local = span.position;
  if (s.blend) local = local + (span.nextPosition - local) * s.f;
  return local;
}

inline Quaternion PathSpline::LocalRotation(const Sample& s) const {
  const Span& span = _spans[s.i];
  Quaternion q = span.rotation;
  if (s.blend) {
    const Quaternion& b = span.nextRotation;
    float f = s.f;
    q = Quaternion{q.x + (b.x - q.x) * f, q.y + (b.y - q.y) * f, q.z + (b.z - q.z) * f, q.w + (b.w - q.w) * f};
    // Neighbouring vertices face almost alike, so the blend is nearly unit: one Newton step of
    // the inverse square root from 1 normalises it to float precision; sharp corners take sqrt.
    float m2 = Quaternion::Dot(q, q);
    if (std::fabs(1 - m2) < 1e-3f) {
      float inv = 1.5f - 0.5f * m2;
      q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
    } else {
      q = q.normalized();
    }
  }
  // Facing backwards is the same frame turned half round its own up.
  if (s.backwards) q = q * Quaternion{0, 1, 0, 0};
  return q;
}

inline const PathSpline::WorldPose* PathSpline::CurrentPose() const {
  const WorldPose& w = _worldPose;
  if (w.depth < 0 || w.fieldsDeclared != Transform::fieldsDeclared()) return nullptr;
  // From the path up: a level that did not change still has the same parent, alive.
  for (int i = 0; i < w.depth; ++i) {
    if (w.chain[i]->poseVersion() != w.versions[i]) return nullptr;
  }
  return &w;
}

inline void PathSpline::GetPointAndRotationAtDistance(float distance, EndOfPathInstruction mode, Vector3& point,
                                                      Quaternion& rotation, PathCursor& cursor) const {
  if (_vertices.empty()) {
    point = transform()->position();
    rotation = transform()->rotation();
    return;
  }
  Sample s = Map(distance, mode, &cursor.turns);
  cursor.vertex = static_cast<uint32_t>(s.i);
  Vector3 local = LocalPoint(s);
  Quaternion q = LocalRotation(s);
  // Every unit of the path asks this each frame, and a path's object and its few ancestors are
  // most often neither turned nor scaled, nor moved from one frame to the next: its pose is one
  // addition a level (as TransformPoint does), and no turn.
  if (const WorldPose* w = CurrentPose(); w && w->plain) {
    point = PlainPoint(*w, local);
    rotation = q;
    return;
  }
  Pose world = PlaceInWorld(local, q);
  point = world.point;
  rotation = world.rotation;
}

}  // namespace Pelmora::Platform
