// Float steps counted many at a time against the same steps taken one frame at a time: a run
// must leave a unit exactly where its frames leave it, and none of the places its passes see may
// reach the next edge (nor, with belowEdge, the place the pass after it sees).

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "world/float_steps.h"

namespace Pelmora::Away {
namespace {

struct RunCase {
  const char* name;
  float lap;
  float speed;  // world units a second, at 60 frames a second
  bool belowEdge;
};

class EvenRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(EvenRunTest, ARunIsItsFramesTakenOneByOne) {
  const RunCase& c = GetParam();
  const float s = c.speed * (1.0f / 60.0f);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> along(0.0, c.lap), ahead(0.0, 40.0 * s);
  int runs = 0;
  for (int i = 0; i < 20000; ++i) {
    // A unit somewhere on the lap, its pass a step behind, the next edge a little way ahead.
    const auto distance = static_cast<float>(along(random));
    const float placed = distance - s < 0 ? distance : distance - s;
    const double edge = i % 5 == 0 ? HUGE_VAL : static_cast<double>(distance) + ahead(random);
    const int64_t m = EvenRun(distance, placed, s, c.lap, edge, 5000, c.belowEdge);
    if (m < 2) continue;
    ++runs;
    float p = placed, d = distance;
    double laps = 0;
    for (int64_t k = 0; k < m; ++k) {
      ASSERT_LT(p, edge) << "the pass of frame " << k + 1 << " of the run sees the edge";
      TakeStep(p, d, laps, s, c.lap);
      ASSERT_EQ(laps, 0) << "the run takes a lap off";
    }
    if (c.belowEdge) {
      EXPECT_LT(p, edge) << "the pass after the run sees the edge";
    }
    float runPlaced = placed, runDistance = distance;
    TakeEvenRun(runPlaced, runDistance, s, m);
    ASSERT_EQ(runDistance, d) << "from " << distance << " over " << m << " frames";
    ASSERT_EQ(runPlaced, p) << "from " << distance << " over " << m << " frames";
  }
  EXPECT_GT(runs, 10000) << "most places start a run";
}

INSTANTIATE_TEST_SUITE_P(Steps, EvenRunTest,
                         ::testing::Values(RunCase{"DragonLap", 128.055f, 2.5f, false},
                                           RunCase{"DragonLapBelowEdge", 128.055f, 2.5f, true},
                                           RunCase{"BoostedShortLap", 37.3f, 7.5f, false},
                                           RunCase{"SlowFarmerBelowEdge", 61.7f, 0.8f, true}),
                         [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace Pelmora::Away
