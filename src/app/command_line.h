#pragma once
// The command line of the pelmora program: which command to run and its options.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/game_settings.h"

namespace Pelmora::App {

// Exit codes of every command.
enum ExitCode : int {
  kExitOk = 0,      // done
  kExitFailed = 1,  // failed at run time
  kExitUsage = 2,   // a usage or data error
};

// A fault in the command line or in a file the user gave; the message is one line without the
// program's name. Exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure while running; the message is one line. Exit code 1.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Command { Play, Sim, Script, Save, CheckData, Stats, Help, Version };

// The bots of a simulation.
enum class BotKind {
  Greedy,  // buys whatever is affordable, merges first, and taps the boost now and then
  Idle,    // buys like greedy but never taps
  Tapper,  // buys like greedy and keeps the boost on all the time
};
const char* BotName(BotKind bot);

enum class SaveAction { Export, Import, Backups, Restore };

struct CommandLine {
  Command command = Command::Play;

  // Common options.
  std::optional<std::filesystem::path> saveDir;  // --save-dir; empty for the default folder
  std::optional<std::filesystem::path> dataDir;  // --data-dir; empty for the embedded data
  uint64_t seed = 1;                             // --seed; 1
  bool seedGiven = false;                        // whether --seed was on the line
  // Settings for this run only (--notation, --hud-scale, --high-contrast, --reduced-motion,
  // --sound, --music); the saved ones stay.
  Managers::SettingsOverrides settings;
  bool plain = false;  // --plain: the terminal without cursor control

  // sim
  double hours = 1;                       // --hours of simulated time; 1
  BotKind bot = BotKind::Greedy;          // --bot; greedy
  int runs = 1;                           // --runs; 1
  int jobs = 0;                           // --jobs; 0 for one per core, at most the runs
  std::filesystem::path out = "sim-out";  // --out; "sim-out"
  bool checkPacing = false;               // --check-pacing: the three bots through every village
  std::vector<std::string> sets;          // --set FILE:FIELD=VALUE, in order
  std::string sweep;                      // --sweep FILE:FIELD=V1,V2,...; "" for none
  int shardIndex = 0, shardCount = 0;     // --shard I/N (I from 1); 0/0 runs every run
  bool fast = false;                      // --fast: the income model between the bot's decisions
  bool compare = false;                   // --compare: with --fast, the frame-exact run beside it
  bool simMerge = false;                  // sim merge DIR...: combine the shards' outputs
  std::vector<std::filesystem::path> mergeDirs;

  // script
  std::filesystem::path scriptFile;  // the script to run

  // save
  SaveAction saveAction = SaveAction::Backups;
  std::filesystem::path saveFile;  // export / import
  int backupNumber = 0;            // restore N, 1 the newest
  bool force = false;              // --force: import a file that holds no progress
};

// Reads `args` (without the program's name). Throws UsageError naming the faulty argument.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
const std::string& UsageText();

}  // namespace Pelmora::App
