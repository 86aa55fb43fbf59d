#pragma once
// What one simulated session records: a timeline of samples and the moments of progress.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Pelmora::App {

// Dragon tiers and merge levels of the game.
constexpr int kTierCount = 5;
constexpr int kMergeTierCount = 4;

// The game's progress at one moment, as the HUD shows it.
struct ProgressSample {
  double seconds = 0;                              // simulated seconds since the session started
  double money = 0;                                // the money counter
  double incomePerMinute = 0;                      // money earned over the last simulated minute
  std::array<int, kTierCount> dragons{};           // dragons of tier 1..5 in the scene
  int truckSpawnLevel = 0;                         // dragons bought
  int incomeLevel = 0;                             // income upgrades bought
  int arenaLevel = 0;                              // arena upgrades bought (0 the first arena)
  std::array<int, kMergeTierCount> mergeLevels{};  // merges of tier 1..4 bought
  int village = 0;                                 // which village of the run (0 the first played)
  double earned = 0;                               // money earned in this village so far
};

// A moment worth marking on the chart.
struct SimMarker {
  double seconds = 0;  // simulated seconds
  std::string label;   // "arena 2", "tier 3"
  bool arena = false;  // an arena upgrade (else a merge)
  int village = 0;     // which village of the run
};

// One village of a run, from its start to its win (or the end of the run).
struct VillageRun {
  int index = 0;            // its place in the level table
  std::string name;         // as authored
  double incomeBonus = 0;   // the lasting income bonus it was played with
  double startSeconds = 0;  // simulated time of its start
  double endSeconds = 0;    // simulated time of its win, or of the end of the run
  bool won = false;
  // Seconds from its start until arena N (2..) and tier N (1..5) were first reached.
  std::map<int, double> timeToArena;
  std::map<int, double> timeToTier;
  std::vector<double> purchaseTimes;  // seconds from its start of every purchase
  int truckSpawnLevel = 0;            // dragons bought by its end
  int dragonTableLength = 0;          // prices in its addTruckGradeCost
  double priceJump = 1;               // the largest step between consecutive prices of its tables
  std::string priceJumpWhere;         // where that step is ("tier02MergeCost[3]")
  double Seconds() const { return endSeconds - startSeconds; }
};

struct SimResult {
  uint64_t seed = 0;
  std::string bot;
  double simulatedSeconds = 0;  // time played
  double wallSeconds = 0;       // real time it took
  std::vector<ProgressSample> timeline;
  std::vector<SimMarker> markers;
  // Simulated seconds until arena N (2.. as the HUD counts) and tier N (1..5) were first reached.
  std::map<int, double> timeToArena;
  std::map<int, double> timeToTier;
  // Purchases made, by button name ("add-dragon", "income", "arena", "merge").
  std::map<std::string, int> purchases;
  int boostTaps = 0;  // taps the boost button took
  // Every purchase in order: simulated seconds and button name.
  std::vector<std::pair<double, std::string>> purchaseTimes;
  bool fast = false;          // played with sim --fast
  int64_t steppedFrames = 0;  // frames stepped one by one (the others were jumped over)
  ProgressSample final;
  std::vector<VillageRun> villages;  // in the order played
};

}  // namespace Pelmora::App
