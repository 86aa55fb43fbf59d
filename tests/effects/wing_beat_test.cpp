// A flying unit's wing beat: its pace follows the global speed factor, and the two wings swing
// as mirror images between their extremes.

#include "effects/wing_beat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/global_speed_controller.h"
#include "platform/math/quaternion.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;
using Pelmora::Animation::WingBeat;

struct PaceCase {
  const char* name;
  float speedFactor;
  int frames;
  float expectedTurns;  // of the beat, over those frames
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class WingBeatTest : public EngineTest, public ::testing::WithParamInterface<PaceCase> {
 protected:
  WingBeat* MakeFlyer() {
    GameObject* unit = Make("Dragon");
    left = scene().CreateGameObject("Wing L", unit->transform())->transform();
    right = scene().CreateGameObject("Wing R", unit->transform())->transform();
    auto* beat = unit->AddComponent<WingBeat>();
    beat->leftWing = left;
    beat->rightWing = right;
    beat->beatsPerSecond = 1.5f;
    beat->amplitude = 30;
    beat->restAngle = -10;
    return beat;
  }
  // The wing tip's height for a wing reaching out along x.
  static float TipHeight(const Transform* wing, float outward) {
    return (wing->localRotation() * Vector3{outward, 0, 0}).y;
  }
  Transform* left = nullptr;
  Transform* right = nullptr;
};

TEST_P(WingBeatTest, BeatsAtItsPaceTimesTheSpeedFactorWithMirroredWings) {
  const PaceCase& c = GetParam();
  WingBeat* beat = MakeFlyer();
  Step(1);  // started
  GlobalSpeedController::ChangeSpeed(c.speedFactor);
  float before = beat->phase();
  float lowest = 1e9f, highest = -1e9f;
  float travelled = 0, last = before;
  for (int i = 0; i < c.frames; ++i) {
    Step(1);
    float now = beat->phase();
    travelled += now >= last ? now - last : now + 1 - last;
    last = now;
    EXPECT_NEAR(TipHeight(left, -1), TipHeight(right, 1), 1e-5) << "the wings are mirror images";
    lowest = std::min(lowest, TipHeight(right, 1));
    highest = std::max(highest, TipHeight(right, 1));
  }
  EXPECT_NEAR(travelled, c.expectedTurns, 1e-3);
  if (c.expectedTurns >= 1) {
    // Over whole beats the tips reach rest +- amplitude, the rest being 10 degrees raised: from
    // 20 degrees down to 40 up.
    EXPECT_NEAR(lowest, -std::sin(20 * Mathf::Deg2Rad), 0.02f);
    EXPECT_NEAR(highest, std::sin(40 * Mathf::Deg2Rad), 0.02f);
  }
  GlobalSpeedController::ChangeSpeed(1);
}

INSTANTIATE_TEST_SUITE_P(Paces, WingBeatTest,
                         ::testing::Values(PaceCase{"NormalSpeed", 1, 120, 3.0f}, PaceCase{"Boosted", 2, 120, 6.0f},
                                           PaceCase{"Stopped", 0, 30, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace Pelmora::Testing
