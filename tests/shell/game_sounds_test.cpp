/*
 * Checks when paying money makes a coin blip and that the music is there after the first frame.
 * The fixture wires a money counter to the game sounds, so a test acts on the counter and reads
 * the result in two places: the blip count and the clips the sound manager holds. Time passes
 * through Step, 60 frames to the second.
 */
#include "shell/game_sounds.h"

#include <gtest/gtest.h>

#include "hud/money_counter.h"
#include "shell/sound_manager.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using Managers::GameSounds;
using Managers::SoundManager;

class GameSoundsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sound = Make("Sound")->AddComponent<SoundManager>();
    counter = Make("Money")->AddComponent<MoneyCounter>();
    sounds = Make("Game Sounds")->AddComponent<GameSounds>();
    sounds->moneyCounter = counter;
    Step(1);
  }
  // Clips the sound manager holds by name: music and effects.
  int Count(const char* clip, bool music) {
    int n = 0;
    for (const auto& [code, data] : sound->sourceMedia()) {
      if (data.IsMusic == music && data.Source && data.Source->clip && data.Source->clip->name() == clip) ++n;
    }
    return n;
  }
  SoundManager* sound = nullptr;
  MoneyCounter* counter = nullptr;
  GameSounds* sounds = nullptr;
};

TEST_F(GameSoundsTest, TheMusicLoopsFromTheStart) {
  EXPECT_EQ(Count("music", true), 1);
  EXPECT_EQ(sounds->coinBlips(), 0);
}

TEST_F(GameSoundsTest, PaymentsBlipAtMostOncePerIntervalAndSpendingIsSilent) {
  for (int i = 0; i < 150; ++i) counter->AddMoney(10);  // a whole flight paying in one frame
  EXPECT_EQ(sounds->coinBlips(), 1);
  Step(6);  // 0.1 s: still inside the interval
  counter->AddMoney(10);
  EXPECT_EQ(sounds->coinBlips(), 1);
  Step(12);  // 0.3 s after the first blip
  counter->AddMoney(10);
  EXPECT_EQ(sounds->coinBlips(), 2);
  // Half a second is longer than the interval, which is over by 0.3 s, so the silence that follows
  // comes from the kind of change and not from the limit.
  Step(30);
  counter->ConsumeMoney(5);
  counter->SetMoney(counter->Money());
  EXPECT_EQ(sounds->coinBlips(), 2) << "spending and an unchanged amount make no blip";
  EXPECT_EQ(Count("coin", false), 1) << "the first blip ended and was collected when the second started";
}

}  // namespace
}  // namespace Pelmora::Testing
