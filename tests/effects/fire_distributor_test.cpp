// The village fire: the start delay, the spread over time, its stop, the returning player's
// village ablaze, and the first play's order.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/constants.h"
#include "economy/upgrade_keys.h"
#include "effects/global_speed_controller.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// Plays the village fire frame by frame and counts the burning spots. StartWork begins a delay of
// one second of speed-modified time, after which the spread lights the arena's spots at even
// intervals until it is complete. Tests either call it directly or let a first payment trigger it,
// and measure in frames of 1/60 s. Stored keys set before StartGame decide whether the player is
// new or returning.
class VillageFireTest : public GameTest {
 protected:
  int Burning(int arena = 0) const {
    int n = 0;
    for (ParticlesController* spot : game->arenas[static_cast<size_t>(arena)].fireSpots) {
      // The first particle system speaks for the whole spot.
      n += spot->particleSystems[0]->isPlaying() ? 1 : 0;
    }
    return n;
  }
  // Frames until `burning` spots burn.
  int FramesUntilBurning(int burning, int limit = 2000) {
    for (int n = 1; n <= limit; ++n) {
      Step(1);
      // At least, not exactly, since several spots may light in one frame, as in a returning
      // player's village.
      if (Burning() >= burning) return n;
    }
    // Not a valid frame count, so callers that require a result above 0 fail when the limit runs
    // out.
    return -1;
  }
  Animation::FireDistributor* fire() { return game->fire; }
};

TEST_F(VillageFireTest, FirstPlayHasNoFireUntilTheFirstPayment) {
  TestGame& g = StartGame();
  ASSERT_TRUE(PrefsStore::HasKey(Constants::IS_FIRST_PLAY)) << "the spawner wrote it";
  EXPECT_EQ(Burning(), 0);
  EXPECT_EQ(fire()->currentTime(), 0);
  Step(120);
  EXPECT_EQ(Burning(), 0);
  auto* d = g.AddDragon(g.arenas[0].paths[0], 1);
  TestGame::PlaceBeforeMoneyPoint(d);
  ASSERT_GT(g.StepUntilPaid(), 0);
  // The delay is 60 frames and the spread's first step, which lights a spot at once, comes on the
  // next.
  EXPECT_NEAR(FramesUntilBurning(1), 61, 1) << "1 s of speed-modified time, then the next step";
}

TEST_F(VillageFireTest, FiveSpotsLightAQuarterOfTheTimeApartAndEachOnce) {
  StartGame();
  fire()->StartWork();
  ASSERT_NEAR(FramesUntilBurning(1), 61, 1);
  // The first spot is the origin of the times, so the delay before it is left out.
  std::vector<int> litAt{0};
  int frame = 0;
  for (int k = 2; k <= 5; ++k) {
    int n = FramesUntilBurning(k);
    ASSERT_GT(n, 0);
    // FramesUntilBurning counts from the current frame, so the gaps are added up to get times
    // since the first spot.
    frame += n;
    litAt.push_back(frame);
  }
  // 0, 2.5, 5, 7.5 and 10 s after the spread's first step.
  const std::vector<int> expected{0, 150, 300, 450, 600};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(litAt[i], expected[i], 1) << "spot " << i + 1;
  EXPECT_TRUE(fire()->isCompleted());
  for (ParticlesController* spot : game->arenas[0].fireSpots) EXPECT_EQ(spot->particleSystems[0]->playCount(), 1);
  std::vector<int32_t> order = fire()->locationFires[0].wasIndexes();
  // The order in which spots light is not fixed by this test; sorting leaves only the check that
  // each index occurs once.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

// A simulation passes the frames of the spread that light no spot at once: they end on the frame
// before the next spot lights (or the spread completes), and passed at once they bring it to that
// frame as played frames do.
TEST_F(VillageFireTest, QuietFramesEndOnTheFrameBeforeASpotLights) {
  StartGame();
  fire()->StartWork();
  ASSERT_GT(FramesUntilBurning(1), 0);
  for (int burning = 1; burning < 5; ++burning) {
    const float dt = Time::deltaTime();
    const int64_t quiet = fire()->QuietFrames(dt, 100000);
    ASSERT_GT(quiet, 0);
    ASSERT_LT(quiet, 100000);
    // Odd counts play the quiet frames one by one and even counts pass them at once, so both ways
    // must meet the same next lighting.
    if (burning % 2 == 1) {
      Step(static_cast<int>(quiet));
      EXPECT_EQ(Burning(), burning) << "no spot lights in the quiet frames";
    } else {
      fire()->SpreadQuietly(dt, quiet);  // the frames passed at once
    }
    EXPECT_FALSE(fire()->isCompleted());
    Step(1);
    EXPECT_EQ(Burning(), burning + 1) << "the next frame lights one";
  }
  EXPECT_TRUE(fire()->isCompleted());
  EXPECT_EQ(fire()->QuietFrames(Time::deltaTime(), 50), 50) << "a completed spread stays quiet";
}

TEST_F(VillageFireTest, OneSpotLocationCompletesInItsFirstStep) {
  TestGameOptions options;
  options.fireSpots = 1;
  StartGame(options);
  fire()->StartWork();
  // With a single spot there are no gaps to wait for, so the step that lights it also completes
  // the spread.
  EXPECT_NEAR(FramesUntilBurning(1), 61, 1);
  EXPECT_TRUE(fire()->isCompleted());
}

TEST_F(VillageFireTest, BoostShortensTheDelayButNotTheSpread) {
  StartGame();
  GlobalSpeedController::ChangeSpeed(2);
  fire()->StartWork();
  // At double speed the 60 frames of delay become 30, plus the first step. The spread below still
  // takes its 10 s, 600 frames.
  EXPECT_NEAR(FramesUntilBurning(1), 31, 1);
  EXPECT_NEAR(FramesUntilBurning(5), 600, 1);
}

TEST_F(VillageFireTest, StopWorkCancelsEveryPendingDelay) {
  StartGame();
  fire()->StartWork();
  Step(20);
  fire()->StartWork();  // a second point's first payment within the same delay
  Step(20);
  fire()->StopWork();
  // Well past the ends of both delays, which would have come at about 60 and 80 frames, so a delay
  // left uncancelled would show as a fire.
  Step(200);
  EXPECT_FALSE(fire()->isWorking());
  EXPECT_EQ(Burning(), 0);
  EXPECT_EQ(log.Count("TurnOff Fire Distributor"), 1);
}

TEST_F(VillageFireTest, StoppedSpreadLeavesItsFiresBurningAndCanStartAgain) {
  StartGame();
  fire()->StartWork();
  ASSERT_GT(FramesUntilBurning(5), 0);
  ASSERT_TRUE(fire()->isCompleted());
  fire()->StopWork();
  EXPECT_FALSE(fire()->isCompleted());
  EXPECT_EQ(fire()->currentTime(), 0);
  EXPECT_EQ(Burning(), 5) << "burning spots keep burning";
  fire()->StartWork();
  // One frame more than the 61 that the delay and first step take.
  Step(62);
  EXPECT_TRUE(fire()->isWorking());
}

TEST_F(VillageFireTest, ReturningPlayersVillageBurnsFromTheStart) {
  // Both keys are set before StartGame, which reads them: the first marks a returning player and
  // the second puts them in arena 1.
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  PrefsStore::SetInt(Constants::ARENA_LEVEL, 1);
  StartGame();
  EXPECT_EQ(Burning(0), 0);
  EXPECT_EQ(Burning(1), 5);
  EXPECT_EQ(fire()->currentTime(), fire()->timeToFireAllVillage);
  fire()->StartWork();
  Step(63);
  EXPECT_TRUE(fire()->isCompleted()) << "the first spread step finds everything lit";
  // Still one play per spot: the restarted spread must not light burning spots again.
  for (ParticlesController* spot : game->arenas[1].fireSpots) EXPECT_EQ(spot->particleSystems[0]->playCount(), 1);
}

}  // namespace
}  // namespace Pelmora::Testing
