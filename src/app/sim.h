#pragma once
// The simulation: the game played headless by the bot at fixed 1/60 s frames, as fast as the
// machine allows, from a new game in the in-memory store.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/sim_result.h"

namespace Pelmora::App {

struct SimConfig {
  double hours = 1;  // simulated hours; 1
  BotKind bot = BotKind::Greedy;
  uint64_t seed = 1;
  double sampleSeconds = 10;  // simulated seconds between timeline rows; 10
  int startVillage = 0;       // the village of the level table to start in, with as many won before; 0
  int stopAfterWins = 0;      // end the run once this many villages are won; 0 plays all the hours
  bool fast = false;          // jumps over the bot's waits with the income model (sim --fast)
};

// How far the purchases of a fast run came from those of the frame-exact run of the same seed
// and bot, as summary.json writes it: the k-th purchase of each, by time.
struct SimComparison {
  int exactPurchases = 0, fastPurchases = 0;  // purchases of each run
  int matched = 0;                            // purchases compared (the shorter list's length)
  int sameButtons = 0;                        // of those, the same button in both
  int sameFrames = 0;                         // of those, at the same frame in both
  // The first purchase (its index; -1 none) of another button, or more than a second apart, in
  // the two runs: its time and button in each.
  int firstDifference = -1;
  std::pair<double, std::string> firstDifferenceExact, firstDifferenceFast;
  double maxTimeError = 0;    // largest |fast - exact| / exact over them (after the first minute)
  double maxTimeErrorAt = 0;  // the exact run's time of that purchase, seconds
  double meanTimeError = 0;   // the mean of |fast - exact| / exact
  double exactWallSeconds = 0, fastWallSeconds = 0;  // real time each run took
};
SimComparison CompareRuns(const SimResult& exact, const SimResult& fast);

// Plays one session. `progress` (may be empty) hears the simulated seconds done about once a
// simulated minute.
SimResult RunSim(const SceneSetup& setup, const SimConfig& config, const std::function<void(double)>& progress);

// Writes timeline.csv, summary.json and chart.svg of `result` into `dir` (made when missing);
// summary.json holds `comparison` (may be null) as "comparison".
void WriteSimResult(const SimResult& result, const std::filesystem::path& dir,
                    const SimComparison* comparison = nullptr);

// The sim command: `runs` sessions with seeds seed, seed + 1, ... in `jobs` processes at once,
// each into out/run-N when there are several (with an aggregate summary.json and chart.svg in
// out), else into out itself. A progress bar on standard error when it is a terminal. Returns
// the exit code.
int RunSimCommand(const SceneSetup& setup, const CommandLine& line);

}  // namespace Pelmora::App
