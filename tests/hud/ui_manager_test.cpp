// The HUD controller: the money in the store, the buttons against the money, full paths and
// maxed levels, and the four purchases with their effects.

#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.h"
#include "core/math_helper.h"
#include "economy/upgrade_keys.h"
#include "effects/global_speed_controller.h"
#include "platform/prefs/prefs_store.h"
#include "platform/text/culture.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Dragon = Truck::Dragon;

// In the unnamed namespace, so the function of the same name in the purchase button tests does not
// clash when both are linked together.
bool Shown(const Component* c) { return c->gameObject()->activeSelf(); }

// --- The money in the store ---

struct LoadCase {
  // Also the suffix of the test's name, so it may hold only letters, digits and underscores and
  // must be unique within its suite.
  const char* name;
  const char* stored;     // null: nothing stored
  const char* separator;  // the device's decimal separator
  // When false, the stored text is not read and the start money counts.
  bool enableSave;
  double expected;  // with a start money of 7
};
// Cases print as their names.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Being both a GameTest and parameterised, it gives each case a fresh game fixture together with
// its parameter.
class MoneyLoadTest : public GameTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(MoneyLoadTest, ReadsTheStoredMoneyOrFallsBackToTheStartMoney) {
  const LoadCase& c = GetParam();
  // Store and culture have to be set before StartGame, because the money is read once as the game
  // starts.
  if (c.stored) PrefsStore::SetString(Constants::CURRENCY, c.stored);
  Culture::SetCurrent({c.separator, "-"});
  TestGameOptions options;
  options.startMoneyAmount = 7;
  options.enableSave = c.enableSave;
  TestGame& g = StartGame(options);
  EXPECT_EQ(g.money(), c.expected);
}

// A decimal point is read under either culture. A comma is accepted only where it is the device's
// separator; elsewhere "1234,5" falls back to 7 and is not taken for 12345 or 1234. The 17-digit
// value lies above 2^53, where doubles are 2 apart, but it is even and so has an exact double.
INSTANTIATE_TEST_SUITE_P(
    Texts, MoneyLoadTest,
    ::testing::Values(LoadCase{"NothingStored", nullptr, ".", true, 7}, LoadCase{"NotANumber", "twelve", ".", true, 7},
                      LoadCase{"Empty", "", ".", true, 7}, LoadCase{"PointSave", "1234.5", ".", true, 1234.5},
                      LoadCase{"PointSaveUnderCommaCulture", "1234.5", ",", true, 1234.5},
                      LoadCase{"OlderCommaSaveUnderCommaCulture", "1234,5", ",", true, 1234.5},
                      LoadCase{"NegativeOlderCommaSave", "-5,25", ",", true, -5.25},
                      LoadCase{"CommaSaveUnderPointCulture", "1234,5", ".", true, 7},
                      LoadCase{"SeventeenDigits", "12345678901234568", ".", true, 12345678901234568.0},
                      LoadCase{"Exponent", "1.5e+20", ".", true, 1.5e20}, LoadCase{"SavingOff", "50", ".", false, 7}),
    [](const auto& p) { return std::string(p.param.name); });

class MoneySaveTest : public GameTest, public ::testing::WithParamInterface<double> {};

// Whatever the device's culture, the money reads back exactly as it was.
TEST_P(MoneySaveTest, SavedMoneyReadsBackToTheSameDouble) {
  // A comma culture is the hard case: number text made for display would hold a comma, while the
  // saved text must not.
  Culture::SetCurrent({",", "-"});
  TestGame& g = StartGame();
  g.moneyCounter->setMoney(GetParam());
  g.ui->SaveData();
  std::string stored = PrefsStore::GetString(Constants::CURRENCY);
  EXPECT_EQ(stored.find(','), std::string::npos) << stored;
  // Checks the text by itself first, so a failure tells a bad save format from a bad start of the
  // second game.
  auto back = UIManager::MoneyFromText(stored);
  ASSERT_TRUE(back.has_value()) << stored;
  EXPECT_EQ(*back, GetParam()) << stored;
  // The first game has to be gone before the second starts. Only the store carries the money
  // across.
  game.reset();
  TestGame& again = StartGame();
  EXPECT_EQ(again.money(), GetParam());
}

// 0.1 + 0.2 is not the double nearest to 0.3 and needs 17 significant digits to come back
// unchanged, so a shorter format would fail here. Cases are named by index because a number's text
// may hold a point or a minus sign, which test names do not allow.
INSTANTIATE_TEST_SUITE_P(Values, MoneySaveTest,
                         ::testing::Values(0.0, 1.5, 0.1 + 0.2, 123456789012345.67, 1e20 / 3, -42.125),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(GameTest, WithSavingOffEveryChangeStillOverwritesTheStoredMoney) {
  PrefsStore::SetString(Constants::CURRENCY, "50");
  TestGameOptions options;
  options.startMoneyAmount = 7;
  options.enableSave = false;
  TestGame& g = StartGame(options);
  // The game began with 7 and not the stored 50, so the sum is 8. Switching saving off stops the
  // reading at the start, not this write.
  g.ui->AddMoney(1);
  EXPECT_EQ(PrefsStore::GetString(Constants::CURRENCY), "8");
}

TEST_F(GameTest, MoneyEqualToAPriceLeavesExactlyZero) {
  TestGameOptions options;
  options.startMoneyAmount = 10;
  TestGame& g = StartGame(options);
  // The first dragon costs 10, so a price equal to the money counts as affordable, and the
  // subtraction has to end at 0 with no remainder.
  EXPECT_TRUE(g.addTrackButton->button->Click());
  EXPECT_EQ(g.money(), 0);
  EXPECT_EQ(PrefsStore::GetString(Constants::CURRENCY), "0");
  EXPECT_FALSE(g.ui->ConsumeMoney(1)) << "a refused charge";
  EXPECT_EQ(g.money(), 0);
}

TEST_F(GameTest, MoneyTextUsesTheFlooredFormat) {
  using HCPelmoraCore::MathHelper;
  const double amount = 12.75;
  // Guards the test itself: if the two formats gave the same text for 12.75, the check on the
  // money text could not tell which one was used.
  ASSERT_NE(MathHelper::ToAmericanMoneyStringFormat(amount, 1, 1, true),
            MathHelper::ToAmericanMoneyStringFormat(amount, 1, 1, false));
  TestGameOptions options;
  options.startMoneyAmount = amount;
  TestGame& g = StartGame(options);
  EXPECT_EQ(g.moneyText->text, MathHelper::ToAmericanMoneyStringFormat(amount, 1, 1, true));
  // Prices go through the other format, the one that is not floored.
  EXPECT_EQ(g.incomeButton->costText->text, MathHelper::ToAmericanMoneyStringFormat(15, 1, 1, false));
}

// A refresh writes every price anew: a changed price, or a changed culture, shows at once.
TEST_F(GameTest, PriceTextsFollowThePriceAndTheCulture) {
  TestGameOptions options;
  // Two prices each, in opposite order, so that buying a dragon moves its price from 2500 to 1500
  // and the text has to change.
  options.balance.arenaGradeCost = {1500, 2500};
  options.balance.addTruckGradeCost = {2500, 1500};
  options.startMoneyAmount = 5000;
  TestGame& g = StartGame(options);
  EXPECT_EQ(g.arenaButton->costText->text, "1.5K");
  EXPECT_EQ(g.addTrackButton->costText->text, "2.5K");
  Culture::SetCurrent({",", "-"});
  // Adding 0 leaves the money alone but still refreshes the buttons. Changing the culture does not
  // touch the texts by itself.
  g.ui->AddMoney(0);
  EXPECT_EQ(g.arenaButton->costText->text, "1,5K");
  ASSERT_TRUE(g.addTrackButton->button->Click());
  EXPECT_EQ(g.addTrackButton->costText->text, "1,5K") << "the next dragon's price";
  // Neither price nor culture changes after this, so a refresh that skipped prices it had already
  // written would leave the foreign text standing.
  g.addTrackButton->costText->text = "written elsewhere";
  g.ui->AddMoney(0);
  EXPECT_EQ(g.addTrackButton->costText->text, "1,5K");
}

// --- The buttons against the money ---

struct StateCase {
  const char* name;
  double money;
  // The expected clicks follow from the default prices of 10 for a dragon, 15 for an income
  // upgrade and 100 for an arena.
  bool add, income, arena;  // interactable
};
// Cases print as their names.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Each amount gets a game of its own, so the states come from the start of the game and not from
// an earlier purchase.
class ButtonStateTest : public GameTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ButtonStateTest, EachPurchaseIsClickableExactlyWhenItsPriceIsAffordable) {
  const StateCase& c = GetParam();
  TestGameOptions options;
  options.startMoneyAmount = c.money;
  TestGame& g = StartGame(options);
  EXPECT_EQ(g.addTrackButton->button->interactable, c.add);
  EXPECT_EQ(g.incomeButton->button->interactable, c.income);
  EXPECT_EQ(g.arenaButton->button->interactable, c.arena);
  EXPECT_EQ(Shown(g.addTrackButton->upgradeArrow.Get()), c.add);
  // Too little money only deactivates the button. The blocked text is kept for full paths, even at
  // a money of 0.
  EXPECT_FALSE(Shown(g.addTrackButton->cannotbeActiveBecauseOfArenaText.Get()));
  EXPECT_EQ(g.addTrackButton->levelText->text, "level 1");
  EXPECT_EQ(g.incomeButton->costText->text, "15");
  EXPECT_EQ(g.arenaButton->costText->text, "100");
}

INSTANTIATE_TEST_SUITE_P(Money, ButtonStateTest,
                         ::testing::Values(StateCase{"Nothing", 0, false, false, false},
                                           StateCase{"JustUnderADragon", 9.99, false, false, false},
                                           StateCase{"ADragon", 10, true, false, false},
                                           StateCase{"AnIncomeUpgrade", 15, true, true, false},
                                           StateCase{"AnArena", 100, true, true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameTest, FullPathsBlockTheAddButtonUntilTheArenaGrowsAndTheMoneyChanges) {
  TestGameOptions options;
  // With one place per path the two paths of arena 0 hold two dragons: the one the game starts
  // with and the one bought below.
  options.pathCapacity = 1;
  options.startMoneyAmount = 1000;
  TestGame& g = StartGame(options);
  ASSERT_TRUE(g.addTrackButton->button->Click());
  ASSERT_EQ(g.Dragons().size(), 2u) << "both paths of arena 0 are full";
  // The room on the paths is checked in the refresh that follows a change of money, so a change of
  // 0 is enough to trigger it.
  g.ui->AddMoney(0);
  EXPECT_FALSE(g.addTrackButton->button->interactable) << "blocked though affordable";
  EXPECT_TRUE(Shown(g.addTrackButton->cannotbeActiveBecauseOfArenaText.Get()));
  EXPECT_FALSE(Shown(g.addTrackButton->costText.Get()));

  // The upgrade brings one dragon to each path, so a capacity of 1 would be used up again at once;
  // 2 leaves one place free on each.
  for (TrackPath* p : g.arenas[1].paths) p->maxTracksCount = 2;  // the next arena has room
  ASSERT_TRUE(g.arenaButton->button->Click());
  EXPECT_TRUE(Shown(g.addTrackButton->cannotbeActiveBecauseOfArenaText.Get())) << "not re-checked by the upgrade";
  g.ui->AddMoney(0);
  // After 10 for the dragon and 100 for the arena, 890 is left, so money does not hold the button
  // back.
  EXPECT_TRUE(g.addTrackButton->button->interactable);
  EXPECT_FALSE(Shown(g.addTrackButton->cannotbeActiveBecauseOfArenaText.Get()));
}

struct MaxedCase {
  const char* name;
  const char* key;
  // The stored levels count from 0 while the button's text counts from 1: level 2 reads "level 3".
  int32_t level;
  bool income;  // else the arena button
};
// Cases print as their names.
void PrintTo(const MaxedCase& c, std::ostream* os) { *os << c.name; }

class MaxedTest : public GameTest, public ::testing::WithParamInterface<MaxedCase> {};

TEST_P(MaxedTest, TheLastLevelShowsTheMaxedStateWhateverTheMoney) {
  const MaxedCase& c = GetParam();
  PrefsStore::SetInt(c.key, c.level);
  TestGameOptions options;
  // Far above the prices, so a button that is not clickable can only be so because of its level.
  options.startMoneyAmount = 1e9;
  TestGame& g = StartGame(options);
  // The cast gives both arms of the conditional the common base type; without it two different
  // button pointers would meet there.
  LevelUpgradeButton* b = c.income ? static_cast<LevelUpgradeButton*>(g.incomeButton) : g.arenaButton;
  EXPECT_FALSE(b->button->interactable);
  EXPECT_TRUE(b->maxedText->activeSelf());
  EXPECT_FALSE(Shown(b->costText.Get()));
  EXPECT_FALSE(Shown(b->levelText.Get()));
  EXPECT_EQ(b->levelText->text, "level " + std::to_string(c.level + 1)) << "written, kept hidden";
  EXPECT_FALSE(b->button->Click());
}

// 2 is the last income level and 1 the last arena in the default balance. A balance with more
// levels would need other numbers here.
INSTANTIATE_TEST_SUITE_P(Levels, MaxedTest,
                         ::testing::Values(MaxedCase{"Income", Constants::INCOME_LEVEL, 2, true},
                                           MaxedCase{"Arena", Constants::ARENA_LEVEL, 1, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- The purchases ---

TEST_F(GameTest, AddDragonChargesRaisesTheLevelAndTheSpawnerPlacesTheDragon) {
  TestGameOptions options;
  options.startMoneyAmount = 25;
  TestGame& g = StartGame(options);
  ASSERT_TRUE(g.addTrackButton->button->Click());
  // 25 - 10 = 15, which the next price of 20 exceeds, so the same click also takes the button out
  // of use.
  EXPECT_EQ(g.money(), 15);
  EXPECT_EQ(g.balance->TruckSpawnedLevel(), 1);
  // Written to the store by the purchase itself, with no separate save.
  EXPECT_EQ(PrefsStore::GetInt(Constants::TRUCK_SPAWN_LEVEL), 1);
  EXPECT_EQ(g.Dragons().size(), 2u);
  EXPECT_EQ(g.addTrackButton->levelText->text, "level 2");
  EXPECT_EQ(g.addTrackButton->costText->text, "20");
  EXPECT_FALSE(g.addTrackButton->button->interactable) << "15 < 20";
}

TEST_F(GameTest, IncomeUpgradeChargesAndRaisesTheIncome) {
  TestGameOptions options;
  options.startMoneyAmount = 15;
  TestGame& g = StartGame(options);
  ASSERT_TRUE(g.incomeButton->button->Click());
  // The money equals the price of 15, so the charge leaves 0 and the next upgrade costs 30.
  EXPECT_EQ(g.money(), 0);
  EXPECT_EQ(g.balance->IncomeLevel(), 1);
  EXPECT_EQ(g.balance->Tier01Income(), 1.5);
  EXPECT_EQ(g.incomeButton->levelText->text, "level 2");
  EXPECT_EQ(g.incomeButton->costText->text, "30");
}

TEST_F(GameTest, ArenaUpgradeMovesTheUnitsPathByPathAndRunsEveryArenaListener) {
  TestGameOptions options;
  options.startMoneyAmount = 100;
  TestGame& g = StartGame(options);
  // Path 1 holds the first dragon; add two to path 0 and one more to path 1.
  std::vector<std::vector<Truck::Truck*>> before(2);
  g.AddDragon(g.arenas[0].paths[0], 1);
  g.AddDragon(g.arenas[0].paths[0], 2);
  g.AddDragon(g.arenas[0].paths[1], 3);
  for (size_t i = 0; i < 2; ++i) {
    for (const auto& t : g.arenas[0].paths[i]->Trucks()) before[i].push_back(t.Get());
  }
  // The fire has to be running before the upgrade, or finding it stopped afterwards would prove
  // nothing; the 61 frames give it time to get going.
  g.fire->StartWork();
  Step(61);
  ASSERT_TRUE(g.fire->isWorking());
  g.moneyCounter->setMoney(100);  // what the dragons earned meanwhile aside

  ASSERT_TRUE(g.arenaButton->button->Click());
  EXPECT_EQ(g.money(), 0);
  EXPECT_EQ(g.balance->ArenaLevel(), 1);
  for (size_t i = 0; i < 2; ++i) {
    // The units leave the old path's list as they join the new one, so none is counted in both
    // arenas.
    EXPECT_TRUE(g.arenas[0].paths[i]->Trucks().empty());
    std::vector<Truck::Truck*> after;
    for (const auto& t : g.arenas[1].paths[i]->Trucks()) after.push_back(t.Get());
    EXPECT_EQ(after, before[i]) << "path " << i << ", first unit first";
  }
  for (Dragon* d : g.Dragons()) EXPECT_TRUE(d->isChangingPathSpline()) << "they fly over";
  EXPECT_EQ(g.cameraMover->pointIndex(), 1);
  EXPECT_EQ(g.cameraManager->CurrentCameraPointIndex(), 0) << "its own view count: none reached before";
  // A single event for the upgrade. Its number is the new arena level counted from 0, and it is
  // given as int64_t to match the type of the reported parameter.
  ASSERT_EQ(g.recorder->appEvents().size(), 1u);
  EXPECT_EQ(g.recorder->appEvents()[0].name, "change_village_to");
  EXPECT_EQ(g.recorder->appEvents()[0].parameters, (AnalyticsParams{{"village_number", int64_t{1}}}));
  EXPECT_EQ(g.arenaButton->levelText->text, "level 2");
  EXPECT_TRUE(g.arenaButton->maxedText->activeSelf()) << "the last arena";
  EXPECT_TRUE(g.speedChanger->dontChangeSpeed()) << "the boost is locked";
  EXPECT_FALSE(g.fire->isWorking());
  EXPECT_EQ(log.Count("TurnOff Fire Distributor"), 1);
}

TEST_F(GameTest, ArenaUpgradeWithoutAnAnalyticsComponentReportsNothing) {
  TestGameOptions options;
  options.startMoneyAmount = 100;
  // The recorder is still there, so an empty list shows that nothing was sent, while the new arena
  // level shows that the upgrade does not depend on analytics.
  options.withAnalytics = false;
  TestGame& g = StartGame(options);
  ASSERT_TRUE(g.arenaButton->button->Click());
  EXPECT_EQ(g.balance->ArenaLevel(), 1);
  EXPECT_TRUE(g.recorder->appEvents().empty());
}

// Units of a path that the next arena lacks go to its last path.
TEST_F(GameTest, ArenaWithFewerPathsTakesTheExtraUnitsOnItsLastPath) {
  TestGameOptions options;
  options.startMoneyAmount = 100;
  TestGame& g = StartGame(options, false);
  Step(1);
  // Cut after the first frame, when the game is running, so that path 1 of the old arena has no
  // counterpart in the next.
  g.arenas[1].set->trackPathes.resize(1);
  Dragon* a = g.AddDragon(g.arenas[0].paths[0], 1);
  // Paths are moved in order: the dragon of path 0 comes first, then those of path 1 are added
  // behind it on the one path that is left.
  std::vector<Truck::Truck*> expected{a};
  for (const auto& t : g.arenas[0].paths[1]->Trucks()) expected.push_back(t.Get());
  ASSERT_TRUE(g.arenaButton->button->Click());
  std::vector<Truck::Truck*> after;
  for (const auto& t : g.arenas[1].paths[0]->Trucks()) after.push_back(t.Get());
  EXPECT_EQ(after, expected);
}

class MergePurchaseTest : public GameTest {
 protected:
  // Three tier-4 dragons beside the first tier-1 one; merging tier 4 costs 5.
  TestGame& Start(double money) {
    TestGameOptions options;
    options.startMoneyAmount = money;
    StartGame(options);
    // They come straight from the spawner and are not bought, so the money stays at the amount the
    // test asked for.
    for (int i = 0; i < 3; ++i) game->spawner->AddTrack(4, false);
    return *game;
  }
  // Counts the dragons in play at this moment, which lets the merge tests notice the frame in
  // which the old ones go and the new one comes.
  int CountLevel(int32_t level) {
    int n = 0;
    for (Dragon* d : game->Dragons()) n += d->Level == level ? 1 : 0;
    return n;
  }
};

TEST_F(MergePurchaseTest, TierFourMergeShowsTierFiveThenMergesAfter2400msAndMakesItsDragon350msLater) {
  TestGame& g = Start(10);
  // Tier 4 is the only tier with three dragons, as there is just one of tier 1.
  ASSERT_EQ(g.mergeController->CurrentMergeLevel(), 4);
  ASSERT_TRUE(g.mergeButton->button->interactable);
  ASSERT_TRUE(g.mergeButton->button->Click());
  EXPECT_EQ(g.money(), 5);
  EXPECT_TRUE(g.mergeController->IsMerging);
  EXPECT_FALSE(g.mergeButton->button->interactable) << "the charge's refresh shows it deactivated";
  // Each tier keeps a cost level of its own, and the merge raises that of the tier merged, not of
  // the tier made.
  EXPECT_EQ(g.balance->Tier04MergeCostLevel(), 1);
  EXPECT_FALSE(g.tierPictures[0]->activeSelf());
  EXPECT_FALSE(g.tierPictures[1]->activeSelf());
  EXPECT_FALSE(g.tierPictures[2]->activeSelf());
  // The pictures are indexed from 0 by the merged tier, so tier 4 lights index 3, while text and
  // colour already announce tier 5.
  EXPECT_TRUE(g.tierPictures[3]->activeSelf());
  EXPECT_EQ(g.levelText->text, "Level 5");
  const Color c = g.options.balance.tier05mergeColor;
  EXPECT_EQ(g.mergeText->color, c);
  EXPECT_EQ(g.levelText->color, c);
  EXPECT_EQ(g.glow->color, c);
  EXPECT_EQ(g.mergeAnimator->currentState(), "MergeTextAnimation");

  // Opens the button by force, so the click reaches the purchase and its own check for a running
  // merge has to refuse it.
  g.mergeButton->button->interactable = true;  // a second click while merging
  g.mergeButton->button->Click();
  EXPECT_EQ(g.money(), 5) << "charges nothing";

  int removedAt = 0;
  // Steps frame by frame to find when the three dragons go: 2400 ms at 60 frames a second are 144
  // frames. The limit of 300 only ends the loop if they never do.
  for (int n = 1; n <= 300 && removedAt == 0; ++n) {
    Step(1);
    if (CountLevel(4) == 0) removedAt = n;
  }
  EXPECT_NEAR(removedAt, 144, 1) << "2400 ms";
  int madeAt = 0;
  // Counts on from the frame of the removal, so 350 ms are 21 frames here and the new dragon comes
  // about 165 frames after the click.
  for (int n = 1; n <= 100 && madeAt == 0; ++n) {
    Step(1);
    if (CountLevel(5) == 1) madeAt = n;
  }
  EXPECT_NEAR(madeAt, 21, 1) << "350 ms";
  EXPECT_FALSE(g.mergeController->IsMerging);
}

TEST_F(MergePurchaseTest, TheTileSaysMergingWhileAMergeIsUnderWayAndLetsGoAsTheMergedDragonComes) {
  TestGame& g = Start(10);
  Text* message = g.mergeButton->cannotbeActiveBecauseOfNoPairText.Get();
  ASSERT_NE(message, nullptr);
  // The merging message goes into the same text that says there is no pair, so the original words
  // have to be kept for comparison.
  const std::string authored = message->text;
  ASSERT_TRUE(g.mergeButton->button->Click());
  EXPECT_TRUE(message->gameObject()->activeSelf());
  EXPECT_EQ(message->text, "Merging...");
  // The limit lies well above the roughly 165 frames of a merge, and the assertion after the loop
  // catches one that did not end.
  for (int n = 0; n < 300 && g.mergeController->IsMerging; ++n) Step(1);
  ASSERT_FALSE(g.mergeController->IsMerging);
  EXPECT_EQ(message->text, authored) << "at the merge's end, with no refresh of the buttons since";
  Progress::Earn(1);  // the next payment's refresh keeps it
  Step(1);
  EXPECT_EQ(message->text, authored) << "no three of a kind are left";
  EXPECT_TRUE(message->gameObject()->activeSelf());
}

TEST_F(MergePurchaseTest, UnaffordableMergeDoesNothing) {
  TestGame& g = Start(4);
  // The price is 5 and the money 4. Forcing the button open shows that the purchase checks the
  // money itself and does not rely on the button being closed.
  g.mergeButton->button->interactable = true;
  g.mergeButton->button->Click();
  EXPECT_EQ(g.money(), 4);
  EXPECT_FALSE(g.mergeController->IsMerging);
  // A refused merge must not raise the cost level either, or the next one would cost more without
  // anything having been bought.
  EXPECT_EQ(g.balance->Tier04MergeCostLevel(), 0);
}

}  // namespace
}  // namespace Pelmora::Testing
