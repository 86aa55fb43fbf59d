#include "platform/spline/path_spline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/kept_by_bytes.h"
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

// A point in double precision, for sums over many short chords.
struct Vector3D {
  double x = 0, y = 0, z = 0;
  Vector3D() = default;
  Vector3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  explicit Vector3D(Vector3 v) : x(v.x), y(v.y), z(v.z) {}
  Vector3D operator+(Vector3D o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3D operator-(Vector3D o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3D operator*(double s) const { return {x * s, y * s, z * s}; }
  double magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  Vector3 ToFloat() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
};

Vector3D BezierD(Vector3D p0, Vector3D p1, Vector3D p2, Vector3D p3, double t) {
  double u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

template <class Box>
void Encapsulate(Box& b, Vector3 p) {
  b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
  b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
}

// Squared distance from `p` to the nearest point of `b`; 0 inside. Inline: the closest point
// search asks it of every run and group.
template <class Box>
[[gnu::always_inline]] inline float SqrDistanceTo(const Box& b, Vector3 p) {
  float dx = std::max({b.min.x - p.x, 0.0f, p.x - b.max.x});
  float dy = std::max({b.min.y - p.y, 0.0f, p.y - b.max.y});
  float dz = std::max({b.min.z - p.z, 0.0f, p.z - b.max.z});
  return dx * dx + dy * dy + dz * dz;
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

// The sampling of a path is a pure function of its spacing, its anchors and whether it is
// closed, and a village's paths are sampled again at every build of their scene (the check of
// the data at start, then each arena or village the player reaches). The vertices of each
// distinct path are kept, keyed by the bytes of those inputs, and a later build copies them
// instead of sampling anew (a path too long to keep is sampled each time).
class PathSpline::SampleCache {
 public:
  struct Entry {
    std::vector<Vertex> vertices;
    float length, step, invStep, lastIndex;
    int64_t lastVertex;
    double invLength;
  };
  // The default villages' paths take about two megabytes of vertices in all.
  using Kept = KeptByBytes<std::shared_ptr<const Entry>>;

  static Kept& Get() {
    static Kept cache(size_t{4} << 20);
    return cache;
  }

  static std::string Key(float spacing, bool closed, const std::vector<Anchor>& anchors) {
    static_assert(sizeof(Anchor) == 9 * sizeof(float), "an anchor is nine floats, with no padding");
    std::string key(sizeof spacing + 1 + anchors.size() * sizeof(Anchor), '\0');
    std::memcpy(key.data(), &spacing, sizeof spacing);
    key[sizeof spacing] = closed ? '\1' : '\0';
    std::memcpy(key.data() + sizeof spacing + 1, anchors.data(), anchors.size() * sizeof(Anchor));
    return key;
  }
};

void PathSpline::Rebuild() {
  _vertices.clear();
  _spans.clear();
  _chunks.clear();
  _groups.clear();
  _length = 0;
  _invLength = 0;
  _step = 0;
  _invStep = 0;
  _lastIndex = 0;
  _lastVertex = 0;
  _samplingKey.clear();
  if (segmentCount() == 0) return;
  SampleCache::Kept& cache = SampleCache::Get();
  std::string key = SampleCache::Key(spacing, _closed, _anchors);
  _samplingKey = key;
  if (std::optional<std::shared_ptr<const SampleCache::Entry>> found = cache.Find(key)) {
    const SampleCache::Entry* hit = found->get();
    _vertices = hit->vertices;
    _length = hit->length;
    _step = hit->step;
    _invStep = hit->invStep;
    _lastIndex = hit->lastIndex;
    _lastVertex = hit->lastVertex;
    _invLength = hit->invLength;
  } else {
    SampleAnchors();
    const size_t bytes = _vertices.size() * sizeof(Vertex);
    cache.Keep(std::move(key),
               std::make_shared<const SampleCache::Entry>(
                   SampleCache::Entry{_vertices, _length, _step, _invStep, _lastIndex, _lastVertex, _invLength}),
               bytes);
  }
  BuildSpans();
  // A path of no length is one vertex, with no runs to bound.
  if (!(_length <= 0)) BuildChunks();
}

void PathSpline::SampleAnchors() {
  size_t segments = segmentCount();

  // Fine chords with their running length. The curve is evaluated in double: on a path hundreds
  // of units from its origin, float points would lengthen every short chord by their rounding,
  // and the sum over thousands of them by a hundredth of a unit.
  std::vector<Vector3D> points;
  std::vector<double> at;
  const float fine = std::max(spacing, 1e-4f) / 10.0f;
  // Each segment is cut into chords no longer than `fine` along its handles' polygon.
  auto cutsOf = [&](size_t s) {
    const Anchor& a = _anchors[s];
    const Anchor& b = _anchors[(s + 1) % _anchors.size()];
    Vector3 p0 = a.position, p1 = a.position + a.handleOut, p2 = b.position + b.handleIn, p3 = b.position;
    float hull = (p1 - p0).magnitude() + (p2 - p1).magnitude() + (p3 - p2).magnitude();
    return std::max(16, static_cast<int>(std::ceil(hull / fine)));
  };
  size_t chords = 1;
  for (size_t s = 0; s < segments; ++s) chords += static_cast<size_t>(cutsOf(s));
  points.reserve(chords);
  at.reserve(chords);
  // Where each segment's fine points start, its cuts and the cut of its first point (the points
  // between segments are shared), for the tangents worked out below.
  struct Cuts {
    size_t first;
    int cuts, from;
  };
  std::vector<Cuts> cutsBySegment;
  cutsBySegment.reserve(segments);
  double total = 0;
  for (size_t s = 0; s < segments; ++s) {
    const Anchor& a = _anchors[s];
    const Anchor& b = _anchors[(s + 1) % _anchors.size()];
    Vector3D q0(a.position), q1 = q0 + Vector3D(a.handleOut), q3(b.position), q2 = q3 + Vector3D(b.handleIn);
    int cuts = cutsOf(s);
    cutsBySegment.push_back({points.size(), cuts, s == 0 ? 0 : 1});
    for (int i = (s == 0 ? 0 : 1); i <= cuts; ++i) {
      double t = static_cast<double>(i) / static_cast<double>(cuts);
      Vector3D p = BezierD(q0, q1, q2, q3, t);
      if (!points.empty()) total += (p - points.back()).magnitude();
      points.push_back(p);
      at.push_back(total);
    }
  }
  // The unit tangent at fine point k, worked out only for the points a vertex falls between
  // (about one in ten), the last two kept: each is the next vertex's first.
  size_t keptIndex[2] = {SIZE_MAX, SIZE_MAX};
  Vector3 kept[2];
  auto tangentAt = [&](size_t k) {
    if (keptIndex[0] == k) return kept[0];
    if (keptIndex[1] == k) return kept[1];
    auto after = std::upper_bound(cutsBySegment.begin(), cutsBySegment.end(), k,
                                  [](size_t index, const Cuts& c) { return index < c.first; });
    const size_t s = static_cast<size_t>(after - cutsBySegment.begin()) - 1;
    const Cuts& c = cutsBySegment[s];
    const int i = static_cast<int>(k - c.first) + c.from;
    double t = static_cast<double>(i) / static_cast<double>(c.cuts);
    const Anchor& a = _anchors[s];
    const Anchor& b = _anchors[(s + 1) % _anchors.size()];
    Vector3 p0 = a.position, p1 = a.position + a.handleOut, p2 = b.position + b.handleIn, p3 = b.position;
    Vector3 d = BezierDerivative(p0, p1, p2, p3, static_cast<float>(t));
    if (d.sqrMagnitude() < 1e-12f) d = p3 - p0;  // a handle on its anchor: face the chord
    keptIndex[0] = keptIndex[1];
    kept[0] = kept[1];
    keptIndex[1] = k;
    kept[1] = d.normalized();
    return kept[1];
  };
  _length = static_cast<float>(total);
  if (_length <= 0) {
    _vertices.push_back({points.front().ToFloat(), Quaternion::identity()});
    return;
  }
  size_t intervals = std::max<size_t>(1, static_cast<size_t>(std::llround(_length / std::max(spacing, 1e-4f))));
  _step = _length / static_cast<float>(intervals);
  _invStep = 1.0f / _step;
  _invLength = 1.0 / static_cast<double>(_length);
  _lastIndex = static_cast<float>(intervals);
  _lastVertex = static_cast<int64_t>(_lastIndex);
  _vertices.reserve(intervals + 1);
  size_t j = 0;
  for (size_t i = 0; i <= intervals; ++i) {
    double d = i == intervals ? total : total * static_cast<double>(i) / static_cast<double>(intervals);
    while (j + 2 < at.size() && at[j + 1] < d) ++j;
    double span = at[j + 1] - at[j];
    double f = std::clamp(span > 0 ? (d - at[j]) / span : 0.0, 0.0, 1.0);
    Vector3 position = (points[j] + (points[j + 1] - points[j]) * f).ToFloat();
    auto ff = static_cast<float>(f);
    const Vector3 from = tangentAt(j), to = tangentAt(j + 1);
    Vector3 tangent = (from + (to - from) * ff).normalized();
    Quaternion q = Quaternion::LookRotation(tangent, Vector3::up());
    // Neighbours on the same side, so blending two of them takes the short way.
    if (!_vertices.empty() && Quaternion::Dot(_vertices.back().rotation, q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
    _vertices.push_back({position, q});
  }
}

void PathSpline::BuildSpans() {
  _spans.reserve(_vertices.size());
  for (size_t i = 0; i < _vertices.size(); ++i) {
    const Vertex& a = _vertices[i];
    const Vertex& b = _vertices[std::min(i + 1, _vertices.size() - 1)];
    _spans.push_back({a.position, b.position, a.rotation, b.rotation});
  }
}

// Bounds of every run of kChunk segments, and of every group of kGroup such runs: the closest
// point search skips whole runs that lie farther away than the best segment found so far.
void PathSpline::BuildChunks() {
  size_t segments = _vertices.size() - 1;
  for (size_t first = 0; first < segments; first += kChunk) {
    size_t last = std::min(first + kChunk, segments);  // the run's final vertex
    Box b{_vertices[first].position, _vertices[first].position};
    for (size_t v = first + 1; v <= last; ++v) Encapsulate(b, _vertices[v].position);
    _chunks.push_back(b);
  }
  for (size_t first = 0; first < _chunks.size(); first += kGroup) {
    Box b = _chunks[first];
    for (size_t c = first + 1; c < std::min(first + kGroup, _chunks.size()); ++c) {
      Encapsulate(b, _chunks[c].min);
      Encapsulate(b, _chunks[c].max);
    }
    _groups.push_back(b);
  }
}

Quaternion PathSpline::WorldRotation(const Sample& s) const {
  Quaternion q = LocalRotation(s);
  if (const WorldPose* w = PoseNow(); w && w->plain) return q;
  Quaternion world = transform()->rotation();
  return world == Quaternion::identity() ? q : world * q;
}

Vector3 PathSpline::GetPointAtDistance(float distance, EndOfPathInstruction mode) const {
  if (_vertices.empty()) return transform()->position();
  Vector3 local = LocalPoint(Map(distance, mode, nullptr));
  if (const WorldPose* w = PoseNow(); w && w->plain) return PlainPoint(*w, local);
  return transform()->TransformPoint(local);
}

Quaternion PathSpline::GetRotationAtDistance(float distance, EndOfPathInstruction mode) const {
  if (_vertices.empty()) return transform()->rotation();
  return WorldRotation(Map(distance, mode, nullptr));
}

const PathSpline::WorldPose* PathSpline::PoseNow() const {
  if (const WorldPose* w = CurrentPose()) return w;
  WorldPose w;
  w.depth = 0;
  w.plain = true;
  w.fieldsDeclared = Transform::fieldsDeclared();
  for (const Transform* level = transform(); level; level = level->parent()) {
    if (w.depth == kPoseDepth) {
      _worldPose = WorldPose{};
      return nullptr;
    }
    w.plain = w.plain && level->localRotation() == Quaternion::identity() && level->localScale() == Vector3::one();
    w.chain[w.depth] = level;
    w.versions[w.depth] = level->poseVersion();
    w.offsets[w.depth++] = level->localPosition();
  }
  _worldPose = w;
  return &_worldPose;
}

PathSpline::Pose PathSpline::PlaceInWorld(Vector3 local, Quaternion q) const {
  if (const WorldPose* w = PoseNow(); w && w->plain) return {PlainPoint(*w, local), q};
  const Transform* t = transform();
  Quaternion world = t->rotation();
  return {t->TransformPoint(local), world == Quaternion::identity() ? q : world * q};
}

void PathSpline::GetPointAndRotationAtDistance(float distance, EndOfPathInstruction mode, Vector3& point,
                                               Quaternion& rotation) const {
  if (_vertices.empty()) {
    point = transform()->position();
    rotation = transform()->rotation();
    return;
  }
  Sample s = Map(distance, mode, nullptr);
  Pose world = PlaceInWorld(LocalPoint(s), LocalRotation(s));
  point = world.point;
  rotation = world.rotation;
}

// Aligned so that its scan loops do not straddle fetch blocks, whatever code moves around it.
[[gnu::aligned(64)]] size_t PathSpline::ClosestSegment(Vector3 local, float& bestT) const {
  // Best as the plain scan over every segment would find it: the nearest, the first of equals.
  struct Best {
    float dist = std::numeric_limits<float>::max();
    size_t index = 0;
    float t = 0;
  } best;
  auto scanChunk = [&](size_t chunk) {
    size_t first = chunk * kChunk, end = std::min(first + kChunk, _vertices.size() - 1);
    for (size_t i = first; i < end; ++i) {
      Vector3 a = _vertices[i].position, ab = _vertices[i + 1].position - a;
      float len2 = ab.sqrMagnitude();
      float t = len2 > 0 ? std::clamp(Vector3::Dot(local - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
      float dist = (a + ab * t - local).sqrMagnitude();
      if (dist < best.dist || (dist == best.dist && i < best.index)) best = {dist, i, t};
    }
  };
  auto scanGroup = [&](size_t group, size_t skip) {
    size_t first = group * kGroup, end = std::min(first + kGroup, _chunks.size());
    for (size_t c = first; c < end; ++c) {
      if (c != skip && SqrDistanceTo(_chunks[c], local) <= best.dist) scanChunk(c);
    }
  };
  // The run nearest by its bounds in the group nearest by its bounds first, for a good bound on
  // the rest; then every run that may hold a segment as near. The order of the scan changes
  // nothing of the answer (the first of equals wins wherever it is found).
  size_t nearest = 0;
  float nearestDist = std::numeric_limits<float>::max();
  for (size_t g = 0; g < _groups.size(); ++g) {
    float d = SqrDistanceTo(_groups[g], local);
    if (d < nearestDist) nearestDist = d, nearest = g;
  }
  size_t nearestChunk = nearest * kGroup;
  float nearestChunkDist = std::numeric_limits<float>::max();
  for (size_t c = nearest * kGroup; c < std::min((nearest + 1) * kGroup, _chunks.size()); ++c) {
    float d = SqrDistanceTo(_chunks[c], local);
    if (d < nearestChunkDist) nearestChunkDist = d, nearestChunk = c;
  }
  scanChunk(nearestChunk);
  scanGroup(nearest, nearestChunk);
  for (size_t g = 0; g < _groups.size(); ++g) {
    if (g != nearest && SqrDistanceTo(_groups[g], local) <= best.dist) scanGroup(g, _chunks.size());
  }
  bestT = best.t;
  return best.index;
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
  return static_cast<float>(std::min((static_cast<double>(i) + t) * _step, static_cast<double>(_length)));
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
