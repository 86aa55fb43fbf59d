#pragma once
// The simulation: the game played headless by the bot at fixed 1/60 s frames, as fast as the
// machine allows, from a new game in the in-memory store.

#include <filesystem>
#include <functional>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/sim_result.h"

namespace Pelmora::App {

struct SimConfig {
  double hours = 1;              // simulated hours; 1
  BotKind bot = BotKind::Greedy;
  uint64_t seed = 1;
  double sampleSeconds = 10;     // simulated seconds between timeline rows; 10
  bool fast = false;             // jumps over the bot's waits with the income model
};



// How far the purchases of a fast run came from those of the frame-exact run of the same seed
// and bot, as summary.json writes it: the k-th purchase of each, by time.
struct SimComparison {
  int matched = 0;               // purchases compared (the shorter list's length)
  int sameButtons = 0;           // of those, the same button in both
  double maxTimeError = 0;       // largest |fast - exact| / exact over them (after the first minute)
  double meanTimeError = 0;
  double exactWallSeconds = 0, fastWallSeconds = 0;
};
SimComparison CompareRuns(const SimResult& exact, const SimResult& fast);

// Plays one session. `progress` (may be empty) hears the simulated seconds done about once a
// simulated minute.
SimResult RunSim(const SceneSetup& setup, const SimConfig& config, const std::function<void(double)>& progress);

// Writes timeline.csv, summary.json and chart.svg of `result` into `dir` (made when missing);
// with `comparison` (may be null), summary.json holds it as "comparison".
void WriteSimResult(const SimResult& result, const std::filesystem::path& dir, const SimComparison* comparison = nullptr);

// The sim command: `runs` sessions with seeds seed, seed + 1, ... in `jobs` processes at once,
// each into out/run-N when there are several (with an aggregate summary.json and chart.svg in
// out), else into out itself. A progress bar on standard error when it is a terminal. Returns
// the exit code.
int RunSimCommand(const SceneSetup& setup, const CommandLine& line);

}  // namespace Pelmora::App
