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
  int startVillage = 0;          // the village of the level table to start in, with as many won before; 0
  int stopAfterWins = 0;         // end the run once this many villages are won; 0 plays all the hours
};

// Plays one session. `progress` (may be empty) hears the simulated seconds done about once a
// simulated minute.
SimResult RunSim(const SceneSetup& setup, const SimConfig& config, const std::function<void(double)>& progress);

// Writes timeline.csv, summary.json and chart.svg of `result` into `dir` (made when missing).
void WriteSimResult(const SimResult& result, const std::filesystem::path& dir);

// The sim command: `runs` sessions with seeds seed, seed + 1, ... in `jobs` processes at once,
// each into out/run-N when there are several (with an aggregate summary.json and chart.svg in
// out), else into out itself. A progress bar on standard error when it is a terminal. Returns
// the exit code.
int RunSimCommand(const SceneSetup& setup, const CommandLine& line);

}  // namespace Pelmora::App
