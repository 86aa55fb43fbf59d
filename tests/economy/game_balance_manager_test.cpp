// Prices, incomes, colours and level-ups of the balance manager, on a small table.

#include <gtest/gtest.h>

#include <limits>

#include "core/constants.h"
#include "economy/game_balance_manager.h"
#include "economy/upgrade_keys.h"
#include "platform/engine/instantiate.h"
#include "platform/log/log.h"
#include "support/engine_fixture.h"

namespace {

using Pelmora::Platform::Color;
using Pelmora::Platform::LogCapture;
using Pelmora::Platform::PrefsStore;
using Tiers = GameBalanceManager::Tiers;
namespace Constants = Pelmora::Constants;

// Runs the balance manager on a small price table and checks its prices, incomes, colours,
// level-ups and saved levels. MakeManager points a manager at the fixture's table and activates
// it, which loads the levels from the shared PrefsStore, so values put there beforehand arrive as
// saved levels. The ladders here are one to four entries long, so a few level-ups reach their
// ends. Another fixture makes managers with no table, and a final test covers the ID blocks of the
// levels.
GameBalanceData SmallTable() {
  GameBalanceData d;
  d.addTruckGradeCost = {10, 20, 40};
  d.incomeGradeCost = {5, 6, 7, 8};
  d.arenaGradeCost = {100, 200};
  d.tier01MergeCost = {1, 2};
  d.tier02MergeCost = {3};
  d.tier03MergeCost = {4};
  d.tier04MergeCost = {5, 6, 7};
  d.tier01StartIncome = 0.1f;
  d.tier01AddIncomeOnGrade = 0.1f;
  d.tier05StartIncome = 100;
  d.tier05AddIncomeOnGrade = 2.5f;
  d.tier02mergeColor = {0, 1, 0, 1};
  d.tier05mergeColor = {0, 0, 1, 1};
  d.tier01moneyColor = {1, 0, 0, 1};
  d.tier05moneyColor = {0.5f, 0.5f, 0.5f, 1};
  return d;
}

class BalanceTest : public Pelmora::Testing::EngineTest {
 protected:
  // A manager made the way the scene makes it: fields first, then Awake loads the levels.
  GameBalanceManager* MakeManager(bool enableSave = true) {
    auto* go = scene().CreateGameObject("Balance");
    go->SetActive(false);
    auto* m = go->AddComponent<GameBalanceManager>();
    m->balanceData = &table;
    m->enableSave = enableSave;
    go->SetActive(true);
    return m;
  }
  // The manager refers to this object through a pointer. Tests that need other prices change it
  // before calling MakeManager.
  GameBalanceData table = SmallTable();
};

TEST_F(BalanceTest, FreshStoreStartsEveryLevelAtZero) {
  auto* m = MakeManager();
  EXPECT_EQ(m->TruckSpawnGradeCost(), 10);
  EXPECT_EQ(m->IncomeGradeCost(), 5);
  EXPECT_EQ(m->ArenaGradeCost(), 100);
  EXPECT_EQ(m->Tier01MergeCost(), 1);
  EXPECT_FALSE(m->IsIncomeMaxed());
  EXPECT_FALSE(m->IsArenaMaxed());
}

TEST_F(BalanceTest, DragonPricePastTheTableGrowsByHalfTruncatedEachStep) {
  auto* m = MakeManager();
  // Levels 0 to 2 read the table, and level 3, the first past it, still costs the last entry, 40.
  // Each later level multiplies by 1.5 and drops the fraction: 135 gives 202.5, so 202, then 303,
  // then 454.5, so 454.
  const double expected[] = {10, 20, 40, 40, 60, 90, 135, 202, 303, 454};
  for (int level = 0; level < 10; ++level) {
    m->setTruckSpawnedLevel(level);
    EXPECT_EQ(m->GetTruckSpawnGradeCost(), expected[level]) << "level " << level;
  }
}

TEST_F(BalanceTest, DragonPriceStopsAtTheLargestInteger) {
  // With one entry, level 1 repeats it and growth starts at level 2: 0.5, then 0.75, then 1.125
  // times the largest value at level 3. That no longer fits in int64_t, so the price is held at
  // the maximum.
  table.addTruckGradeCost = {std::numeric_limits<int64_t>::max() / 2};
  auto* m = MakeManager();
  m->setTruckSpawnedLevel(3);
  EXPECT_EQ(m->GetTruckSpawnGradeCost(), static_cast<double>(std::numeric_limits<int64_t>::max()));
  // The price must hold here too and not wrap to a negative number. Growing it one step per level
  // without stopping at the ceiling would take about two billion steps.
  m->setTruckSpawnedLevel(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(m->GetTruckSpawnGradeCost(), static_cast<double>(std::numeric_limits<int64_t>::max()));
  EXPECT_GT(m->GetTruckSpawnGradeCost(), 0);
}

TEST_F(BalanceTest, IncomeLevelStopsAtTheLastIndexAndStillSaves) {
  auto* m = MakeManager();
  // Four prices have indexes 0 to 3, so three level-ups reach the last one.
  for (int level = 0; level < 3; ++level) {
    EXPECT_FALSE(m->IsIncomeMaxed()) << level;
    m->LevelUpIncome();
  }
  EXPECT_TRUE(m->IsIncomeMaxed());
  EXPECT_EQ(m->IncomeLevel(), 3);
  // Plants a value the manager did not write. The level is already 3, so only a save made by the
  // refused level-up can turn the stored 99 back into 3.
  PrefsStore::SetInt(Constants::INCOME_LEVEL, 99);
  m->LevelUpIncome();
  EXPECT_EQ(m->IncomeLevel(), 3);
  EXPECT_EQ(PrefsStore::GetInt(Constants::INCOME_LEVEL), 3) << "saved although it did not change";
  EXPECT_EQ(PrefsStore::backend().PendingCount(), 0u) << "and flushed";
}

TEST_F(BalanceTest, ArenaOfOneEntryIsMaxedFromTheStart) {
  // With one entry the last index is 0, which is where a fresh level already stands, so a level-up
  // has nowhere to go.
  table.arenaGradeCost = {100};
  auto* m = MakeManager();
  EXPECT_TRUE(m->IsArenaMaxed());
  m->LevelUpArena();
  EXPECT_EQ(m->ArenaLevel(), 0);
}

TEST_F(BalanceTest, MergePriceStaysAtTheLastEntryWhileTheLevelCounts) {
  auto* m = MakeManager();
  // Tier 1 has two prices, {1, 2}. Its level goes on to 4 while the price stays at index 1; merge
  // levels are not stopped at the table's end as income and arena levels are.
  for (int i = 0; i < 4; ++i) m->LevelUpMergeTier(Tiers::Tier1);
  EXPECT_EQ(m->Tier01MergeCostLevel(), 4);
  EXPECT_EQ(m->Tier01MergeCost(), 2);
  m->LevelUpMergeTier(Tiers::Tier4);
  // One level-up takes tier 4 to index 1 of {5, 6, 7}. The four level-ups of tier 1 have no effect
  // on it.
  EXPECT_EQ(m->Tier04MergeCost(), 6);
}

TEST_F(BalanceTest, MergeOfTierFiveChangesNoLevelButWritesAllSeven) {
  auto* m = MakeManager();
  m->LevelUpMergeTier(Tiers::Tier5);
  // 17 is none of the named tiers and must leave the levels alone as well.
  m->LevelUpMergeTier(static_cast<Tiers>(17));
  for (const char* key :
       {Constants::TRUCK_SPAWN_LEVEL, Constants::INCOME_LEVEL, Constants::ARENA_LEVEL, Constants::TIER_01_MERGE_LEVEL,
        Constants::TIER_02_MERGE_LEVEL, Constants::TIER_03_MERGE_LEVEL, Constants::TIER_04_MERGE_LEVEL}) {
    EXPECT_TRUE(PrefsStore::HasKey(key)) << key;
    // The default of -1 differs from the expected 0, so a key that was not written cannot pass.
    EXPECT_EQ(PrefsStore::GetInt(key, -1), 0) << key;
  }
}

// Incomes are a float product rounded, then a float sum rounded: a fused multiply-add rounds
// once and gives other values (start 1, add 0.1, level 9 would be 1.8999999761581421).
struct IncomeCase {
  const char* name;
  float start, add;
  int32_t level;
  double income;
  friend void PrintTo(const IncomeCase& c, std::ostream* os) { *os << c.name; }
};

class IncomeTest : public BalanceTest, public ::testing::WithParamInterface<IncomeCase> {};

TEST_P(IncomeTest, IsComputedInSinglePrecision) {
  const IncomeCase& c = GetParam();
  table.tier02StartIncome = c.start;
  table.tier02AddIncomeOnGrade = c.add;
  auto* m = MakeManager();
  m->setIncomeLevel(c.level);
  // The income is start + level * add, each operation rounded to float and the result widened to
  // double. For 0.1f, 0.1f and level 2 that is 0.30000001192092896, where double arithmetic on the
  // same floats would give about 0.3000000045, so the comparison is exact on purpose.
  EXPECT_EQ(m->Tier02Income(), c.income);
}

INSTANTIATE_TEST_SUITE_P(Tiers, IncomeTest,
                         ::testing::Values(IncomeCase{"TenthAtLevelTwo", 0.1f, 0.1f, 2, 0.30000001192092896},
                                           IncomeCase{"HundredAtLevelTwo", 100, 2.5f, 2, 105.0},
                                           IncomeCase{"EmptyTier", 0, 0, 2, 0.0},
                                           IncomeCase{"OneAndNineTenthsNotFused", 1, 0.1f, 9, 1.9000000953674316}),
                         [](const ::testing::TestParamInfo<IncomeCase>& p) { return std::string(p.param.name); });

TEST_F(BalanceTest, ColoursByTierWithWhiteOutsideTheTable) {
  auto* m = MakeManager();
  // A merge takes the colour of the next tier: Tier1 reads tier02mergeColor and Tier4 reads
  // tier05mergeColor. Tier5 has no next tier and gets white.
  EXPECT_EQ(m->GetMergeColorByTier(Tiers::Tier1), (Color{0, 1, 0, 1}));
  EXPECT_EQ(m->GetMergeColorByTier(Tiers::Tier4), (Color{0, 0, 1, 1}));
  EXPECT_EQ(m->GetMergeColorByTier(Tiers::Tier5), Color::white());
  // Money colours are not shifted: each tier here reads its own entry.
  EXPECT_EQ(m->GetMoneyColorByTier(Tiers::Tier1), (Color{1, 0, 0, 1}));
  EXPECT_EQ(m->GetMoneyColorByTier(Tiers::Tier5), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(m->GetMoneyColorByTier(static_cast<Tiers>(5)), Color::white());
  EXPECT_EQ(m->GetMoneyColorByTier(static_cast<Tiers>(-1)), Color::white());
}

TEST_F(BalanceTest, LevelsComeBackFromTheStore) {
  {
    auto* m = MakeManager();
    m->LevelUpTruckSpawn();
    m->LevelUpTruckSpawn();
    m->LevelUpIncome();
    m->LevelUpArena();
    m->LevelUpMergeTier(Tiers::Tier3);
  }
  // A second manager on the same store. Nothing called SaveData, so the levels can only have come
  // from the saves that the level-ups made.
  auto* again = MakeManager();
  EXPECT_EQ(again->TruckSpawnedLevel(), 2);
  EXPECT_EQ(again->IncomeLevel(), 1);
  EXPECT_EQ(again->ArenaLevel(), 1);
  EXPECT_EQ(again->Tier03MergeCostLevel(), 1);
  EXPECT_EQ(again->Tier01MergeCostLevel(), 0);
}

TEST_F(BalanceTest, WithSaveOffLevelsStartAtZeroAndTheNextSaveOverwrites) {
  PrefsStore::SetInt(Constants::INCOME_LEVEL, 2);
  PrefsStore::SetInt(Constants::TRUCK_SPAWN_LEVEL, 9);
  auto* m = MakeManager(false);
  EXPECT_EQ(m->IncomeLevel(), 0);
  EXPECT_EQ(m->TruckSpawnedLevel(), 0);
  // With enableSave off the stored levels are not loaded, but SaveData still writes, so the zeros
  // replace the stored 2 and 9.
  m->SaveData();
  EXPECT_EQ(PrefsStore::GetInt(Constants::INCOME_LEVEL), 0);
  EXPECT_EQ(PrefsStore::GetInt(Constants::TRUCK_SPAWN_LEVEL), 0);
}

TEST_F(BalanceTest, StoredLevelsTheTableCannotPriceAreBroughtIntoRange) {
  // The last indexes are 3 for income and 1 for arena, so 50 becomes 3 and 7 becomes 1. The
  // negative levels must price at the first entry, 10 and 3.
  PrefsStore::SetInt(Constants::INCOME_LEVEL, 50);
  PrefsStore::SetInt(Constants::ARENA_LEVEL, 7);
  PrefsStore::SetInt(Constants::TRUCK_SPAWN_LEVEL, -4);
  PrefsStore::SetInt(Constants::TIER_02_MERGE_LEVEL, -1);
  auto* m = MakeManager();
  EXPECT_EQ(m->IncomeLevel(), 3);
  EXPECT_EQ(m->IncomeGradeCost(), 8);
  EXPECT_EQ(m->ArenaLevel(), 1);
  EXPECT_EQ(m->ArenaGradeCost(), 200);
  EXPECT_EQ(m->TruckSpawnGradeCost(), 10);
  EXPECT_EQ(m->Tier02MergeCost(), 3);
  // A level set past the table by hand still prices at the last entry.
  m->setArenaLevel(12);
  EXPECT_EQ(m->ArenaGradeCost(), 200);
}

TEST_F(BalanceTest, ACopyMadeWithInstantiateKeepsTheTable) {
  // The copy has to refer to the same table object as the original, not to none or to a duplicate.
  auto* copy = Pelmora::Platform::Instantiate(MakeManager());
  EXPECT_EQ(copy->balanceData.Get(), &table);
  EXPECT_EQ(copy->IncomeGradeCost(), 5);
}

// A manager whose table was never set, made each way the game can make one.
struct MissingTableCase {
  const char* name;
  GameBalanceManager* (*make)(Pelmora::Platform::Scene& scene);
  friend void PrintTo(const MissingTableCase& c, std::ostream* os) { *os << c.name; }
};

class BalanceMissingTableTest : public BalanceTest, public ::testing::WithParamInterface<MissingTableCase> {};

TEST_P(BalanceMissingTableTest, IsReportedOnceAndPricesEveryPurchaseOutOfReach) {
  // Both levels lie past the ends of SmallTable, 1 and 3, so finding them unchanged below shows
  // that nothing was clamped.
  PrefsStore::SetInt(Constants::ARENA_LEVEL, 2);
  PrefsStore::SetInt(Constants::INCOME_LEVEL, 7);
  // Capturing starts before the manager is made, because the report is expected during its
  // creation.
  LogCapture log;
  GameBalanceManager* m = GetParam().make(scene());
  ASSERT_NE(m, nullptr);
  const std::string message = "GameBalanceManager on \"Balance\" has no balance table: every purchase is out of reach";
  EXPECT_EQ(log.Count(message), 1) << ::testing::PrintToString(log.messages());
  const double outOfReach = static_cast<double>(std::numeric_limits<int64_t>::max());
  for (double price : {m->GetTruckSpawnGradeCost(), m->IncomeGradeCost(), m->ArenaGradeCost(), m->Tier01MergeCost(),
                       m->Tier02MergeCost(), m->Tier03MergeCost(), m->Tier04MergeCost()}) {
    EXPECT_EQ(price, outOfReach);
  }
  EXPECT_TRUE(m->IsIncomeMaxed());
  EXPECT_TRUE(m->IsArenaMaxed());
  EXPECT_EQ(m->Tier05Income(), 0);
  EXPECT_EQ(m->GetMoneyColorByTier(Tiers::Tier3), Color::white());
  EXPECT_EQ(m->ArenaLevel(), 2) << "the saved levels are kept, not cut to a table that is not there";
  EXPECT_EQ(m->IncomeLevel(), 7);
  // Neither the price reads above nor further frames may repeat the report.
  Step(2);
  EXPECT_EQ(log.Count(message), 1);
}

const MissingTableCase kMissingTable[] = {
    {"AddComponentOnActiveObject",
     [](Pelmora::Platform::Scene& s) { return s.CreateGameObject("Balance")->AddComponent<GameBalanceManager>(); }},
    {"InstantiateOfATemplate",
     [](Pelmora::Platform::Scene& s) {
       auto* go = s.CreateGameObject("Balance");
       // The template stays inactive and is not activated later, so the single expected report
       // comes from the copy when it is switched on.
       go->SetActive(false);
       auto* templ = go->AddComponent<GameBalanceManager>();
       auto* copy = Pelmora::Platform::Instantiate(templ);
       copy->gameObject()->SetActive(true);
       return copy;
     }},
};
INSTANTIATE_TEST_SUITE_P(Creation, BalanceMissingTableTest, ::testing::ValuesIn(kMissingTable),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ConstantsTest, IdBlocksByLevel) {
  // Blocks start 30 apart, at (level - 1) * 30, so level 3 starts at 60. Levels outside 1 to 5
  // give -1.
  const std::pair<int, int> cases[] = {{1, 0}, {2, 30}, {3, 60}, {4, 90}, {5, 120}, {0, -1}, {6, -1}, {-3, -1}};
  for (auto [level, start] : cases) EXPECT_EQ(Constants::GetIDStartIndexByLevel(level), start) << level;
  EXPECT_EQ(Constants::GetIDStartIndexByLevel(5), Constants::LEVEL_5_IDS_STARTS_FROM);
}

}  // namespace
