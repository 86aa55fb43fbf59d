// The purchases as commands: what each one's query answers in each situation, that a refused one
// changes nothing, that each click is one commit carrying every value it changed, and that the
// payments of a frame are one commit at its end.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/constants.h"
#include "economy/progress.h"
#include "economy/upgrade_keys.h"
#include "game/purchases.h"
#include "support/commit_log.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Dragon = Truck::Dragon;

// Runs the four purchases both as commands and as button clicks, and checks their refusals,
// charges and commits. Buy names a purchase, and QueryOf and ExecuteOf turn it into the matching
// command, so one parameterised test covers the whole table. Both parameterised fixtures put a
// CommitLog in place of the store before the game starts; it records the keys of each commit, and
// the tests compare the number of commits before and after an action. The last tests cover the
// final free place on the paths and two payments falling in one frame.
enum class Buy { AddDragon, Income, Arena, Merge };

// The switch has no default, so a compiler that checks enumerations can point out a Buy value
// without a case. The return after it covers a value that matches none.
CommandQuery QueryOf(Buy buy, const PurchaseScene& scene) {
  switch (buy) {
    case Buy::AddDragon: return AddDragonCommand(scene).Query();
    case Buy::Income: return IncomeCommand(scene).Query();
    case Buy::Arena: return ArenaCommand(scene).Query();
    case Buy::Merge: return MergeCommand(scene).Query();
  }
  return {};
}

// Builds a new command instead of reusing the queried one, so the query and the execution have
// just the scene in common.
CommandResult ExecuteOf(Buy buy, const PurchaseScene& scene) {
  switch (buy) {
    case Buy::AddDragon: return Execute(AddDragonCommand(scene));
    case Buy::Income: return Execute(IncomeCommand(scene));
    case Buy::Arena: return Execute(ArenaCommand(scene));
    case Buy::Merge: return Execute(MergeCommand(scene));
  }
  return {};
}

// Three tier-1 dragons on the first path (the first play's and two more) and a merge chosen.
void ThreeOfTierOne(TestGame& g) {
  g.AddDragon(g.arenas[0].paths[0]);
  g.AddDragon(g.arenas[0].paths[0]);
  // Comes after both dragons are in place, because they are added directly to the path and the
  // merge is worked out from what is there.
  g.mergeController->CalculateMergeData();
}

// Every dragon path of the first arena full.
void FullArena(TestGame& g) {
  for (TrackPath* p : g.arenas[0].paths) {
    while (!p->IsFull()) g.AddDragon(p);
  }
}

// One row of the table. The setup runs on a started game and before the money is set, so a row's
// money is exact whatever its setup does.
struct QueryCase {
  const char* name;
  Buy buy;
  double money;
  std::function<void(TestGame&)> setup;  // may be empty
  Refusal refusal;
  // NaN serves as the mark because any ordinary number, 0 included, could be a real price. It
  // compares unequal even to itself, so it has to be detected with isnan.
  double price;  // NaN: not checked
};
// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class PurchaseQueryTest : public GameTest, public ::testing::WithParamInterface<QueryCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // In place before the test starts the game, so commits made while starting are recorded too.
    // That is why the tests count from a baseline and not from zero.
    PrefsStore::Use(std::make_unique<CommitLog>(commits));
  }
  std::vector<std::set<std::string>> commits;
};

TEST_P(PurchaseQueryTest, QueryAnswersAndExecuteChangesExactlyWhatItSays) {
  const QueryCase& c = GetParam();
  TestGame& g = StartGame();
  // Calling an empty std::function throws, so rows without a setup must be skipped here.
  if (c.setup) c.setup(g);
  Progress::wallet().SetMoney(c.money);
  const CommandQuery query = QueryOf(c.buy, g.ui->Scene());
  // One side is made a std::string so that the texts are compared, never two character pointers,
  // and a failure shows the refusals by name.
  EXPECT_EQ(ToString(query.refusal), std::string(ToString(c.refusal)));
  if (!std::isnan(c.price)) {
    EXPECT_EQ(query.price, c.price);
  }

  // The baselines are taken after the setup, the money and the query, so the differences below
  // belong to the execution alone.
  const size_t commitsBefore = commits.size();
  const size_t dragonsBefore = g.Dragons(0).size();
  // A purchase raises one of these levels by one, so the sum grows by 1 whichever purchase the row
  // makes. For merges just the tier 1 level is included, so an allowed merge row has to be of tier
  // 1.
  const int32_t levelsBefore = g.balance->TruckSpawnedLevel() + g.balance->IncomeLevel() + g.balance->ArenaLevel() +
                               g.balance->Tier01MergeCostLevel();
  const CommandResult result = ExecuteOf(c.buy, g.ui->Scene());
  const int32_t levelsAfter = g.balance->TruckSpawnedLevel() + g.balance->IncomeLevel() + g.balance->ArenaLevel() +
                              g.balance->Tier01MergeCostLevel();
  EXPECT_EQ(result.done, query.allowed());
  if (!query.allowed()) {
    EXPECT_EQ(g.money(), c.money) << "a refused purchase charges nothing";
    EXPECT_EQ(levelsAfter, levelsBefore);
    EXPECT_EQ(g.Dragons(0).size(), dragonsBefore);
    EXPECT_EQ(commits.size(), commitsBefore) << "and commits nothing";
    return;
  }
  EXPECT_EQ(g.money(), c.money - query.price);
  EXPECT_EQ(levelsAfter, levelsBefore + 1);
  ASSERT_EQ(commits.size(), commitsBefore + 1) << "one purchase, one commit";
  EXPECT_EQ(commits.back().count(Constants::CURRENCY), 1u) << "the money goes with the level";
}

const double kAny = std::nan("");

// Pairs of rows mark the price boundary: a dragon at 10 is sold for exactly 10 and refused at 9.5,
// a merge at 5 is sold and at 4 refused. The rows refused for another reason have ample money, so
// the price cannot be the cause.
INSTANTIATE_TEST_SUITE_P(
    Situations, PurchaseQueryTest,
    ::testing::Values(QueryCase{"DragonAtItsPrice", Buy::AddDragon, 10, {}, Refusal::None, 10},
                      QueryCase{"DragonBelowItsPrice", Buy::AddDragon, 9.5, {}, Refusal::TooExpensive, 10},
                      QueryCase{"DragonWithEveryPathFull", Buy::AddDragon, 1000, FullArena, Refusal::NoRoom, 10},
                      QueryCase{"IncomeAtItsPrice", Buy::Income, 15, {}, Refusal::None, 15},
                      QueryCase{"IncomeMaxed", Buy::Income, 1e9, [](TestGame& g) { g.balance->setIncomeLevel(2); },
                                Refusal::Maxed, kAny},
                      QueryCase{"ArenaBelowItsPrice", Buy::Arena, 99, {}, Refusal::TooExpensive, 100},
                      QueryCase{"ArenaAtItsPrice", Buy::Arena, 100, {}, Refusal::None, 100},
                      QueryCase{"ArenaMaxed", Buy::Arena, 1e9, [](TestGame& g) { g.balance->setArenaLevel(1); },
                                Refusal::Maxed, kAny},
                      QueryCase{"MergeWithoutThree", Buy::Merge, 1e9, {}, Refusal::NoPair, kAny},
                      QueryCase{"MergeAtItsPrice", Buy::Merge, 5, ThreeOfTierOne, Refusal::None, 5},
                      QueryCase{"MergeBelowItsPrice", Buy::Merge, 4, ThreeOfTierOne, Refusal::TooExpensive, 5},
                      QueryCase{"MergeWhileOneIsUnderWay", Buy::Merge, 1e9,
                                [](TestGame& g) {
                                  ThreeOfTierOne(g);
                                  // The flag is set directly, with three dragons present and money
                                  // to spare, so it alone can cause the refusal.
                                  g.mergeController->IsMerging = true;
                                },
                                Refusal::Merging, 5}),
    [](const auto& p) { return std::string(p.param.name); });

// --- A click is one commit with everything it changed ---

struct ClickCase {
  const char* name;
  std::function<bool(TestGame&)> click;
  std::function<void(TestGame&)> setup;  // may be empty
  // Each listed key must be in the commit, but further keys do not fail the test.
  std::vector<std::string> keys;         // among the keys of the click's one commit
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickCommitTest : public GameTest, public ::testing::WithParamInterface<ClickCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    PrefsStore::Use(std::make_unique<CommitLog>(commits));
  }
  std::vector<std::set<std::string>> commits;
};

TEST_P(ClickCommitTest, EveryValueAClickChangesIsInItsOneCommit) {
  const ClickCase& c = GetParam();
  TestGame& g = StartGame();
  if (c.setup) c.setup(g);
  Progress::wallet().SetMoney(1000);
  // Counted after the money is set, so a commit made by the setup or by SetMoney is not taken for
  // the click's.
  const size_t before = commits.size();
  ASSERT_TRUE(c.click(g));
  ASSERT_EQ(commits.size(), before + 1);
  for (const std::string& key : c.keys) EXPECT_EQ(commits.back().count(key), 1u) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ClickCommitTest,
    ::testing::Values(ClickCase{"AddDragon",
                                [](TestGame& g) { return g.addTrackButton->button->Click(); },
                                {},
                                {Constants::CURRENCY, Constants::TRUCK_SPAWN_LEVEL,
                                 Constants::TrucksWithLevelCountKey(1)}},
                      ClickCase{"Income",
                                [](TestGame& g) { return g.incomeButton->button->Click(); },
                                {},
                                {Constants::CURRENCY, Constants::INCOME_LEVEL}},
                      ClickCase{"Arena",
                                [](TestGame& g) { return g.arenaButton->button->Click(); },
                                {},
                                {Constants::CURRENCY, Constants::ARENA_LEVEL, "CURRENT_CAMERA_POINT_INDEX"}},
                      ClickCase{"Merge",
                                [](TestGame& g) { return g.mergeButton->button->Click(); },
                                [](TestGame& g) {
                                  // The first play already has one tier 1 dragon, so two more make
                                  // the three a merge needs. Unlike ThreeOfTierOne, this setup
                                  // does not call CalculateMergeData itself.
                                  g.spawner->AddTrack(1, false);
                                  g.spawner->AddTrack(1, false);
                                },
                                {Constants::CURRENCY, Constants::TIER_01_MERGE_LEVEL, Constants::PENDING_MERGE_LEVEL}}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Whatever order the scene starts its components in ---

TEST_F(GameTest, TheClickThatFillsTheLastSlotBlocksTheButtonAndTheNextChargesNothing) {
  TestGame& g = StartGame();
  FullArena(g);
  TrackPath* last = g.arenas[0].paths.back();
  // Taking one dragon off a full arena leaves exactly one free place, on the last path.
  last->RemoveTrack(last->Trucks().back().Get());
  Progress::wallet().SetMoney(1000);
  g.ui->InitialiseButtons();
  ASSERT_TRUE(g.addTrackButton->button->Click());
  EXPECT_TRUE(last->IsFull()) << "the dragon was made";
  EXPECT_EQ(g.money(), 990);
  EXPECT_EQ(g.addTrackButton->State(), PurchaseButtonState::Blocked);
  EXPECT_FALSE(g.addTrackButton->button->Click());
  // Runs the command without the button, so the refusal does not rest on the button being blocked.
  const CommandResult again = Execute(AddDragonCommand(g.ui->Scene()));
  EXPECT_EQ(again.refusal, Refusal::NoRoom);
  EXPECT_EQ(g.money(), 990);
  // The dragons placed by FullArena did not raise the level; the one accepted click did.
  EXPECT_EQ(g.balance->TruckSpawnedLevel(), 1);
}

// --- Payments ---

TEST_F(GameTest, ThePaymentsOfOneFrameAreOneCommitAtItsEnd) {
  std::vector<std::set<std::string>> commits;
  PrefsStore::Use(std::make_unique<CommitLog>(commits));
  TestGame& g = StartGame();
  Dragon* second = g.AddDragon(g.arenas[0].paths[1]);
  Dragon* first = g.Dragons(0).front();
  // Both dragons start the same 0.05 short of their money point, so that they are paid in the same
  // frame.
  TestGame::PlaceBeforeMoneyPoint(first, 0.05f);
  TestGame::PlaceBeforeMoneyPoint(second, 0.05f);
  const double before = g.money();
  const size_t commitsBefore = commits.size();
  // -1 means that no payment came within the 10 steps allowed, and the checks below would then say
  // nothing.
  ASSERT_NE(g.StepUntilPaid(10), -1);
  EXPECT_EQ(g.money(), before + 2 * g.balance->Tier01Income()) << "two payments in the frame";
  ASSERT_EQ(commits.size(), commitsBefore + 1);
  EXPECT_EQ(commits.back().count(Constants::CURRENCY), 1u);
}

}  // namespace
}  // namespace Pelmora::Testing
