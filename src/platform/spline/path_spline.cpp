#include "platform/spline/path_spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/transform.h"

namespace Pelmora::Platform {

namespace {

Vector3 Bezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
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
  _tangents.clear();
  _length = 0;
  _step = 0;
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
    _vertices.push_back(points.front());
    _tangents.push_back(Vector3::forward());
    return;
  }
  size_t intervals = std::max<size_t>(1, static_cast<size_t>(std::llround(_length / std::max(spacing, 1e-4f))));
  _step = _length / static_cast<float>(intervals);
  _vertices.reserve(intervals + 1);
  _tangents.reserve(intervals + 1);
  size_t j = 0;
  for (size_t i = 0; i <= intervals; ++i) {
    double d = i == intervals ? total : total * static_cast<double>(i) / static_cast<double>(intervals);
    while (j + 2 < at.size() && at[j + 1] < d) ++j;
    double span = at[j + 1] - at[j];
    auto f = static_cast<float>(span > 0 ? (d - at[j]) / span : 0);
    f = std::clamp(f, 0.0f, 1.0f);
    _vertices.push_back(points[j] + (points[j + 1] - points[j]) * f);
    _tangents.push_back((tangents[j] + (tangents[j + 1] - tangents[j]) * f).normalized());
  }
}

PathSpline::Sample PathSpline::Map(float distance, EndOfPathInstruction mode) const {
  float d = distance;
  bool backwards = false;
  switch (mode) {
    case EndOfPathInstruction::Loop:
      d = std::fmod(d, _length);
      if (d < 0) d += _length;
      break;
    case EndOfPathInstruction::Reverse: {
      float period = 2 * _length;
      d = std::fmod(d, period);
      if (d < 0) d += period;
      if (d > _length) {
        d = period - d;
        backwards = true;
      }
      break;
    }
    case EndOfPathInstruction::Stop: d = std::clamp(d, 0.0f, _length); break;
  }
  float index = _step > 0 ? d / _step : 0;
  float last = static_cast<float>(_vertices.size() - 1);
  return {std::clamp(index, 0.0f, last), backwards};
}

Vector3 PathSpline::GetPointAtDistance(float distance, EndOfPathInstruction mode) const {
  if (_vertices.empty()) return transform()->position();
  Sample s = Map(distance, mode);
  auto i = static_cast<size_t>(s.index);
  Vector3 local = _vertices[i];
  if (i + 1 < _vertices.size()) local = local + (_vertices[i + 1] - local) * (s.index - static_cast<float>(i));
  return transform()->TransformPoint(local);
}

Quaternion PathSpline::GetRotationAtDistance(float distance, EndOfPathInstruction mode) const {
  if (_tangents.empty()) return transform()->rotation();
  Sample s = Map(distance, mode);
  auto i = static_cast<size_t>(s.index);
  Vector3 t = _tangents[i];
  if (i + 1 < _tangents.size()) t = t + (_tangents[i + 1] - t) * (s.index - static_cast<float>(i));
  if (s.backwards) t = -t;
  return Quaternion::LookRotation(transform()->rotation() * t, Vector3::up());
}

size_t PathSpline::ClosestSegment(Vector3 local, float& bestT) const {
  size_t best = 0;
  float bestDist = std::numeric_limits<float>::max();
  bestT = 0;
  for (size_t i = 0; i + 1 < _vertices.size(); ++i) {
    Vector3 a = _vertices[i], ab = _vertices[i + 1] - a;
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
  if (_vertices.size() < 2) return _vertices.empty() ? transform()->position() : transform()->TransformPoint(_vertices[0]);
  float t = 0;
  size_t i = ClosestSegment(transform()->InverseTransformPoint(worldPoint), t);
  return transform()->TransformPoint(_vertices[i] + (_vertices[i + 1] - _vertices[i]) * t);
}

float PathSpline::GetClosestDistanceAlongPath(Vector3 worldPoint) const {
  if (_vertices.size() < 2) return 0;
  float t = 0;
  size_t i = ClosestSegment(transform()->InverseTransformPoint(worldPoint), t);
  return std::min((static_cast<float>(i) + t) * _step, _length);
}

void PathSpline::DeclareFields(FieldVisitor& fields) { fields("spacing", spacing); }

}  // namespace Pelmora::Platform
