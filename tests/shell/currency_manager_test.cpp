// The coin wallet: spend below zero, add of 0, saturation and the "Currency" key shared with the
// HUD.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/savable_value.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "shell/currency_manager.h"
#include "support/engine_fixture.h"

namespace Pelmora::Managers {
namespace {

using namespace Platform;
using HCPelmoraCore::EncodeSavedValue;
using ::testing::ElementsAre;

// Checks the coin wallet through three views of one balance: Currency(), the encoded text under
// "Currency" in the preference store, and the values MoneyChangedEvent hands out, collected in
// told. The store has to be seeded before the component is added, because the wallet loads or
// creates its text at that moment and not in the first frame. Adds and spends then take effect
// without a frame passing.
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

class CurrencyTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    // The event is static and the handler holds this fixture's address, so it is assigned again
    // before each test builds a wallet.
    CurrencyManager::MoneyChangedEvent = [this](uint32_t v) { told.push_back(v); };
  }
  CurrencyManager* MakeWallet(uint32_t stored) {
    PrefsStore::SetString("Currency", EncodeSavedValue(stored));
    return MakeWallet();
  }
  CurrencyManager* MakeWallet() { return Make("Wallet")->AddComponent<CurrencyManager>(); }

  std::vector<uint32_t> told;
};

TEST_F(CurrencyTest, FirstRunSavesAnEmptyWalletAndTellsItAtStart) {
  CurrencyManager* wallet = MakeWallet();
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(0u));
  // The zero is already stored here, while the telling waits for the first frame.
  EXPECT_TRUE(told.empty());
  Step(1);
  EXPECT_THAT(told, ElementsAre(0u));
  EXPECT_EQ(wallet->Currency(), 0u);
}

TEST_F(CurrencyTest, SpendingMoreThanTheWalletHoldsEmptiesIt) {
  CurrencyManager* wallet = MakeWallet(7);
  EXPECT_TRUE(wallet->IsEnoughCurrency(7));
  EXPECT_FALSE(wallet->IsEnoughCurrency(8));
  // In unsigned arithmetic 7 - 10 would wrap to 4294967293; the wallet must stop at 0.
  wallet->SpendCurrency(10);
  EXPECT_EQ(wallet->Currency(), 0u);
  EXPECT_THAT(told, ElementsAre(0u));
  wallet->AddCurrency(5);
  wallet->SpendCurrency(3);
  EXPECT_EQ(wallet->Currency(), 2u);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(2u));
}

TEST_F(CurrencyTest, AddingZeroStillWritesAndTells) {
  CurrencyManager* wallet = MakeWallet(4);
  // Changed behind the wallet's back: if adding 0 skipped the write, "stale" would still be there.
  PrefsStore::SetString("Currency", "stale");
  wallet->AddCurrency(0);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(4u));
  EXPECT_THAT(told, ElementsAre(4u));
  wallet->SpendCurrency(0);
  EXPECT_THAT(told, ElementsAre(4u, 4u));
}

TEST_F(CurrencyTest, AddingPastTheLargestValueSaturatesInsteadOfWrapping) {
  CurrencyManager* wallet = MakeWallet(kMax - 5);
  // A plain sum would wrap: kMax - 5 + 10 comes to 4.
  wallet->AddCurrency(10);
  EXPECT_EQ(wallet->Currency(), kMax);
  wallet->AddCurrency(kMax);
  EXPECT_EQ(wallet->Currency(), kMax);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), EncodeSavedValue(kMax));
  // Empties the wallet so that the next add is 0 + kMax, which lands on the limit without passing
  // it.
  wallet->SpendCurrency(kMax);
  wallet->AddCurrency(kMax);
  EXPECT_EQ(wallet->Currency(), kMax) << "exactly the largest value is no overflow";
}

TEST_F(CurrencyTest, AWalletThatFindsTheHudsMoneyFailsClearlyAndLeavesTheTextAlone) {
  // Bare digits, not the output of EncodeSavedValue, so the wallet cannot decode them.
  PrefsStore::SetString("Currency", "1250");
  LogCapture log;
  CurrencyManager* wallet = MakeWallet();
  ASSERT_FALSE(log.entries().empty());
  const LogEntry& error = log.entries().front();
  EXPECT_EQ(error.level, LogLevel::Error);
  EXPECT_THAT(error.message, ::testing::HasSubstr("\"Currency\" cannot be read"));
  EXPECT_EQ(error.context, "Wallet");
  wallet->AddCurrency(5);
  wallet->SpendCurrency(1);
  Step(1);
  EXPECT_EQ(PrefsStore::GetString("Currency", ""), "1250") << "never overwritten";
  EXPECT_FALSE(wallet->IsEnoughCurrency(0));
  EXPECT_TRUE(told.empty());
}

TEST_F(CurrencyTest, TheWalletStopsTellingWhileDisabled) {
  CurrencyManager* wallet = MakeWallet(3);
  wallet->setEnabled(false);
  // Counted though not told: 3 + 1 + 1 gives the 5 reported below.
  wallet->AddCurrency(1);
  EXPECT_TRUE(told.empty());
  wallet->setEnabled(true);
  wallet->AddCurrency(1);
  EXPECT_THAT(told, ElementsAre(5u));
}

}  // namespace
}  // namespace Pelmora::Managers
