// The ground grid's account of what lies around a point: the trigger pass lets a unit skip the
// grid while it stays within the clear distance, so that distance must never exceed the truth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "platform/physics/ground_grid_internal.h"
#include "platform/random/random.h"

namespace Pelmora::Platform {
namespace {

// Along x or z from the point to the box, whichever is larger; 0 inside.
double Gap(const Bounds& b, double x, double z) {
  double gx = std::max({b.min.x - x, x - b.max.x, 0.0});
  double gz = std::max({b.min.z - z, z - b.max.z, 0.0});
  return std::max(gx, gz);
}

struct Layout {
  const char* name;
  int volumes;
  float spread;   // volumes lie in [0, spread) on x and z
  float maxSize;  // of a volume's side
  friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

class GroundGridAroundTest : public ::testing::TestWithParam<Layout> {};

TEST_P(GroundGridAroundTest, NoOtherVolumeComesNearerThanTheClearDistance) {
  const Layout& l = GetParam();
  Random::InitState(3);
  std::vector<Bounds> volumes;
  for (int i = 0; i < l.volumes; ++i) {
    Vector3 c{Random::Range(0.0f, l.spread), Random::Range(-1.0f, 1.0f), Random::Range(0.0f, l.spread)};
    Vector3 half{Random::Range(0.1f, l.maxSize) / 2, 1, Random::Range(0.1f, l.maxSize) / 2};
    volumes.push_back({c - half, c + half});
  }
  GroundGrid grid;
  grid.Build(volumes);
  int farAway = 0;
  for (int k = 0; k < 4000; ++k) {
    float x = Random::Range(-0.2f * l.spread - 5, 1.2f * l.spread + 5);
    float z = Random::Range(-0.2f * l.spread - 5, 1.2f * l.spread + 5);
    GroundGrid::Surroundings around = grid.Around(x, z);
    ASSERT_GE(around.clear, 0.0);
    for (uint32_t i = 0; i < volumes.size(); ++i) {
      if (i == around.nearest[0] || i == around.nearest[1]) continue;
      ASSERT_GE(Gap(volumes[i], x, z), around.clear) << "volume " << i << " from (" << x << ", " << z << ")";
    }
    if (around.clear > 1) ++farAway;
  }
  if (!volumes.empty()) {
    EXPECT_GT(farAway, 100) << "the clear distance tells too little to be of use";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GroundGridAroundTest,
                         ::testing::Values(Layout{"Empty", 0, 10, 1}, Layout{"One", 1, 10, 2},
                                           Layout{"SpeedZones", 60, 300, 2}, Layout{"Crowded", 200, 20, 1.5f},
                                           Layout{"MixedSizes", 40, 100, 12},
                                           Layout{"SpreadFar", 300, 20000, 1}),  // coarser cells
                         [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

TEST(GroundGridTest, NearOneVolumeItIsTheNearestAndTheClearDistanceReachesTheNext) {
  GroundGrid grid;
  grid.Build({{{0, 0, 0}, {2, 1, 2}}, {{5, 0, 0}, {7, 1, 2}}, {{40, 0, 40}, {42, 1, 42}}});
  GroundGrid::Surroundings around = grid.Around(3.2f, 1);  // 1.2 from the first, 1.8 from the second
  EXPECT_EQ(around.nearest[0], 0u);
  EXPECT_EQ(around.nearest[1], 1u);
  EXPECT_GT(around.clear, 1.0);  // the third is far
  EXPECT_EQ(grid.Around(1, 1).nearest[0], 0u);
  EXPECT_EQ(grid.Around(-100, 1).nearest[0], GroundGrid::kNone);
  EXPECT_DOUBLE_EQ(grid.Around(-100, 1).clear, 100.0);
}

}  // namespace
}  // namespace Pelmora::Platform
