// The income per minute under the money: payments over the window of game time, the text
// changed once a second.

#include <gtest/gtest.h>

#include "hud/income_rate_text.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

class IncomeRateTextTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* go = Make("Income");
    text = go->AddComponent<Text>();
    rate = go->AddComponent<IncomeRateText>();
    rate->incomeText = text;
    rate->windowSeconds = 30;
  }
  // `seconds` whole seconds of frames, paying `amount` at the start of each.
  void PayEachSecond(double amount, int seconds) {
    for (int s = 0; s < seconds; ++s) {
      rate->AddIncome(amount);
      Step(60);
    }
  }
  Text* text = nullptr;
  IncomeRateText* rate = nullptr;
};

TEST_F(IncomeRateTextTest, PaymentsOverTheWindowAsARatePerMinute) {
  Step(1);
  EXPECT_EQ(text->text, "+0/min") << "before any payment";
  PayEachSecond(10, 10);
  EXPECT_DOUBLE_EQ(rate->PerMinute(), 600) << "10 a second for the 10 s since the start";
  EXPECT_EQ(text->text, "+600/min");
  PayEachSecond(25, 40);
  EXPECT_DOUBLE_EQ(rate->PerMinute(), 1500) << "only the last 30 s count";
  EXPECT_EQ(text->text, "+1.5K/min");
  PayEachSecond(0, 15);
  EXPECT_DOUBLE_EQ(rate->PerMinute(), 750) << "half the window without income";
  PayEachSecond(0, 15);
  EXPECT_EQ(text->text, "+0/min");
}

TEST_F(IncomeRateTextTest, TheTextChangesOnlyWhenASecondIsOver) {
  Step(61);  // one second gone, a frame into the next
  rate->AddIncome(50);
  rate->AddIncome(-20);  // no income: ignored
  Step(50);
  EXPECT_EQ(text->text, "+0/min");
  Step(9);
  EXPECT_EQ(text->text, "+1.5K/min") << "50 over the 2 s since the start";
}

}  // namespace
}  // namespace Pelmora::Testing
