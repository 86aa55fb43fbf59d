#include <gtest/gtest.h>

#include <vector>

#include "app/income_meter.h"
#include "app/progress_bar.h"

namespace Pelmora::App {
namespace {

TEST(FormatProgress, ShowsTheShareTheSpeedAndTheTimeLeft) {
  EXPECT_EQ(FormatProgress(1800, 3600, 3, 10), "[#####.....]  50%  0.50 h of 1.00 h  600x real time  ETA 0:03");
  EXPECT_EQ(FormatProgress(0, 36000, 0, 4), "[....]   0%  0.00 h of 10.00 h  -- real time  ETA --");
  EXPECT_EQ(FormatProgress(36000, 36000, 60, 4), "[####] 100%  10.00 h of 10.00 h  600x real time  ETA 0:00");
  EXPECT_EQ(FormatProgress(360, 36000, 1, 4), "[....]   1%  0.10 h of 10.00 h  360x real time  ETA 1:39");
}

TEST(IncomeMeter, SumsTheMoneyEarnedOverTheLastMinuteOnly) {
  IncomeMeter meter;
  meter.Reset(100);
  double money = 100;
  // 2 per second for 90 s, in frames of 1/60 s.
  for (int frame = 1; frame <= 90 * 60; ++frame) {
    if (frame % 60 == 0) money += 2;
    meter.Observe(money, 1.0 / 60);
    if (frame == 30 * 60) {
      EXPECT_DOUBLE_EQ(meter.perMinute(), 60.0);
    }
  }
  EXPECT_DOUBLE_EQ(meter.perMinute(), 120.0);
  // A purchase is no loss of income.
  money -= 150;
  meter.Reset(money);
  meter.Observe(money, 1.0 / 60);
  EXPECT_DOUBLE_EQ(meter.perMinute(), 120.0);
  // A minute without income empties it.
  for (int frame = 0; frame < 61 * 60; ++frame) meter.Observe(money, 1.0 / 60);
  EXPECT_DOUBLE_EQ(meter.perMinute(), 0.0);
}

// Frames passed at once (a jump of sim --fast) against the same frames observed one by one: the
// same income over the last minute, whatever the jump's length and where in a second it starts.
// The money pays irregularly (whole amounts, so that both sums are exact).
TEST(IncomeMeter, FramesPassedAtOnceReadAsTheFramesOneByOne) {
  std::vector<double> money(10100, 0.0);
  for (size_t f = 1; f < money.size(); ++f) money[f] = money[f - 1] + (f % 7 == 0 ? static_cast<double>(f % 5 + 1) : 0);
  auto moneyAfter = [&](int64_t frame) { return money[static_cast<size_t>(frame)]; };
  for (int64_t start : {0, 1, 25, 59}) {
    for (int64_t frames : {1, 59, 60, 61, 3599, 3600, 3601, 3659, 3660, 3661, 3700, 10000}) {
      IncomeMeter framed, jumped;
      framed.Reset(0);
      jumped.Reset(0);
      for (int64_t f = 1; f <= start; ++f) {
        framed.Observe(moneyAfter(f), 1.0 / 60);
        jumped.Observe(moneyAfter(f), 1.0 / 60);
      }
      for (int64_t f = start + 1; f <= start + frames; ++f) framed.Observe(moneyAfter(f), 1.0 / 60);
      ObserveFrames(jumped, frames, [&](int64_t k) { return moneyAfter(start + k); });
      EXPECT_EQ(jumped.perMinute(), framed.perMinute()) << frames << " frames from frame " << start;
      EXPECT_NEAR(jumped.secondGone(), framed.secondGone(), 1e-9) << frames << " frames from frame " << start;
    }
  }
}

}  // namespace
}  // namespace Pelmora::App
