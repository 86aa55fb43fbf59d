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

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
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

  // The point at `distance` world units from the start, the distance mapped by `mode`.
  Vector3 GetPointAtDistance(float distance, EndOfPathInstruction mode = EndOfPathInstruction::Loop) const;
  // Facing along the path at `distance` (backwards while reversing), world up as up.
  Quaternion GetRotationAtDistance(float distance, EndOfPathInstruction mode = EndOfPathInstruction::Loop) const;
  // Both of the above at once (one mapping of the distance).
  void GetPointAndRotationAtDistance(float distance, EndOfPathInstruction mode, Vector3& point,
                                     Quaternion& rotation) const;
  // The same, bit for bit, for a unit that looks up its distance every frame: `cursor` spares
  // it the mapping of an unbounded distance onto the path while it stays in the same period.
  void GetPointAndRotationAtDistance(float distance, EndOfPathInstruction mode, Vector3& point,
                                     Quaternion& rotation, PathCursor& cursor) const;
  // Asks the memory for what the next look-up with `cursor` most likely reads.
  void Prefetch(const PathCursor& cursor) const {
    // (Written so that the compiler keeps it: a clamped index made it drop the prefetch.)
    size_t i = cursor.vertex, n = _spans.size();
    if (i < n) __builtin_prefetch(_spans.data() + i);
    if (i + 1 < n) __builtin_prefetch(_spans.data() + i + 1);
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
  // Each unit of a path asks for all three every frame: inlined where they are used.
  [[gnu::always_inline]] inline Sample Map(float distance, EndOfPathInstruction mode, float* turns) const;
  [[gnu::always_inline]] inline Vector3 LocalPoint(const Sample& s) const;
  [[gnu::always_inline]] inline Quaternion LocalRotation(const Sample& s) const;
  Quaternion WorldRotation(const Sample& s) const;
  [[gnu::always_inline]] inline void PoseAt(const Sample& s, Vector3& point, Quaternion& rotation) const;
  void Rebuild();
  void BuildSpans();
  void BuildChunks();
  size_t ClosestSegment(Vector3 local, float& t) const;

  std::vector<Anchor> _anchors;
  bool _closed = true;
  float _length = 0;
  float _step = 0;                  // distance between vertices: length / (vertices - 1)
  float _invStep = 0;               // 1 / _step, or 0
  float _lastIndex = 0;             // index of the last vertex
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
};

}  // namespace Pelmora::Platform
