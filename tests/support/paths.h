#pragma once
// Paths for tests: a bezier circle in the X-Z plane and a straight line.

#include <cmath>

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

}  // namespace Pelmora::Testing
