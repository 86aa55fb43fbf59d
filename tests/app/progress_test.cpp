#include <gtest/gtest.h>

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

}  // namespace
}  // namespace Pelmora::App
