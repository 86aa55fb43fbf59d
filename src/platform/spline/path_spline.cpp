#include "platform/spline/path_spline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine/transform.h"

namespace Pelmora::Platform {

// An anchor is declared as the list of its three points: position, handleIn, handleOut.
template <>
struct FieldTraits<PathSpline::Anchor> {
  static Vector3& Point(void* anchor, size_t i) {
    auto* a = static_cast<PathSpline::Anchor*>(anchor);
    if (i >= 3) throw std::out_of_range("a path anchor has three points: position, handleIn, handleOut");
    return i == 0 ? a->position : i == 1 ? a->handleIn : a->handleOut;
  }
  static constexpr ListOps kOps{
      [](const void*) -> size_t { return 3; },
      [](void*, size_t n) {
        if (n != 3) throw std::out_of_range("a path anchor has three points: position, handleIn, handleOut");
      },
      [](void* anchor, size_t i) { return FieldTraits<Vector3>::Make(Point(anchor, i)); }};
  static FieldRef Make(PathSpline::Anchor& v) { return {FieldKind::List, &v, &kOps}; }
};

namespace {

Vector3 Bezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// d modulo `period` into [0, period), exactly like fmod: d and period * k are both multiples of
// the float grid of period, so their difference in double loses nothing.
float Wrap(float d, float period, double invPeriod) {
  double k = std::floor(static_cast<double>(d) * invPeriod);
  double r = static_cast<double>(d) - static_cast<double>(period) * k;
  if (r < 0) r += period;
  if (r >= period) r -= period;
  auto f = static_cast<float>(r);
  return f < period ? f : 0.0f;
}

Vector3 BezierDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float u = 1 - t;
  return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

}  // namespace

size_t PathSpline::segmentCount() const {
  if (_anchors.size() < 2) return 0;
  return _closed ? _anchors.size() : _anchors.size() - 1;
}

Vector3 PathSpline::EvaluateSegment(size_t segment, float t) const {
  const Anchor& a = _anchors[segment];
  const Anchor& b = _anchors[(segment + 1) % _anchors.size()];
  return Bezier(a.position, a.position + a.handleOut, b.position + b.handleIn, b.position, t);
}

void PathSpline::SetPoints(std::vector<Anchor> anchors, bool closed) {
  _anchors = std::move(anchors);
  _closed = closed;
  Rebuild();
  pathChanged.Raise();
}

void PathSpline::Rebuild() {
  _vertices.clear();
  _length = 0;
  _invLength = 0;
  _step = 0;
  _invStep = 0;
  size_t segments = segmentCount();
  if (segments == 0) return;

  // Fine chords with their running length and tangent.
  std::vector<Vector3> points, tangents;
  std::vector<double> at;
  const float fine = std::max(spacing, 1e-4f) / 10.0f;
  double total = 0;
  for (size_t s = 0; s < segments; ++s) {
    const Anchor& a = _anchors[s];
    const Anchor& b = _anchors[(s + 1) % _anchors.size()];
    Vector3 p0 = a.position, p1 = a.position + a.handleOut, p2 = b.position + b.handleIn, p3 = b.position;
    float hull = (p1 - p0).magnitude() + (p2 - p1).magnitude() + (p3 - p2).magnitude();
    int cuts = std::max(16, static_cast<int>(std::ceil(hull / fine)));
    for (int i = (s == 0 ? 0 : 1); i <= cuts; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(cuts);
      Vector3 p = Bezier(p0, p1, p2, p3, t);
      if (!points.empty()) total += (p - points.back()).magnitude();
      points.push_back(p);
      at.push_back(total);
      Vector3 d = BezierDerivative(p0, p1, p2, p3, t);
      if (d.sqrMagnitude() < 1e-12f) d = p3 - p0;  // a handle on its anchor: face the chord
      tangents.push_back(d.normalized());
    }
  }
  _length = static_cast<float>(total);
  if (_length <= 0) {
    _vertices.push_back({points.front(), Quaternion::identity()});
    return;
  }
  size_t intervals = std::max<size_t>(1, static_cast<size_t>(std::llround(_length / std::max(spacing, 1e-4f))));
  _step = _length / static_cast<float>(intervals);
  _invStep = 1.0f / _step;
  _invLength = 1.0 / static_cast<double>(_length);
  _vertices.reserve(intervals + 1);
  size_t j = 0;
  for (size_t i = 0; i <= intervals; ++i) {
    double d = i == intervals ? total : total * static_cast<double>(i) / static_cast<double>(intervals);
    while (j + 2 < at.size() && at[j + 1] < d) ++j;
    double span = at[j + 1] - at[j];
    auto f = static_cast<float>(span > 0 ? (d - at[j]) / span : 0);
    f = std::clamp(f, 0.0f, 1.0f);
    Vector3 position = points[j] + (points[j + 1] - points[j]) * f;
    Vector3 tangent = (tangents[j] + (tangents[j + 1] - tangents[j]) * f).normalized();
    Quaternion q = Quaternion::LookRotation(tangent, Vector3::up());
    // Neighbours on the same side, so blending two of them takes the short way.
    if (!_vertices.empty() && Quaternion::Dot(_vertices.back().rotation, q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
    _vertices.push_back({position, q});
  }
}

PathSpline::Sample PathSpline::Map(float distance, EndOfPathInstruction mode) const {
  float d = distance;
  bool backwards = false;
  switch (mode) {
    case EndOfPathInstruction::Loop:
      if (d < 0 || d >= _length) d = Wrap(d, _length, _invLength);
      break;
    case EndOfPathInstruction::Reverse: {
      float period = 2 * _length;
      d = Wrap(d, period, _invLength * 0.5);
      if (d > _length) {
        d = period - d;
        backwards = true;
      }
      break;
    }
    case EndOfPathInstruction::Stop: d = std::clamp(d, 0.0f, _length); break;
  }
  float index = d * _invStep;
  float last = static_cast<float>(_vertices.size() - 1);
  return {std::clamp(index, 0.0f, last), backwards};
}

Vector3 PathSpline::LocalPoint(const Sample& s) const {
  auto i = static_cast<size_t>(s.index);
  Vector3 local = _vertices[i].position;
  if (i + 1 < _vertices.size()) local = local + (_vertices[i + 1].position - local) * (s.index - static_cast<float>(i));
  return local;
}

Quaternion PathSpline::WorldRotation(const Sample& s) const {
  auto i = static_cast<size_t>(s.index);
  Quaternion q = _vertices[i].rotation;
  if (i + 1 < _vertices.size()) {
    const Quaternion& b = _vertices[i + 1].rotation;
    float f = s.index - static_cast<float>(i);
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
  Quaternion world = transform()->rotation();
  return world == Quaternion::identity() ? q : world * q;
}

Vector3 PathSpline::GetPointAtDistance(float distance, EndOfPathInstruction mode) const {
  if (_vertices.empty()) return transform()->position();
  return transform()->TransformPoint(LocalPoint(Map(distance, mode)));
}

Quaternion PathSpline::GetRotationAtDistance(float distance, EndOfPathInstruction mode) const {
  if (_vertices.empty()) return transform()->rotation();
  return WorldRotation(Map(distance, mode));
}

void PathSpline::GetPointAndRotationAtDistance(float distance, EndOfPathInstruction mode, Vector3& point,
                                               Quaternion& rotation) const {
  if (_vertices.empty()) {
    point = transform()->position();
    rotation = transform()->rotation();
    return;
  }
  Sample s = Map(distance, mode);
  point = transform()->TransformPoint(LocalPoint(s));
  rotation = WorldRotation(s);
}

size_t PathSpline::ClosestSegment(Vector3 local, float& bestT) const {
  size_t best = 0;
  float bestDist = std::numeric_limits<float>::max();
  bestT = 0;
  for (size_t i = 0; i + 1 < _vertices.size(); ++i) {
    Vector3 a = _vertices[i].position, ab = _vertices[i + 1].position - a;
    float len2 = ab.sqrMagnitude();
    float t = len2 > 0 ? std::clamp(Vector3::Dot(local - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float dist = (a + ab * t - local).sqrMagnitude();
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
      bestT = t;
    }
  }
  return best;
}

Vector3 PathSpline::GetClosestPointOnPath(Vector3 worldPoint) const {
  if (_vertices.size() < 2) {
    return _vertices.empty() ? transform()->position() : transform()->TransformPoint(_vertices[0].position);
  }
  float t = 0;
  size_t i = ClosestSegment(transform()->InverseTransformPoint(worldPoint), t);
  Vector3 a = _vertices[i].position;
  return transform()->TransformPoint(a + (_vertices[i + 1].position - a) * t);
}

float PathSpline::GetClosestDistanceAlongPath(Vector3 worldPoint) const {
  if (_vertices.size() < 2) return 0;
  float t = 0;
  size_t i = ClosestSegment(transform()->InverseTransformPoint(worldPoint), t);
  return std::min((static_cast<float>(i) + t) * _step, _length);
}

void PathSpline::Awake() {
  // A copy or a loaded path gets its points as fields; sample them before the first query.
  if (!_anchors.empty() && _vertices.empty()) Rebuild();
}

void PathSpline::DeclareFields(FieldVisitor& fields) {
  fields("spacing", spacing);
  fields("anchors", _anchors);
  fields("closed", _closed);
}

}  // namespace Pelmora::Platform
