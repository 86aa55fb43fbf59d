// The speed boost control: taps, the cool-down in real time, the lock after an arena upgrade and
// a timer that outlives its control.

#include <gtest/gtest.h>

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// Cool-down 1000 ms (60 frames), boost factor 2; a returning player without dragons.
class BoostTest : public GameTest {
 protected:
  // The first-play value must be stored before StartGame for the game to start as a returning
  // player's. The listener is added afterwards, so events raised while starting are not counted.
  void SetUp() override {
    GameTest::SetUp();
    PrefsStore::SetInt("IS_FIRST_PLAY", 1);
    TestGameOptions options;
    options.startMoneyAmount = 100;
    StartGame(options);
    _speedEvents = GlobalSpeedController::OnSpeedChanged().Add([this](bool) { ++events; });
  }
  void Tap() { game->boostButton->Click(); }
  static float Speed() { return GlobalSpeedController::SpeedModifier(); }
  int events = 0;
  Subscription _speedEvents;
};

TEST_F(BoostTest, SingleTapArmsOnlyAndItsCoolDownSetsTheDefaultAgain) {
  EXPECT_EQ(Speed(), 1);
  Tap();
  EXPECT_EQ(Speed(), 1);
  EXPECT_EQ(game->speedChanger->clicksCount(), 1);
  Step(59);
  EXPECT_EQ(events, 0);
  Step(1);
  // The event is raised although the speed was 1 all along, so counting events reveals a reset
  // that the speed itself cannot show.
  EXPECT_EQ(events, 1) << "the default speed is set again";
  EXPECT_EQ(game->speedChanger->clicksCount(), 0);
}

TEST_F(BoostTest, SecondTapWithinTheCoolDownBoostsUntilOneCoolDownAfterTheLastTap) {
  Tap();
  Step(6);  // 100 ms
  Tap();
  EXPECT_EQ(Speed(), 2);
  EXPECT_TRUE(GlobalSpeedController::IsSpeedChanged);
  // The second tap came at frame 6, so these steps lead to frame 65, past frame 60 where the first
  // tap's cool-down would have ended. The boost now runs out at frame 66.
  Step(59);
  EXPECT_EQ(Speed(), 2);
  Step(1);
  EXPECT_EQ(Speed(), 1) << "1000 ms after the second tap";
  EXPECT_FALSE(game->speedChanger->isSpeedIncreased());
}

TEST_F(BoostTest, TapsFurtherApartThanTheCoolDownNeverBoost) {
  for (int i = 0; i < 4; ++i) {
    Tap();
    // One frame more than the cool-down, so each tap starts a new series and ends in one event:
    // four taps, four events.
    Step(61);
    EXPECT_EQ(Speed(), 1);
  }
  EXPECT_EQ(events, 4);
}

TEST_F(BoostTest, SteadyTappingKeepsTheBoostOn) {
  Tap();
  for (int i = 0; i < 20; ++i) {
    // 50 frames are fewer than the 60 of the cool-down, so the series never ends and the count
    // reaches 1 + 20 = 21.
    Step(50);
    Tap();
    EXPECT_EQ(Speed(), 2);
  }
  EXPECT_EQ(game->speedChanger->clicksCount(), 21);
}

TEST_F(BoostTest, ArenaUpgradeLocksTheBoostUntilAFarmerTriggerOfTheNewArenaFires) {
  Tap();
  Tap();
  ASSERT_EQ(Speed(), 2);
  ASSERT_TRUE(game->arenaButton->button->Click());
  EXPECT_EQ(Speed(), 1) << "at once";
  EXPECT_FALSE(game->speedChanger->isSpeedIncreased()) << "the lock ends the series";
  Tap();
  EXPECT_EQ(game->speedChanger->clicksCount(), 0) << "taps are ignored";
  // Lets the cool-down of the taps made before the lock run out, which must not lift the lock.
  Step(60);
  EXPECT_FALSE(game->speedChanger->isSpeedIncreased());
  EXPECT_EQ(game->speedChanger->clicksCount(), 0);
  Tap();
  Tap();
  EXPECT_EQ(Speed(), 1);

  // A dragon of the new arena reaches its farmer trigger.
  auto* d = game->AddDragon(game->arenas[1].paths[0], 1);
  d->distanceTravelled = TestGame::kFarmerTriggerDistance - 2;
  Step(60);
  EXPECT_FALSE(game->speedChanger->dontChangeSpeed());
  Tap();
  Tap();
  EXPECT_EQ(Speed(), 2);
}

TEST_F(BoostTest, TheLockEndsTheSeriesSoTapsAfterItBoostAgain) {
  Tap();
  Tap();
  // No step passes between locking and unlocking, so the old cool-down is still pending. Were the
  // count kept, the next tap would be the third of a series and boost at once.
  game->speedChanger->TurnOffChangingSpeed();
  game->speedChanger->TurnOnChangingSpeed();
  Tap();
  EXPECT_EQ(Speed(), 1) << "the first tap after the lock arms a new series";
  EXPECT_EQ(game->speedChanger->clicksCount(), 1);
  Tap();
  EXPECT_EQ(Speed(), 2) << "the second boosts, although the earlier cool-down had not run out";
}

TEST_F(BoostTest, TimerPendingWhenTheControlIsDestroyedDoesNothing) {
  Tap();
  Tap();
  Destroy(game->speedChanger->gameObject());
  Step(1);
  // 3 is neither the default 1 nor the boost 2, so a late timer setting the default would show.
  // The 120 frames are twice the cool-down.
  GlobalSpeedController::ChangeSpeed(3);
  Step(120);
  EXPECT_EQ(Speed(), 3);
  EXPECT_FALSE(game->boostButton->onClick.Count() > 0) << "its listener went with it";
}

}  // namespace
}  // namespace Pelmora::Testing
