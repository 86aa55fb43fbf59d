// The statistics' stored text: every field back as written, fields of later versions skipped,
// faults named.

#include "economy/game_statistics.h"

#include <gtest/gtest.h>

namespace Pelmora::Economy {
namespace {

// Checks the text form of the statistics, a list of name=value fields separated by semicolons, by
// encoding and decoding it. Malformed input must throw with a message that names the field, and
// empty text gives default statistics. A last test covers how durations are shown.
TEST(GameStatisticsText, EveryFieldReadsBackAsWritten) {
  GameStatistics s;
  s.timePlayed = 3725.25;
  s.sessions = 4;
  // Needs 17 significant digits to come back equal; text written with fewer would fail the
  // comparison.
  s.moneyEarned = 1.2345678901234567e20;
  s.moneySpent = 0.1;
  // Too large for 32 bits, so a narrower count would not survive.
  s.payments = 9000000000;
  s.dragonsBought = 31;
  s.incomeUpgrades = 7;
  s.arenaUpgrades = 2;
  s.merges = {9, 5, 2, 1};
  s.highestTier = 5;
  s.boostTime = 61.5;
  s.timeAway = 86400;
  s.earnedAway = 12.5;
  s.firstPlayed = 1798201707;
  EXPECT_EQ(GameStatistics::Decode(s.Encode()), s);
  EXPECT_EQ(GameStatistics::Decode(""), GameStatistics{});
}

TEST(GameStatisticsText, UnknownFieldsAreSkippedAndEmptyOnesIgnored) {
  GameStatistics s = GameStatistics::Decode("sessions=3;;comets=12;payments=8;");
  EXPECT_EQ(s.sessions, 3);
  EXPECT_EQ(s.payments, 8);
}

TEST(GameStatisticsText, AFaultNamesItsField) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Covers trailing characters, a negative value, a NaN, a number too large for its field, and a
  // field without an equals sign.
  for (const Case& c : {Case{"payments=8x", "STATISTICS: payments: not a number of at least 0: '8x'"},
                        Case{"earned=-5", "STATISTICS: earned: not a number of at least 0: '-5'"},
                        Case{"played=nan", "STATISTICS: played: not a number of at least 0: 'nan'"},
                        Case{"sessions=99999999999999999999",
                             "STATISTICS: sessions: not a number of at least 0: '99999999999999999999'"},
                        Case{"sessions", "STATISTICS: 'sessions' is not name=value"}}) {
    SCOPED_TRACE(c.text);
    try {
      GameStatistics::Decode(c.text);
      // Reached only when Decode accepts the text.
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(GameStatisticsText, DurationsReadAsPeopleSayThem) {
  EXPECT_EQ(DurationText(0), "0s");
  // Fractions are cut, not rounded. Below, 725 is 12 * 60 + 5, and 11220 is 3 * 3600 + 7 * 60,
  // shown without seconds.
  EXPECT_EQ(DurationText(59.9), "59s");
  EXPECT_EQ(DurationText(725), "12m 05s");
  EXPECT_EQ(DurationText(11220), "3h 07m");
  EXPECT_EQ(DurationText(-3), "0s");
}

}  // namespace
}  // namespace Pelmora::Economy
