// Money points: who gets paid, how much, in which colour, and the village fire they start.

#include <gtest/gtest.h>

#include "core/constants.h"
#include "platform/prefs/prefs_store.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Animation::UIMoneyAnouncer;
using Dragon = Truck::Dragon;

class MoneyPointTest : public GameTest {
 protected:
  // A first play with announcers that show at once; the first dragon is parked far from its point.
  TestGame& Start(TestGameOptions options = {}) {
    options.announcerDelay = 0;
    StartGame(std::move(options));
    for (Dragon* d : game->Dragons()) d->distanceTravelled = 40;
    Step(1);
    return *game;
  }
  // The announcers out of the pool.
  std::vector<UIMoneyAnouncer*> Announcers() const {
    std::vector<UIMoneyAnouncer*> out;
    for (const Transform* child : game->anouncerContainer->children()) {
      if (child->gameObject()->activeSelf()) out.push_back(child->GetComponent<UIMoneyAnouncer>());
    }
    return out;
  }
  static int Casts(Dragon* d) { return d->dragonAnimator->fireFXs[0]->playCount(); }
};

TEST_F(MoneyPointTest, TierThreeAtIncomeLevelFourIsPaidItsFloatIncomeInItsColour) {
  TestGameOptions options;
  options.balance.tier03StartIncome = 0.1f;
  options.balance.tier03AddIncomeOnGrade = 0.3f;
  TestGame& g = Start(options);
  g.balance->setIncomeLevel(4);
  Dragon* d = g.AddDragon(g.arenas[0].paths[0], 3);
  TestGame::PlaceBeforeMoneyPoint(d);
  ASSERT_GT(g.StepUntilPaid(), 0);
  const double expected = static_cast<double>(0.1f + 4 * 0.3f);
  EXPECT_EQ(g.money(), expected) << "computed in single precision, then widened";
  EXPECT_EQ(PrefsStore::GetString(Constants::CURRENCY), UIManager::MoneyToText(expected));
  Step(1);
  auto shown = Announcers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->moneyText->text, "1.3");
  EXPECT_EQ(shown[0]->color(), g.options.balance.tier03moneyColor);
  EXPECT_EQ(Casts(d), 1);
}

class OutsideTiersTest : public MoneyPointTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(OutsideTiersTest, IsPaidNothingInYellowAndStillBreathesFire) {
  TestGame& g = Start();
  Dragon* d = g.AddDragon(g.arenas[0].paths[0], 1);
  d->Level = GetParam();
  TestGame::PlaceBeforeMoneyPoint(d);
  PrefsStore::SetString(Constants::CURRENCY, "not yet written");
  for (int n = 0; n < 60 && Announcers().empty(); ++n) Step(1);
  Step(1);
  auto shown = Announcers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(g.money(), 0);
  EXPECT_EQ(PrefsStore::GetString(Constants::CURRENCY), "0") << "the payment of 0 is saved";
  EXPECT_EQ(shown[0]->color(), AddMoneyPoint::kUnknownTierColor);
  EXPECT_EQ(shown[0]->moneyText->text, "0");
  EXPECT_EQ(Casts(d), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, OutsideTiersTest, ::testing::Values(0, 6),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

struct FollowerCase {
  const char* name;
  bool follows;  // the dragon is on the point's path
  double paid;
};
// Cases print as their names.
void PrintTo(const FollowerCase& c, std::ostream* os) { *os << c.name; }

class FollowerTest : public MoneyPointTest, public ::testing::WithParamInterface<FollowerCase> {};

// The dragon rides path 1 while path 0's money point is carried along with it, so it overlaps a
// point of another path; only the point's own followers are paid.
TEST_P(FollowerTest, OnlyUnitsOfThePointsOwnPathArePaid) {
  TestGame& g = Start();
  const FollowerCase& c = GetParam();
  TrackPath* ridden = g.arenas[0].paths[c.follows ? 0 : 1];
  Dragon* d = g.AddDragon(ridden, 1);
  d->distanceTravelled = 40;
  AddMoneyPoint* point = g.arenas[0].moneyPoints[0];
  for (int n = 0; n < 60; ++n) {
    Step(1);
    point->transform()->setPosition(d->transform()->position());
  }
  EXPECT_EQ(g.money(), c.paid);
  EXPECT_EQ(Casts(d), c.follows ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Units, FollowerTest,
                         ::testing::Values(FollowerCase{"OwnPath", true, 1}, FollowerCase{"OtherPath", false, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MoneyPointTest, DragonsArrivingTogetherAreEachPaid) {
  TestGame& g = Start();
  Dragon* a = g.AddDragon(g.arenas[0].paths[0], 1);
  Dragon* b = g.AddDragon(g.arenas[0].paths[0], 2);
  TestGame::PlaceBeforeMoneyPoint(a);
  TestGame::PlaceBeforeMoneyPoint(b);
  ASSERT_GT(g.StepUntilPaid(), 0);
  EXPECT_EQ(g.money(), 1 + 3);
  Step(1);
  EXPECT_EQ(Announcers().size(), 2u);
}

TEST_F(MoneyPointTest, EachPointStartsTheFireOnItsFirstPaymentOnly) {
  TestGame& g = Start();
  Dragon* d = g.AddDragon(g.arenas[0].paths[0], 1);
  TestGame::PlaceBeforeMoneyPoint(d);
  ASSERT_GT(g.StepUntilPaid(), 0);
  EXPECT_FALSE(g.arenas[0].moneyPoints[0]->isFirstTimeTouched());
  Step(62);
  EXPECT_TRUE(g.fire->isWorking()) << "1 s after the first payment";

  g.fire->StopWork();
  TestGame::PlaceBeforeMoneyPoint(d, 3);
  ASSERT_GT(g.StepUntilPaid(), 0);
  Step(120);
  EXPECT_FALSE(g.fire->isWorking()) << "the point's second payment starts nothing";

  Dragon* other = g.AddDragon(g.arenas[0].paths[1], 1);
  TestGame::PlaceBeforeMoneyPoint(other);
  ASSERT_GT(g.StepUntilPaid(), 0);
  Step(62);
  EXPECT_TRUE(g.fire->isWorking()) << "another point's first payment does";
}

// The HUD hears the points' payments through one event of the engine: a scene loaded again (as
// the next village is) has its new HUD take each payment once, and the old one none.
TEST_F(MoneyPointTest, AfterTheSceneIsLoadedAgainAPassIsPaidAndShownOnce) {
  TestGame& g = Start();
  g.Load(1);
  Step(2);
  for (Dragon* d : g.Dragons()) d->distanceTravelled = 40;
  Dragon* d = g.AddDragon(g.arenas[0].paths[0], 1);
  TestGame::PlaceBeforeMoneyPoint(d);
  const double before = g.money();
  ASSERT_GT(g.StepUntilPaid(), 0);
  Step(1);
  EXPECT_EQ(g.money(), before + 1);
  EXPECT_EQ(g.ActiveAnnouncers(), 1);
}

}  // namespace
}  // namespace Pelmora::Testing
