#pragma once
// Paths for tests and benchmarks: a bezier circle in the X-Z plane, a straight line, a long wavy
// loop, and the exact arc length and closest distance along a bezier path, in double precision.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/spline/path_spline.h"

namespace Pelmora::Testing {

// Handle length that makes four cubic segments a near circle.
inline constexpr float kCircleHandle = 0.5522847498f;

// Counter-clockwise (seen from above) from (r, 0, 0) through (0, 0, r).
inline std::vector<Platform::PathSpline::Anchor> CircleAnchors(float r) {
  const float k = kCircleHandle * r;
  using V = Platform::Vector3;
  return {{V{r, 0, 0}, V{0, 0, -k}, V{0, 0, k}},
          {V{0, 0, r}, V{k, 0, 0}, V{-k, 0, 0}},
          {V{-r, 0, 0}, V{0, 0, k}, V{0, 0, -k}},
          {V{0, 0, -r}, V{-k, 0, 0}, V{k, 0, 0}}};
}

// A closed circle path of radius r around `center`.
inline Platform::PathSpline* AddCirclePath(Platform::GameObject* go, float r, Platform::Vector3 center = {}) {
  go->transform()->setPosition(center);
  auto* path = go->AddComponent<Platform::PathSpline>();
  path->SetPoints(CircleAnchors(r), true);
  return path;
}

// An open straight path from the object's origin along +x, `length` long.
inline Platform::PathSpline* AddLinePath(Platform::GameObject* go, float length) {
  auto* path = go->AddComponent<Platform::PathSpline>();
  using V = Platform::Vector3;
  path->SetPoints({{V{0, 0, 0}, V{}, V{length / 3, 0, 0}}, {V{length, 0, 0}, V{-length / 3, 0, 0}, V{}}}, false);
  return path;
}

// A closed loop of 256 anchors around the origin whose radius swings between 202 and 398 sixteen
// times: about 6,690 world units long, 66,900 vertices at the default spacing, with turns of a
// few units' radius at the crests.
inline std::vector<Platform::PathSpline::Anchor> WavyLoopAnchors() {
  const int n = 256;
  const double r0 = 300, a = 98, k = 16, dt = 2 * M_PI / n;
  std::vector<Platform::PathSpline::Anchor> anchors;
  for (int i = 0; i < n; ++i) {
    double t = dt * i, r = r0 + a * std::sin(k * t), dr = a * k * std::cos(k * t);
    double x = r * std::cos(t), z = r * std::sin(t);
    // Handles a third of the step along the curve's derivative: a smooth cubic between anchors.
    double hx = (dr * std::cos(t) - r * std::sin(t)) * dt / 3, hz = (dr * std::sin(t) + r * std::cos(t)) * dt / 3;
    using V = Platform::Vector3;
    auto f = [](double v) { return static_cast<float>(v); };
    anchors.push_back({V{f(x), 0, f(z)}, V{f(-hx), 0, f(-hz)}, V{f(hx), 0, f(hz)}});
  }
  return anchors;
}

// A path's bezier segments in double precision (local space): arc lengths by Gauss-Legendre
// quadrature and the nearest point by dense sampling refined by bisection of the derivative.
class ReferencePath {
 public:
  struct D {
    double x, y, z;
  };
  explicit ReferencePath(const Platform::PathSpline& p) {
    const auto& anchors = p.anchors();
    for (size_t s = 0; s < p.segmentCount(); ++s) {
      const auto& a = anchors[s];
      const auto& b = anchors[(s + 1) % anchors.size()];
      auto d = [](Platform::Vector3 v) { return D{v.x, v.y, v.z}; };
      D p0 = d(a.position), p3 = d(b.position);
      _segments.push_back({p0, Add(p0, d(a.handleOut)), Add(p3, d(b.handleIn)), p3});
    }
    _start.push_back(0);
    for (size_t s = 0; s < _segments.size(); ++s) _start.push_back(_start.back() + ArcLength(s, 1));
  }

  double length() const { return _start.back(); }

  // Arc length from the start of the path to the point of the path nearest to `local`.
  double ClosestDistance(Platform::Vector3 local) const {
    D q{local.x, local.y, local.z};
    double best = std::numeric_limits<double>::max(), bestT = 0;
    size_t bestSegment = 0;
    const int samples = 512;
    for (size_t s = 0; s < _segments.size(); ++s) {
      for (int i = 0; i <= samples; ++i) {
        double t = static_cast<double>(i) / samples, dist = Dist2(At(s, t), q);
        if (dist < best) best = dist, bestT = t, bestSegment = s;
      }
    }
    // The squared distance's derivative changes sign once near the sampled minimum.
    double lo = std::max(0.0, bestT - 1.0 / samples), hi = std::min(1.0, bestT + 1.0 / samples);
    auto slope = [&](double t) { return Dist2(At(bestSegment, t + 1e-9), q) - Dist2(At(bestSegment, t - 1e-9), q); };
    for (int i = 0; i < 60; ++i) {
      double mid = (lo + hi) / 2;
      (slope(mid) > 0 ? hi : lo) = mid;
    }
    return _start[bestSegment] + ArcLength(bestSegment, (lo + hi) / 2);
  }

 private:
  static D Add(D a, D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  static double Dist2(D a, D b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
  }
  D At(size_t s, double t) const {
    const D* p = _segments[s].p;
    double u = 1 - t, w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {p[0].x * w0 + p[1].x * w1 + p[2].x * w2 + p[3].x * w3,
            p[0].y * w0 + p[1].y * w1 + p[2].y * w2 + p[3].y * w3,
            p[0].z * w0 + p[1].z * w1 + p[2].z * w2 + p[3].z * w3};
  }
  double Speed(size_t s, double t) const {
    const D* p = _segments[s].p;
    double u = 1 - t, a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
    auto comp = [&](double p0, double p1, double p2, double p3) {
      return (p1 - p0) * a + (p2 - p1) * b + (p3 - p2) * c;
    };
    double x = comp(p[0].x, p[1].x, p[2].x, p[3].x), y = comp(p[0].y, p[1].y, p[2].y, p[3].y),
           z = comp(p[0].z, p[1].z, p[2].z, p[3].z);
    return std::sqrt(x * x + y * y + z * z);
  }
  // Arc length of segment s from 0 to t: 64 pieces of 5-point Gauss-Legendre.
  double ArcLength(size_t s, double t) const {
    static const double x[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                0.2369268850561891};
    const int pieces = 64;
    double total = 0, h = t / pieces;
    for (int i = 0; i < pieces; ++i) {
      double mid = h * (i + 0.5);
      for (int k = 0; k < 5; ++k) total += w[k] * Speed(s, mid + x[k] * h / 2) * h / 2;
    }
    return total;
  }

  struct Segment {
    D p[4];
  };
  std::vector<Segment> _segments;
  std::vector<double> _start;  // arc length at the start of each segment, then the whole length
};

}  // namespace Pelmora::Testing
