// The designer's balance tools of the sim: --set changes a data value for the runs, --sweep runs
// a grid of values, --shard runs a slice of the runs and sim merge puts the slices back together
// into what one machine would have written.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "app/game_content.h"
#include "app/sim.h"
#include "platform/log/log.h"

namespace Pelmora::App {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the sim command in-process and reads back the files it writes. Each test works below dir,
// which is removed before and after it.
class SimSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files. Tests of
    // one process share the name, so leftovers are cleared first.
    dir = fs::temp_directory_path() / ("pelmora-sweep-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Goes through the real command line parser and returns the command's exit code. Exceptions pass
  // through, which the merge test relies on.
  int Sim(std::vector<std::string> args) {
    args.insert(args.begin(), "sim");
    CommandLine line = ParseCommandLine(args);
    Platform::LogCapture quiet;
    return RunSimCommand(GameScenes(std::nullopt), line);
  }
  // A file that is missing or empty gives empty text, on which json::parse throws, so the test
  // fails instead of comparing nothing.
  static json Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
  }
  // The summary without the figures of the machine's clock.
  static json Results(const fs::path& file) {
    json s = Read(file);
    for (const char* key : {"jobs", "totalWallSeconds", "aggregateSpeed"}) s.erase(key);
    for (json& row : s["rows"]) {
      for (const char* key : {"wallSeconds", "speed"}) row["summary"].erase(key);
    }
    return s;
  }

  fs::path dir;
};

// Two values with two runs each make four runs. Every shard is given this same grid, and --shard
// picks its part of it.
const std::vector<std::string> kGrid = {"--hours", "0.05", "--runs",  "2",
                                        "--jobs",  "2",    "--sweep", "balance.json:tier01StartIncome=1,3"};

// Runs the grid once whole and once as two shards, merges the shards and expects the same results
// from both ways.
TEST_F(SimSweep, ShardsMergedGiveTheSummaryOfOneRunOfTheWholeGrid) {
  std::vector<std::string> whole = kGrid;
  whole.insert(whole.end(), {"--out", (dir / "whole").string()});
  ASSERT_EQ(Sim(whole), 0);
  for (const char* shard : {"1/2", "2/2"}) {
    std::vector<std::string> part = kGrid;
    // The folder is named after the shard's first digit, so 1/2 writes to shard1. The digit is
    // made a string first because adding a char to a literal would move its pointer.
    part.insert(part.end(), {"--shard", shard, "--out", (dir / ("shard" + std::string(1, shard[0]))).string()});
    ASSERT_EQ(Sim(part), 0);
  }
  EXPECT_FALSE(fs::exists(dir / "shard1" / "summary.json")) << "a shard alone writes no summary";
  EXPECT_TRUE(fs::exists(dir / "shard1" / "run-1") && !fs::exists(dir / "shard1" / "run-2")) << "runs 1 and 3 of 4";
  ASSERT_EQ(Sim({"merge", (dir / "shard1").string(), (dir / "shard2").string(), "--out", (dir / "merged").string()}),
            0);

  json one = Results(dir / "whole" / "summary.json"), merged = Results(dir / "merged" / "summary.json");
  EXPECT_EQ(merged, one);
  // Stops here if a row is missing, since the lines below index rows 0 and 1.
  ASSERT_EQ(one["rows"].size(), 2u) << "one row per value";
  // Three times the tier-1 income earns more in the same time: the value reached the runs.
  double low = one["rows"][0]["summary"]["finalMoney"]["median"].get<double>() +
               one["rows"][0]["summary"]["purchases"]["add-dragon"]["median"].get<double>();
  // The same sum as low, taken from the second row. Rows follow the order of the values in
  // --sweep, so row 0 is income 1 and row 1 is income 3.
  double high = one["rows"][1]["summary"]["finalMoney"]["median"].get<double>() +
                one["rows"][1]["summary"]["purchases"]["add-dragon"]["median"].get<double>();
  EXPECT_GT(high, low);
  std::ifstream csv(dir / "merged" / "sweep.csv");
  std::string header, first, second;
  std::getline(csv, header);
  std::getline(csv, first);
  std::getline(csv, second);
  // The comma is part of the check, so a value such as 10 would not pass for 1. With no file the
  // strings stay empty and the comparison fails.
  EXPECT_EQ(first.substr(0, 2), "1,");
  EXPECT_EQ(second.substr(0, 2), "3,");
  EXPECT_TRUE(fs::exists(dir / "merged" / "chart.svg"));
}

TEST_F(SimSweep, MergeRefusesAMissingShardAndAShardOfAnotherSim) {
  std::vector<std::string> part = kGrid;
  part.insert(part.end(), {"--shard", "1/2", "--out", (dir / "a").string()});
  ASSERT_EQ(Sim(part), 0);
  EXPECT_THROW(Sim({"merge", (dir / "a").string(), "--out", (dir / "m").string()}), RunError);
  // Has no --sweep, so it belongs to a different set of runs. Its number 2/2 does complete the 1/2
  // of the first shard, which leaves the differing settings as the reason to refuse the merge.
  std::vector<std::string> other = {"--hours", "0.05", "--runs", "2", "--shard", "2/2", "--out", (dir / "b").string()};
  ASSERT_EQ(Sim(other), 0);
  EXPECT_THROW(Sim({"merge", (dir / "a").string(), (dir / "b").string(), "--out", (dir / "m").string()}), RunError);
}

// One --set text that must be refused; says is a piece of the error message, not the whole of it.
struct BadSet {
  const char* name;
  const char* text;
  const char* says;
};

class SimSetErrors : public ::testing::TestWithParam<BadSet> {};

TEST_P(SimSetErrors, NameWhatIsWrong) {
  const BadSet& c = GetParam();
  try {
    std::vector<DataOverride> o = {ParseDataOverride("--set", c.text)};
    // Stays in the same try as the parsing, because a bad text may be refused at either step.
    ApplyOverrides(std::nullopt, o);
    FAIL() << "accepted " << c.text;
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
  }
}

// NoField has a value but no colon and field name. Index 9 is past the end of arenaGradeCost,
// which has 4 elements.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimSetErrors,
    ::testing::Values(BadSet{"NoField", "balance.json=2", "FILE:FIELD=VALUE"},
                      BadSet{"UnknownFile", "nothing.json:x=1", "nothing.json does not exist"},
                      BadSet{"UnknownField", "balance.json:tier09StartIncome=2", "has no field tier09StartIncome"},
                      BadSet{"IndexPastTheTable", "balance.json:arenaGradeCost[9]=5", "has no element 9"}),
    [](const ::testing::TestParamInfo<BadSet>& p) { return std::string(p.param.name); });

TEST(SimSet, ChangesOneElementAndLeavesTheRest) {
  std::map<std::string, std::string> texts =
      ApplyOverrides(std::nullopt, {ParseDataOverride("--set", "balance.json:arenaGradeCost[1]=7"),
                                    ParseDataOverride("--set", "balance.json:tier01StartIncome=2.5")});
  // Both overrides name the same file, so they must end up together in one text and the second
  // must not undo the first.
  ASSERT_EQ(texts.size(), 1u);
  json b = json::parse(texts.at("balance.json"));
  EXPECT_EQ(b["arenaGradeCost"][1], 7);
  EXPECT_EQ(b["tier01StartIncome"], 2.5);
  // Setting an element replaces it in place; the table must neither grow nor shrink.
  EXPECT_EQ(b["arenaGradeCost"].size(), 4u);
}

}  // namespace
}  // namespace Pelmora::App
