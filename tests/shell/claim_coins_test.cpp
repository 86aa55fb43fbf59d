// The claim panel and the flight and self-destruction of its coins.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "core/savable_value.h"
#include "platform/prefs/prefs_store.h"
#include "shell/claim_coins.h"
#include "shell/ui_coin.h"
#include "support/engine_fixture.h"

namespace Pelmora::UI {
namespace {

using namespace Platform;
using HCPelmoraCore::EncodeSavedValue;

// Supplies a coin template and a panel wired to it. The template has no destinations, and such a
// coin destroys itself on its first frame, so it is kept in a scene of its own, apart from the
// objects the tests play.
class ClaimCoinsTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    templates = std::make_unique<Scene>("Templates");
    GameObject* coinObject = templates->CreateGameObject("Coin");
    coinObject->AddComponent<RectTransform>();
    coinTemplate = coinObject->AddComponent<UICoin>();
    coinTemplate->speed = 5;
  }

  ClaimCoins* MakePanel(int32_t amount) {
    GameObject* go = Make("Claim");
    // Inactive until every field is set, so that nothing run on activation meets a half-filled
    // panel.
    go->SetActive(false);
    ClaimCoins* panel = go->AddComponent<ClaimCoins>();
    panel->nextButton = button = go->AddComponent<Button>();
    panel->coinsSpawnPosition = Place("Spawn", {100, 200, 0});
    panel->coinsDestination = Place("Bank", {300, 900, 0});
    panel->coinsPrefab = coinTemplate;
    panel->coinsSpawnAmount = amount;
    panel->coinsCircleRadius = 50;
    panel->coinsForLevelText = Make("ForLevel")->AddComponent<Text>();
    panel->totalCoinsText = Make("Total")->AddComponent<Text>();
    panel->SetCoinsForLevel(35);
    go->SetActive(true);
    return panel;
  }
  RectTransform* Place(const char* name, Vector3 at) {
    GameObject* go = Make(name);
    go->transform()->setPosition(at);
    return go->AddComponent<RectTransform>();
  }
  // Counts on the panel having no children but its coins: a child without a UICoin would put a
  // null in the list. MakePanel therefore makes the texts and both places as separate objects.
  std::vector<UICoin*> Coins(ClaimCoins* panel) {
    std::vector<UICoin*> coins;
    for (Transform* child : panel->transform()->children())
      coins.push_back(child->gameObject()->GetComponent<UICoin>());
    return coins;
  }

  std::unique_ptr<Scene> templates;
  UICoin* coinTemplate = nullptr;
  Button* button = nullptr;
};

TEST_F(ClaimCoinsTest, PanelSavesItsTotalAndShowsBothNumbers) {
  PrefsStore::SetString("Total Coins", EncodeSavedValue(120));
  ClaimCoins* panel = MakePanel(3);
  Step(1);
  EXPECT_EQ(panel->totalCoinsText->text, "120");
  EXPECT_EQ(panel->coinsForLevelText->text, "35");
  // Starts over with an empty store for the first-run case.
  Engine::Reset();
  PrefsStore::Use(std::make_unique<MemoryPrefs>());
  SceneManager::LoadScene(0);
  MakePanel(3);
  // No frame is played before this check: the zero must be stored by the time MakePanel returns.
  EXPECT_EQ(PrefsStore::GetString("Total Coins", ""), EncodeSavedValue(0)) << "first run";
}

TEST_F(ClaimCoinsTest, NoCoinsToSpawnMeansAPressDoesNothing) {
  ClaimCoins* panel = MakePanel(0);
  Step(1);
  button->Click();
  EXPECT_TRUE(Coins(panel).empty());
}

TEST_F(ClaimCoinsTest, EachPressSendsABurstThroughTheScatterDiscToTheDestination) {
  ClaimCoins* panel = MakePanel(4);
  Step(1);
  button->Click();
  std::vector<UICoin*> coins = Coins(panel);
  ASSERT_EQ(coins.size(), 4u);
  for (UICoin* coin : coins) {
    EXPECT_TRUE(coin->ShouldAnimate());
    ASSERT_EQ(coin->destinations().size(), 2u);
    const Vector2 scatter = coin->destinations()[0];
    // Only the distance from the spawn point is fixed, at most the radius of 50 set in MakePanel.
    EXPECT_LE((scatter - Vector2{100, 200}).magnitude(), 50.0f) << "inside the disc around the spawn point";
    EXPECT_EQ(coin->destinations()[1], (Vector2{300, 900}));
    // No frame has run since the press, so the coin is still at its start, with the scatter point
    // and then the bank ahead of it.
    EXPECT_EQ(coin->transform()->position(), Vector3(100, 200, 0));
  }
  button->Click();
  EXPECT_EQ(Coins(panel).size(), 8u) << "a second burst while the first flies";
  EXPECT_EQ(PrefsStore::GetString("Total Coins", ""), EncodeSavedValue(0)) << "the panel only animates";
}

TEST_F(ClaimCoinsTest, ACoinSlowsIntoEachDestinationAndDestroysItselfAfterTheLast) {
  GameObject* go = Make("Coin");
  go->AddComponent<RectTransform>();
  UICoin* coin = go->AddComponent<UICoin>();
  // Turns false once the coin is destroyed. The plain pointer does not, so `alive` has to be
  // tested before `coin` is used.
  Ref<UICoin> alive = coin;
  coin->AddDestination({0, 100});
  coin->AddDestination({100, 100});
  Step(3);
  EXPECT_EQ(coin->transform()->position(), Vector3::zero()) << "waits until told to animate";
  coin->SetShouldAnimate(true);
  // Lets the first frame pass whatever its length. From then on the steps shrink: 100/12 = 8.33,
  // then 91.67/12 = 7.64.
  float previousStep = std::numeric_limits<float>::max();
  Vector3 previous = coin->transform()->position();
  int frames = 0;
  while (coin->currentDestinationIndex() == 0 && frames < 600) {
    Step(1);
    ++frames;
    const float moved = Vector3::Distance(previous, coin->transform()->position());
    EXPECT_LE(moved, previousStep + 1e-4f) << "each frame a share of the remaining way: slower and slower";
    previousStep = moved;
    previous = coin->transform()->position();
  }
  ASSERT_EQ(coin->currentDestinationIndex(), 1);
  // A twelfth (5 x 1/60) of the way each frame: 100 x (11/12)^79 > 0.1 > 100 x (11/12)^80.
  EXPECT_EQ(frames, 80);
  // `frames` runs on from the first leg, so 1200 limits both together. The loop ends when the
  // index moves past the last destination, with the coin still there for one more frame.
  while (alive && coin->currentDestinationIndex() == 1 && frames < 1200) {
    Step(1);
    ++frames;
  }
  ASSERT_TRUE(alive);
  EXPECT_LE(Vector3::Distance(coin->transform()->position(), {100, 100, 0}), 0.1f);
  Step(1);
  EXPECT_FALSE(alive) << "gone the frame after the last destination";
}

// Coins far from the origin: the blend toward a target whose direction from the origin is
// nearly the coin's own stopped turning, and the coin waited short of it for ever (0.169 short
// on the way from (100, 200) to (300, 900)).
TEST_F(ClaimCoinsTest, ACoinFarFromTheOriginReachesItsDestinationsAndGoes) {
  struct Flight {
    Vector3 from;
    Vector2 to;
  };
  // A long way, a middling one and a single unit. At a twelfth per frame the first, about 728
  // units, comes within 0.1 after some 103 frames, so 600 leaves ample room.
  const Flight flights[] = {
      {{100, 200, 0}, {300, 900}},
      {{-3000, 40, 0}, {-2950, 41}},
      {{5000, 5000, 0}, {5001, 5000}},
  };
  for (const Flight& f : flights) {
    GameObject* go = Make("Coin");
    go->AddComponent<RectTransform>();
    go->transform()->setPosition(f.from);
    UICoin* coin = go->AddComponent<UICoin>();
    Ref<UICoin> alive = coin;
    coin->AddDestination(f.to);
    coin->SetShouldAnimate(true);
    float closest = std::numeric_limits<float>::max();
    for (int frames = 0; alive && frames < 600; ++frames) {
      // Measured before the step, because the coin may be gone after it. The last measurement is
      // thus the place where it arrived, one frame before it goes.
      closest = std::min(closest, Vector3::Distance(coin->transform()->position(), {f.to.x, f.to.y, 0}));
      Step(1);
    }
    EXPECT_FALSE(alive) << "to (" << f.to.x << ", " << f.to.y << "), at best " << closest << " short";
    EXPECT_LE(closest, 0.1f);
  }
}

// Unlike the coin that waits to be told to animate, this one has no destinations at all, so it
// does not wait.
TEST_F(ClaimCoinsTest, ACoinWithNothingToDoDestroysItselfOnItsFirstFrame) {
  GameObject* go = Make("Coin");
  Ref<UICoin> coin = go->AddComponent<UICoin>();
  Step(1);
  EXPECT_FALSE(coin);
}

}  // namespace
}  // namespace Pelmora::UI
