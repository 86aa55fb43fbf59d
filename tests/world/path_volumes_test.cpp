// The stretches of a path that lie in its trigger volumes, kept for the process from one build
// of a scene to the next: a scene built again with the same path and volumes finds the same
// stretches, and a path or a volume that differs in anything they depend on gets its own.

#include <gtest/gtest.h>

#include <vector>

#include "support/world_fixture.h"
#include "world/path_course.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

struct Layout {
  const char* name;
  Vector3 above;   // the position of the object above the path's
  float turn = 0;  // its turn about y, degrees
  float pathRadius = 10;
  float zoneSize = 2;
  float unitRadius = 0.5f;
};

class PathVolumesTest : public WorldTest {
 protected:
  // The stretches by volume of a circle path under an object placed as `l` says, with three
  // zones where the circle of radius 10 under an object at the origin passes (they stay there).
  std::vector<std::vector<std::pair<double, double>>> StretchesOf(const Layout& l) {
    TrackPath* track = nullptr;
    Load([&](Scene& s) {
      GameObject* above = s.CreateGameObject("Above");
      track = AddPath(s, "Circle", 4, l.pathRadius);
      const PathSpline* first = AddCirclePath(s.CreateGameObject("First"), 10);
      std::vector<Vector3> at;
      for (int k = 0; k < 3; ++k) at.push_back(first->GetPointAtDistance(2.0f + static_cast<float>(k) * 20));
      track->transform()->SetParent(above->transform(), false);
      above->transform()->setPosition(l.above);
      above->transform()->setRotation(Quaternion::Euler(0, l.turn, 0));
      for (Vector3 p : at) {
        // (Not snapped to the path: they stay where the first path passes.)
        track->pathPoints.emplace_back(AddVolume<PathSpeedByTime>(s, "Zone", p, {l.zoneSize, l.zoneSize, l.zoneSize}));
      }
    });
    std::vector<std::vector<std::pair<double, double>>> in;
    for (const Away::PointVolume& v :
         Away::PointVolumesOf(*track, l.unitRadius, [](const PathPoint&, const Collider&) { return true; }))
      in.push_back(v.in);
    return in;
  }
};

TEST_F(PathVolumesTest, AgainForTheSameInputsAndTheirOwnForOthers) {
  const Layout base{"as built first", {}};
  const auto first = StretchesOf(base);
  ASSERT_EQ(first.size(), 3u);
  for (const auto& in : first) EXPECT_EQ(in.size(), 1u) << "each zone on the path once";
  EXPECT_EQ(StretchesOf(base), first) << "built again";
  // Each differs from the first build in one input the stretches depend on.
  const Layout others[] = {
      {"the path moved along the zones' line", {0.3f, 0, 0}},
      {"the path turned", {}, 3},
      {"a larger path", {}, 0, 10.2f},
      {"larger zones", {}, 0, 10, 2.5f},
      {"a larger unit", {}, 0, 10, 2, 0.8f},
  };
  for (const Layout& l : others) {
    SCOPED_TRACE(l.name);
    const auto in = StretchesOf(l);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_NE(in, first);
    EXPECT_EQ(StretchesOf(l), in) << "built again";
  }
}

}  // namespace
}  // namespace Pelmora::Testing
