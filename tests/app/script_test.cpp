/*
 * Checks how script text becomes commands, through two tables: lines that must parse into one
 * command, and lines that must be refused with an exact message. A good line is parsed alone and
 * the fields of its command are compared, while a bad one is set inside a small script so the
 * reported file and line are checked too. The last tests take whole scripts with skipped lines,
 * several errors at once and a file that cannot be opened.
 */
#include "app/script.h"

#include <gtest/gtest.h>

namespace Pelmora::App {
namespace {

using Kind = ScriptCommand::Kind;

// One accepted line and the command it must give. Fields that do not belong to the kind hold
// fillers, 0 or HudButton::Play, which are not compared.
struct GoodLine {
  const char* name;
  const char* line;
  Kind kind;
  int64_t frames;  // Wait: frames; TapBoost: frames between taps
  int taps;
  double amount;
  HudButton button;
};
// Cases print as their names.
void PrintTo(const GoodLine& c, std::ostream* os) { *os << c.name; }

class ScriptLine : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptLine, ParsesToItsCommand) {
  const GoodLine& p = GetParam();
  std::vector<ScriptCommand> commands = ParseScript(p.line, "s.txt");
  ASSERT_EQ(commands.size(), 1u);
  const ScriptCommand& c = commands[0];
  EXPECT_EQ(c.kind, p.kind);
  EXPECT_EQ(c.line, 1);
  // Each kind compares its own fields; a Dump row has none and rests on kind and line alone. A new
  // kind with values needs a branch here, or its numbers in the table go unchecked.
  if (p.kind == Kind::Wait) {
    EXPECT_EQ(c.frames, p.frames);
  }
  if (p.kind == Kind::TapBoost) {
    EXPECT_EQ(c.tapInterval, p.frames);
    EXPECT_EQ(c.taps, p.taps);
  }
  if (p.kind == Kind::Money) {
    EXPECT_DOUBLE_EQ(c.amount, p.amount);
  }
  if (p.kind == Kind::Click) {
    EXPECT_EQ(c.button, p.button);
  }
}

// Seconds become frames at 60 a second: 2.5s gives 150, and 0.02s is 1.2 frames, rounded to 1.
// Without 'every' the taps are 12 frames apart, and without a count there is one tap. Extra spaces
// and a trailing \r must not matter. The names become parts of test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLine,
    ::testing::Values(GoodLine{"WaitSeconds", "wait 2.5s", Kind::Wait, 150, 0, 0, HudButton::Play},
                      GoodLine{"WaitSecondsRoundedToAFrame", "wait 0.02s", Kind::Wait, 1, 0, 0, HudButton::Play},
                      GoodLine{"WaitFrames", "wait 120f", Kind::Wait, 120, 0, 0, HudButton::Play},
                      GoodLine{"WaitNothing", "wait 0f", Kind::Wait, 0, 0, 0, HudButton::Play},
                      GoodLine{"ClickAddDragon", "click add-dragon", Kind::Click, 0, 0, 0, HudButton::AddDragon},
                      GoodLine{"ClickIncome", "click income", Kind::Click, 0, 0, 0, HudButton::Income},
                      GoodLine{"ClickArena", "click arena", Kind::Click, 0, 0, 0, HudButton::Arena},
                      GoodLine{"ClickMerge", "  click   merge  ", Kind::Click, 0, 0, 0, HudButton::Merge},
                      GoodLine{"ClickPlay", "click play", Kind::Click, 0, 0, 0, HudButton::Play},
                      GoodLine{"TapOnce", "tap boost", Kind::TapBoost, 12, 1, 0, HudButton::Play},
                      GoodLine{"TapCount", "tap boost 5", Kind::TapBoost, 12, 5, 0, HudButton::Play},
                      GoodLine{"TapEvery", "tap boost 8 every 0.1s", Kind::TapBoost, 6, 8, 0, HudButton::Play},
                      GoodLine{"TapEveryFrames", "tap boost every 3f", Kind::TapBoost, 3, 1, 0, HudButton::Play},
                      GoodLine{"Money", "money 1500", Kind::Money, 0, 0, 1500, HudButton::Play},
                      GoodLine{"MoneyFraction", "money 2.75e3", Kind::Money, 0, 0, 2750, HudButton::Play},
                      GoodLine{"Dump", "dump\r", Kind::Dump, 0, 0, 0, HudButton::Play}),
    [](const auto& param) { return std::string(param.param.name); });

// One refused line and its reason; message leaves out the 'play.txt:3: ' prefix, which the test
// adds.
struct BadLine {
  const char* name;
  const char* line;
  const char* message;
};
// Cases print as their names.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class BadScriptLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScriptLine, IsReportedWithFileAndLine) {
  try {
    ParseScript(std::string("dump\n\n") + GetParam().line + "\n", "play.txt");
    // Without this, a line accepted by mistake would throw nothing and the test would pass.
    FAIL() << "accepted: " << GetParam().line;
  } catch (const ScriptError& e) {
    ASSERT_EQ(e.lines().size(), 1u);
    EXPECT_EQ(e.lines()[0], std::string("play.txt:3: ") + GetParam().message);
  }
}

// The limit of 10000 hours is 36000000 seconds, so 40000000s is over it, as is 500d with 12000
// hours. Units depend on the command: wait refuses 2m and away refuses 120f. Control bytes must
// come back as visible text, the byte 0x01 as the four characters \x01.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScriptLine,
    ::testing::Values(
        BadLine{"UnknownCommand", "jump",
                "unknown command 'jump' (wait, click, tap boost, money, setting, away, dump)"},
        BadLine{"WaitWithoutTime", "wait", "wait needs one time, like 'wait 2.5s' or 'wait 120f'"},
        BadLine{"WaitWithoutUnit", "wait 5", "a time like 2.5s or 120f, not '5'"},
        BadLine{"WaitMinutes", "wait 2m", "a time like 2.5s or 120f, not '2m'"},
        BadLine{"WaitFractionOfFrames", "wait 1.5f", "a time like 2.5s or 120f, not '1.5f'"},
        BadLine{"WaitNegative", "wait -1s", "a time cannot be negative: '-1s'"},
        BadLine{"WaitForever", "wait 40000000s", "'40000000s' is longer than 10000 hours"},
        BadLine{"WaitTwoTimes", "wait 1s 2s", "wait needs one time, like 'wait 2.5s' or 'wait 120f'"},
        BadLine{"ClickNothing", "click",
                "click needs one of add-dragon, income, arena, merge, play, next-village, collect, settings"},
        BadLine{
            "ClickUnknown", "click shop",
            "click needs one of add-dragon, income, arena, merge, play, next-village, collect, settings, not 'shop'"},
        BadLine{"TapWithoutBoost", "tap 3", "tap needs 'boost', like 'tap boost 5 every 0.2s'"},
        BadLine{"TapZero", "tap boost 0", "tap boost needs a count from 1 to 100000, not '0'"},
        BadLine{"TapEveryWithoutTime", "tap boost 3 every", "'every' needs a time, like 'every 0.2s'"},
        BadLine{"TapEveryZero", "tap boost 3 every 0f", "taps must be at least one frame apart, not '0f'"},
        BadLine{"TapTrailing", "tap boost 3 every 1s now", "unexpected 'now' after the tap"},
        BadLine{"TapWrongWord", "tap boost 3 each 1s", "expected 'every' and a time after the count, not 'each'"},
        BadLine{"MoneyWithoutAmount", "money", "money needs one amount, like 'money 1500'"},
        BadLine{"MoneyNotANumber", "money lots", "money needs a number, not 'lots'"},
        BadLine{"MoneyNegative", "money -5", "money cannot be negative: '-5'"},
        BadLine{"MoneyNotFinite", "money nan", "money needs a number, not 'nan'"},
        BadLine{"DumpWithArgument", "dump all", "dump takes nothing after it"},
        BadLine{"AwayWithoutTime", "away", "away needs one time, like 'away 2h', 'away 45m' or 'away 90s'"},
        BadLine{"AwayWithoutUnit", "away 2", "a time like 2h, 45m, 90s or 1d, not '2'"},
        BadLine{"AwayInFrames", "away 120f", "a time like 2h, 45m, 90s or 1d, not '120f'"},
        BadLine{"AwayTooLong", "away 500d", "'500d' is longer than 10000 hours"},
        BadLine{"AwayControlBytes", "away b\x01t\x1b", "a time like 2h, 45m, 90s or 1d, not 'b\\x01t\\x1b'"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Script, SkipsBlankLinesAndCommentsAndKeepsLineNumbers) {
  std::vector<ScriptCommand> commands = ParseScript("# a new game\n\n   \nclick play\n  # wait\nwait 1s\n", "s");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].line, 4);
  EXPECT_EQ(commands[1].line, 6);
}

TEST(Script, ReportsEveryBadLineAtOnce) {
  try {
    ParseScript("wait 1x\ndump\nclick\nmoney x\n", "s.txt");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.lines(),
              (std::vector<std::string>{
                  "s.txt:1: a time like 2.5s or 120f, not '1x'",
                  "s.txt:3: click needs one of add-dragon, income, arena, merge, play, next-village, collect, settings",
                  "s.txt:4: money needs a number, not 'x'"}));
  }
}

TEST(Script, AFileThatCannotBeReadIsOneErrorLine) {
  try {
    LoadScript("/nonexistent/play.txt");
    FAIL();
  } catch (const ScriptError& e) {
    ASSERT_EQ(e.lines().size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix test. The rest
    // of the message is left open.
    EXPECT_EQ(e.lines()[0].rfind("/nonexistent/play.txt: cannot be read", 0), 0u) << e.lines()[0];
  }
}

}  // namespace
}  // namespace Pelmora::App
