/*
 * Checks how ParseCommandLine turns words into a CommandLine, and that the help text keeps up with
 * what scripts and the terminal accept. Split makes the words from a readable line. Faulty lines
 * run through one table-driven test that compares the whole UsageError message, so rewording a
 * message means changing its row. The plain tests cover defaults, option forms, option order and
 * the save actions.
 */
#include "app/command_line.h"
#include "app/script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Pelmora::App {
namespace {

// Splits on whitespace alone and knows no quoting, so a case cannot hold an empty word or a value
// with spaces. "--hours=" stays one word, which is how the table reaches the empty inline value.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// One faulty line and the exact message expected for it; the name becomes part of the test's name.
struct BadLine {
  const char* name;
  const char* line;
  const char* message;
};
// Cases print as their names.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsAUsageErrorThatNamesTheFault) {
  try {
    ParseCommandLine(Split(GetParam().line));
    // Reached only when the parser accepts the line. An exception of another type is not caught
    // here, and GoogleTest reports it as a failure.
    FAIL() << "accepted: " << GetParam().line;
  } catch (const UsageError& e) {
    // Wrapping the expected text in std::string compares characters, where two char pointers would
    // be compared by address.
    EXPECT_EQ(e.what(), std::string(GetParam().message));
  }
}

// Neighbouring rows separate faults that look alike. "two" and "inf" are refused as numbers, while
// 0 is read and then fails the range. An option of sim names the command it was given to, and with
// no command that is play, as in "--runs 2".
INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    ::testing::Values(BadLine{"UnknownCommand", "fly", "unknown command 'fly'; try --help"},
                      BadLine{"UnknownOption", "sim --faster", "unknown option '--faster'; try --help"},
                      BadLine{"ShortOption", "sim -h", "unknown option '-h'; try --help"},
                      BadLine{"MissingValue", "sim --hours", "--hours needs a value"},
                      BadLine{"EmptyInlineValue", "sim --hours=", "--hours needs a value"},
                      BadLine{"HoursNotANumber", "sim --hours two", "--hours needs a number, not 'two'"},
                      BadLine{"HoursZero", "sim --hours 0", "--hours must be above 0 and at most 10000, not 0"},
                      BadLine{"HoursInfinite", "sim --hours inf", "--hours needs a number, not 'inf'"},
                      BadLine{"BadBot", "sim --bot lazy", "--bot must be greedy, idle or tapper, not 'lazy'"},
                      BadLine{"RunsZero", "sim --runs 0", "--runs must be between 1 and 1000, not 0"},
                      BadLine{"JobsNotWhole", "sim --jobs 2.5", "--jobs needs a whole number, not '2.5'"},
                      BadLine{"NegativeSeed", "script a.txt --seed -1",
                              "--seed needs a whole number from 0 to 18446744073709551615, not '-1'"},
                      BadLine{"SimOptionElsewhere", "script a.txt --hours 2", "--hours belongs to sim, not to script"},
                      BadLine{"SimOptionOnPlay", "--runs 2", "--runs belongs to sim, not to play"},
                      BadLine{"ScriptWithoutFile", "script", "script needs a FILE; try --help"},
                      BadLine{"VersionWithAnArgument", "--version extra", "--version takes no argument, not 'extra'"},
                      BadLine{"ScriptTwoFiles", "script a b", "script takes one FILE, not also 'b'"},
                      BadLine{"SaveWithoutAction", "save", "save needs export FILE, import FILE, backups or restore N"},
                      BadLine{"SaveUnknownAction", "save wipe",
                              "save needs export FILE, import FILE, backups or restore N, not 'wipe'"},
                      BadLine{"ExportWithoutFile", "save export", "save export needs a FILE"},
                      BadLine{"RestoreNotANumber", "save restore last",
                              "save restore needs a whole number, not 'last'"},
                      BadLine{"RestoreZero", "save restore 0", "save restore must be between 1 and 1000, not 0"},
                      BadLine{"BackupsExtra", "save backups 3", "save backups takes no further argument '3'"},
                      BadLine{"PlayExtra", "play now", "'play' takes no argument 'now'; try --help"},
                      BadLine{"HelpWithValue", "--help=yes", "--help takes no value"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CommandLine, DefaultsToPlayWithSeedOne) {
  CommandLine line = ParseCommandLine({});
  EXPECT_EQ(line.command, Command::Play);
  EXPECT_EQ(line.seed, 1u);
  EXPECT_FALSE(line.saveDir);
  EXPECT_FALSE(line.dataDir);
}

TEST(CommandLine, ReadsSimOptionsInEitherForm) {
  // Mixes "--hours=2.5" with "--bot tapper" so that both spellings are read in one line. The seed
  // is 2^64 - 1, the largest accepted, and would not survive a signed or floating-point
  // conversion.
  CommandLine line = ParseCommandLine(
      Split("sim --hours=2.5 --bot tapper --runs 4 --jobs=2 --seed 18446744073709551615 --out results --data-dir d"));
  EXPECT_EQ(line.command, Command::Sim);
  EXPECT_DOUBLE_EQ(line.hours, 2.5);
  EXPECT_EQ(line.bot, BotKind::Tapper);
  EXPECT_EQ(line.runs, 4);
  EXPECT_EQ(line.jobs, 2);
  EXPECT_EQ(line.seed, 18446744073709551615u);
  EXPECT_EQ(line.out, "results");
  EXPECT_EQ(line.dataDir, std::filesystem::path("d"));
}

TEST(CommandLine, CommonOptionsMayComeBeforeTheCommand) {
  // The values "/tmp/s" and "7" must be consumed by their options; otherwise one of them would be
  // taken for the command.
  CommandLine line = ParseCommandLine(Split("--save-dir /tmp/s --seed 7 script play.txt"));
  EXPECT_EQ(line.command, Command::Script);
  EXPECT_EQ(line.scriptFile, "play.txt");
  EXPECT_EQ(line.saveDir, std::filesystem::path("/tmp/s"));
  EXPECT_EQ(line.seed, 7u);
}

TEST(CommandLine, ReadsEverySaveAction) {
  CommandLine exportLine = ParseCommandLine(Split("save export out.json"));
  EXPECT_EQ(exportLine.saveAction, SaveAction::Export);
  EXPECT_EQ(exportLine.saveFile, "out.json");
  EXPECT_EQ(ParseCommandLine(Split("save import in.json")).saveAction, SaveAction::Import);
  EXPECT_EQ(ParseCommandLine(Split("save backups")).saveAction, SaveAction::Backups);
  // The number after restore goes to backupNumber, whereas export and import take a file.
  CommandLine restore = ParseCommandLine(Split("save restore 3"));
  EXPECT_EQ(restore.saveAction, SaveAction::Restore);
  EXPECT_EQ(restore.backupNumber, 3);
}

// The help names every button a script clicks, every script command and every key of the terminal.
TEST(CommandLine, HelpNamesEveryScriptCommandAndTerminalKey) {
  const std::string& help = UsageText();
  std::string clicks;
  // Builds one string of the form "click A|B|C", so the help must list the buttons in this order
  // with these separators. A new button is checked only once it is added here.
  for (HudButton b : {HudButton::AddDragon, HudButton::Income, HudButton::Arena, HudButton::Merge, HudButton::Play,
                      HudButton::NextVillage, HudButton::Collect, HudButton::Settings}) {
    // While clicks is still empty the name gets the "click " prefix; later names get "|".
    clicks += (clicks.empty() ? "click " : "|") + std::string(HudButtonName(b));
  }
  for (const std::string& named :
       {clicks, std::string("wait 2.5s"), std::string("tap boost"), std::string("money AMOUNT"),
        std::string("setting NAME VALUE"), std::string("away 2h"), std::string("dump"), std::string("n next village"),
        std::string("c collect")}) {
    // EXPECT with the phrase as its message lets one run report all the missing phrases.
    EXPECT_NE(help.find(named), std::string::npos) << named;
  }
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(ParseCommandLine(Split("sim --help")).command, Command::Help);
  // A bare "save" is a usage error for its missing action, yet with --version it parses, so the
  // check for an action must not come first.
  EXPECT_EQ(ParseCommandLine(Split("save --version")).command, Command::Version);
}

}  // namespace
}  // namespace Pelmora::App
