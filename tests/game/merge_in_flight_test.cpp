// A merge in flight is never lost: saved with its payment, completed by a clean quit at any
// moment of it, and completed at the next start when the game stopped any other way.

#include <gtest/gtest.h>

#include "core/constants.h"
#include "economy/progress.h"
#include "economy/upgrade_keys.h"
#include "game/purchases.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
namespace C = Constants;

class MergeInFlightTest : public GameTest {
 protected:
  // Dragons of `level` on the current arena's paths.
  int Count(int32_t level) const {
    int n = 0;
    for (auto* d : game->Dragons()) n += d->Level == level ? 1 : 0;
    return n;
  }
  static int32_t Stored(int32_t level) { return PrefsStore::GetInt(C::TrucksWithLevelCountKey(level), 0); }

  // A new game with three tier-1 dragons and the money for their merge, then the merge clicked.
  TestGame& ClickMerge() {
    TestGame& g = StartGame();
    g.spawner->AddTrack(1, false);
    g.spawner->AddTrack(1, false);
    Progress::wallet().SetMoney(5);
    g.ui->InitialiseButtons();
    EXPECT_TRUE(g.mergeButton->button->Click());
    return g;
  }

  // Ends the game as a kill would: the store keeps what was committed (between frames, that is
  // everything written), the game is gone without a quit; then a new game starts on that save.
  TestGame& KillAndRestart() {
    std::unique_ptr<PrefsBackend> save = PrefsStore::Use(std::make_unique<MemoryPrefs>());
    game.reset();
    Engine::Reset();
    PrefsStore::Use(std::move(save));
    return StartGame();
  }
};

// Frames after the click: during the announcement (2.4 s) and during the wait for the merged
// dragon (the three already gone).
class MergeQuitTest : public MergeInFlightTest, public ::testing::WithParamInterface<int> {};

TEST_P(MergeQuitTest, AQuitAtAnyMomentOfTheMergeCompletesIt) {
  ClickMerge();
  Step(GetParam());
  Application::Quit();
  EXPECT_EQ(Count(1), 0);
  EXPECT_EQ(Count(2), 1);
  EXPECT_EQ(Stored(1), 0);
  EXPECT_EQ(Stored(2), 1);
  EXPECT_EQ(PrefsStore::GetInt(C::PENDING_MERGE_LEVEL, -1), 0) << "nothing left in flight";
  Step(60);
  EXPECT_EQ(Count(2), 1) << "the merge's own wait makes no second dragon";
}

INSTANTIATE_TEST_SUITE_P(Moments, MergeQuitTest, ::testing::Values(1, 60, 150),
                         [](const auto& p) { return "Frame" + std::to_string(p.param); });

TEST_P(MergeQuitTest, AKillAtAnyMomentOfTheMergeLeavesItToTheNextStart) {
  ClickMerge();
  Step(GetParam());
  EXPECT_EQ(PrefsStore::GetInt(C::PENDING_MERGE_LEVEL, 0), 1) << "saved as in flight, with its payment";
  EXPECT_EQ(PrefsStore::GetInt(C::TIER_01_MERGE_LEVEL, 0), 1);
  KillAndRestart();
  EXPECT_EQ(Count(1), 0);
  EXPECT_EQ(Count(2), 1);
  EXPECT_EQ(PrefsStore::GetInt(C::PENDING_MERGE_LEVEL, -1), 0);
  EXPECT_EQ(PrefsStore::GetInt(C::TIER_01_MERGE_LEVEL, 0), 1) << "paid once";
}

TEST_F(MergeInFlightTest, AMergeThatEndedLeavesNothingInFlight) {
  ClickMerge();
  Step(200);
  EXPECT_EQ(Count(2), 1);
  EXPECT_EQ(PrefsStore::GetInt(C::PENDING_MERGE_LEVEL, -1), 0);
  KillAndRestart();
  EXPECT_EQ(Count(1), 0);
  EXPECT_EQ(Count(2), 1);
}

// What was paid for is what is merged, and the place the merged dragon needs is kept.

TEST_F(MergeInFlightTest, AMergeTakesTheTierPaidForWhateverIsBoughtMeanwhile) {
  TestGame& g = StartGame();
  for (int i = 0; i < 3; ++i) g.spawner->AddTrack(2, false);
  g.spawner->AddTrack(1, false);
  ASSERT_EQ(g.mergeController->CurrentMergeLevel(), 2);
  Progress::wallet().SetMoney(1000);
  g.ui->InitialiseButtons();
  ASSERT_TRUE(g.mergeButton->button->Click());
  EXPECT_EQ(g.balance->Tier02MergeCostLevel(), 1);
  Step(30);
  ASSERT_TRUE(g.addTrackButton->button->Click()) << "a third tier-1 dragon during the announcement";
  EXPECT_EQ(g.mergeController->CurrentMergeLevel(), 1) << "the next merge shown is of tier 1";
  Step(200);
  EXPECT_EQ(Count(1), 3) << "the tier-1 dragons were not taken";
  EXPECT_EQ(Count(2), 0);
  EXPECT_EQ(Count(3), 1) << "three tier-2 dragons make a tier-3 one";
}

TEST_F(MergeInFlightTest, DragonsBoughtDuringTheMergesWaitLeaveAPlaceForTheMergedOne) {
  TestGame& g = StartGame();
  while (g.Dragons().size() < 10) g.spawner->AddTrack(1, false);  // both paths of 5 full
  Progress::wallet().SetMoney(1e6);
  g.ui->InitialiseButtons();
  ASSERT_TRUE(g.mergeButton->button->Click());
  Step(150);  // the three have left; the merged dragon is 350 ms away
  ASSERT_TRUE(g.mergeController->OwesDragon());
  g.ui->InitialiseButtons();  // as the next payment does: the freed places show
  const double before = g.money();
  ASSERT_TRUE(g.addTrackButton->button->Click());
  ASSERT_TRUE(g.addTrackButton->button->Click());
  EXPECT_EQ(AddDragonCommand(g.ui->Scene()).Query().refusal, Refusal::NoRoom) << "the last place is the merge's";
  EXPECT_EQ(g.addTrackButton->State(), PurchaseButtonState::Blocked);
  EXPECT_FALSE(g.addTrackButton->button->Click());
  EXPECT_EQ(g.money(), before - 10 - 20) << "two dragons charged, at the first two prices";
  Step(30);
  EXPECT_EQ(Count(1), 9);
  EXPECT_EQ(Count(2), 1) << "the merged dragon found its place";
  EXPECT_EQ(Stored(2), 1);
}

TEST_F(MergeInFlightTest, ARecordTheSavedCountsCannotHoldIsDroppedWithAWarning) {
  PrefsStore::SetInt(C::IS_FIRST_PLAY, 1);
  PrefsStore::SetInt(C::TrucksWithLevelCountKey(1), 2);
  PrefsStore::SetInt(C::PENDING_MERGE_LEVEL, 1);
  PrefsStore::SetInt(C::PENDING_MERGE_REMOVED, 0);
  StartGame();
  EXPECT_EQ(Count(1), 2) << "two dragons cannot have been merged";
  EXPECT_EQ(Count(2), 0);
  EXPECT_EQ(PrefsStore::GetInt(C::PENDING_MERGE_LEVEL, -1), 0);
  bool warned = false;
  for (const auto& e : log.entries()) warned = warned || e.level == LogLevel::Warning;
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace Pelmora::Testing
