// The coin wallet (spend below zero, add of 0, saturation, the "Currency" key shared with the
// HUD), the claim panel and the flight and self-destruction of its coins.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <limits>
#include <string>
#include <vector>

#include "core/savable_value.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "shell/claim_coins.h"
#include "shell/currency_manager.h"
#include "shell/ui_coin.h"
#include "support/engine_fixture.h"

namespace Pelmora::Managers {
namespace {

using namespace Platform;
using HCPelmoraCore::EncodeSavedValue;
using ::testing::ElementsAre;

// Tests the wallet's balance, storage and notifications, then the claim panel and the coins it
// sends out. The panel tests build an inactive panel, fill its fields, activate it and press its
// button; the coins then appear as children of the panel, each carrying a queue of destinations.
// Single coins are also stepped frame by frame to check their slowing flight and their end. Wallet
// and panel keep separate keys, "Currency" and "Total Coins".
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

class CurrencyTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    CurrencyManager::MoneyChangedEvent = [this](uint32_t v) { told.push_back(v); };
  }
  CurrencyManager* MakeWallet(uint32_t stored) {
    // Has to come before AddComponent, which is when the wallet reads the key.
    PrefsStore::SetString("Currency", EncodeSavedValue(stored));
    return MakeWallet();
  }
  CurrencyManager* MakeWallet() { return Make("Wallet")->AddComponent<CurrencyManager>(); }

  std::vector<uint32_t> told;
};

TEST_F(CurrencyTest, FirstRunSavesAnEmptyWalletAndTellsItAtStart) {
  CurrencyManager* wallet = MakeWallet();
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(0u));
  EXPECT_TRUE(told.empty());
  Step(1);
  EXPECT_THAT(told, ElementsAre(0u));
  EXPECT_EQ(wallet->Currency(), 0u);
}

TEST_F(CurrencyTest, SpendingMoreThanTheWalletHoldsEmptiesIt) {
  CurrencyManager* wallet = MakeWallet(7);
  EXPECT_TRUE(wallet->IsEnoughCurrency(7));
  EXPECT_FALSE(wallet->IsEnoughCurrency(8));
  wallet->SpendCurrency(10);
  EXPECT_EQ(wallet->Currency(), 0u);
  // A single entry: no frame has run, so the telling at start is not in the list, and an overdraft
  // is told once with the clamped balance.
  EXPECT_THAT(told, ElementsAre(0u));
  wallet->AddCurrency(5);
  wallet->SpendCurrency(3);
  EXPECT_EQ(wallet->Currency(), 2u);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(2u));
}

TEST_F(CurrencyTest, AddingZeroStillWritesAndTells) {
  CurrencyManager* wallet = MakeWallet(4);
  PrefsStore::SetString("Currency", "stale");
  wallet->AddCurrency(0);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(4u));
  EXPECT_THAT(told, ElementsAre(4u));
  // Spending 0 is told as well, so listeners can get the same balance twice in a row.
  wallet->SpendCurrency(0);
  EXPECT_THAT(told, ElementsAre(4u, 4u));
}

TEST_F(CurrencyTest, AddingPastTheLargestValueSaturatesInsteadOfWrapping) {
  CurrencyManager* wallet = MakeWallet(kMax - 5);
  wallet->AddCurrency(10);
  EXPECT_EQ(wallet->Currency(), kMax);
  wallet->AddCurrency(kMax);
  // Also holds when the balance is already at the limit: the second add must not move it.
  EXPECT_EQ(wallet->Currency(), kMax);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(kMax));
  wallet->SpendCurrency(kMax);
  wallet->AddCurrency(kMax);
  EXPECT_EQ(wallet->Currency(), kMax) << "exactly the largest value is no overflow";
}

TEST_F(CurrencyTest, AWalletThatFindsTheHudsMoneyFailsClearlyAndLeavesTheTextAlone) {
  PrefsStore::SetString("Currency", "1250");
  LogCapture log;
  CurrencyManager* wallet = MakeWallet();
  ASSERT_FALSE(log.entries().empty());
  // A reference into the capture's own list, so log has to outlive its uses below.
  const LogEntry& error = log.entries().front();
  EXPECT_EQ(error.level, LogLevel::Error);
  EXPECT_THAT(error.message, ::testing::HasSubstr("\"Currency\" cannot be read"));
  EXPECT_EQ(error.context, "Wallet");
  wallet->AddCurrency(5);
  wallet->SpendCurrency(1);
  Step(1);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), "1250") << "never overwritten";
  // Since a balance equal to the amount counts as enough, a wallet that had merely fallen back to
  // 0 would say yes here. The refusal shows that it has no usable balance.
  EXPECT_FALSE(wallet->IsEnoughCurrency(0));
  EXPECT_TRUE(told.empty());
}

TEST_F(CurrencyTest, TheWalletStopsTellingWhileDisabled) {
  CurrencyManager* wallet = MakeWallet(3);
  wallet->setEnabled(false);
  wallet->AddCurrency(1);
  EXPECT_TRUE(told.empty());
  // Enabling again sends nothing by itself; the next change carries the full balance, 3 + 1 + 1 =
  // 5.
  wallet->setEnabled(true);
  wallet->AddCurrency(1);
  EXPECT_THAT(told, ElementsAre(5u));
}

class ClaimCoinsTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    // The template gets a scene of its own, away from the one being stepped. A coin without
    // destinations destroys itself on its first frame, so there it would be gone before a press
    // could spawn from it.
    templates = std::make_unique<Scene>("Templates");
    GameObject* coinObject = templates->CreateGameObject("Coin");
    coinObject->AddComponent<RectTransform>();
    coinTemplate = coinObject->AddComponent<UI::UICoin>();
    coinTemplate->speed = 5;
  }

  UI::ClaimCoins* MakePanel(int32_t amount) {
    GameObject* go = Make("Claim");
    // Kept inactive until the fields below are set, so that the panel wakes with its button,
    // positions and prefab in place.
    go->SetActive(false);
    UI::ClaimCoins* panel = go->AddComponent<UI::ClaimCoins>();
    // The fixture's button follows the panel made last; a test that makes two panels clicks the
    // second one's.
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
  std::vector<UI::UICoin*> Coins(UI::ClaimCoins* panel) {
    std::vector<UI::UICoin*> coins;
    // Works because MakePanel gives the panel no children of its own: the texts and both positions
    // are separate objects, so what hangs below it are spawned coins.
    for (Transform* child : panel->transform()->children()) coins.push_back(child->gameObject()->GetComponent<UI::UICoin>());
    return coins;
  }

  std::unique_ptr<Scene> templates;
  UI::UICoin* coinTemplate = nullptr;
  Button* button = nullptr;
};

TEST_F(ClaimCoinsTest, PanelSavesItsTotalAndShowsBothNumbers) {
  PrefsStore::SetString("Total Coins", EncodeSavedValue(120));
  UI::ClaimCoins* panel = MakePanel(3);
  Step(1);
  EXPECT_EQ(panel->totalCoinsText->text, "120");
  EXPECT_EQ(panel->coinsForLevelText->text, "35");
  // The second half needs a first run: the old scene is dropped and an empty store put in place
  // before the new panel is made. The 0 is then expected without a step, so it is written as the
  // panel wakes.
  SceneManager::Reset();
  PrefsStore::Use(std::make_unique<MemoryPrefs>());
  SceneManager::LoadScene(0);
  MakePanel(3);
  EXPECT_EQ(PrefsStore::GetString("Total Coins", ""), EncodeSavedValue(0)) << "first run";
}

TEST_F(ClaimCoinsTest, NoCoinsToSpawnMeansAPressDoesNothing) {
  UI::ClaimCoins* panel = MakePanel(0);
  Step(1);
  button->Click();
  EXPECT_TRUE(Coins(panel).empty());
}

TEST_F(ClaimCoinsTest, EachPressSendsABurstThroughTheScatterDiscToTheDestination) {
  UI::ClaimCoins* panel = MakePanel(4);
  // Lets the panel start before the button is pressed.
  Step(1);
  button->Click();
  std::vector<UI::UICoin*> coins = Coins(panel);
  ASSERT_EQ(coins.size(), 4u);
  for (UI::UICoin* coin : coins) {
    EXPECT_TRUE(coin->ShouldAnimate());
    ASSERT_EQ(coin->destinations().size(), 2u);
    // Two legs for each coin: a scatter point at most 50 from (100, 200), then the bank at (300,
    // 900). The scatter point varies, so its distance is checked and not its place.
    const Vector2 scatter = coin->destinations()[0];
    EXPECT_LE((scatter - Vector2{100, 200}).magnitude(), 50.0f) << "inside the disc around the spawn point";
    EXPECT_EQ(coin->destinations()[1], (Vector2{300, 900}));
    // No frame has run since the press, so the coin still sits at the spawn point.
    EXPECT_EQ(coin->transform()->position(), Vector3(100, 200, 0));
  }
  button->Click();
  EXPECT_EQ(Coins(panel).size(), 8u) << "a second burst while the first flies";
  EXPECT_EQ(PrefsStore::GetString("Total Coins", ""), EncodeSavedValue(0)) << "the panel only animates";
}

TEST_F(ClaimCoinsTest, ACoinSlowsIntoEachDestinationAndDestroysItselfAfterTheLast) {
  GameObject* go = Make("Coin");
  go->AddComponent<RectTransform>();
  UI::UICoin* coin = go->AddComponent<UI::UICoin>();
  // The Ref turns false once the coin is destroyed; the raw pointer would not show that.
  Ref<UI::UICoin> alive = coin;
  coin->AddDestination({0, 100});
  coin->AddDestination({100, 100});
  Step(3);
  EXPECT_EQ(coin->transform()->position(), Vector3::zero()) << "waits until told to animate";
  coin->SetShouldAnimate(true);
  // Starts at the largest float so that the first frame's move passes the comparison.
  float previousStep = std::numeric_limits<float>::max();
  Vector3 previous = coin->transform()->position();
  int frames = 0;
  // The cap of 600 frames ends the loop if the coin never arrives, and the index check after it
  // then fails.
  while (coin->currentDestinationIndex() == 0 && frames < 600) {
    Step(1);
    ++frames;
    const float moved = Vector3::Distance(previous, coin->transform()->position());
    // With 100 to go the moves are about 8.33, then 7.64, and so on. The small allowance covers
    // float rounding in the positions.
    EXPECT_LE(moved, previousStep + 1e-4f) << "each frame a share of the remaining way: slower and slower";
    previousStep = moved;
    previous = coin->transform()->position();
  }
  ASSERT_EQ(coin->currentDestinationIndex(), 1);
  // A twelfth (5 x 1/60) of the way each frame: 100 x (11/12)^79 > 0.1 > 100 x (11/12)^80.
  EXPECT_EQ(frames, 80);
  // The Ref is tested first, so a coin that is already gone is not dereferenced.
  while (alive && coin->currentDestinationIndex() == 1 && frames < 1200) {
    Step(1);
    ++frames;
  }
  // The index moves past 1 in the frame of arrival while the coin still exists; its destruction
  // comes one step later.
  ASSERT_TRUE(alive);
  EXPECT_LE(Vector3::Distance(coin->transform()->position(), {100, 100, 0}), 0.1f);
  Step(1);
  EXPECT_FALSE(alive) << "gone the frame after the last destination";
}

TEST_F(ClaimCoinsTest, ACoinWithNothingToDoDestroysItselfOnItsFirstFrame) {
  GameObject* go = Make("Coin");
  // It was never told to animate either. An empty queue is enough to end it, while a coin with
  // destinations waits for SetShouldAnimate.
  Ref<UI::UICoin> coin = go->AddComponent<UI::UICoin>();
  Step(1);
  EXPECT_FALSE(coin);
}

}  // namespace
}  // namespace Pelmora::Managers
