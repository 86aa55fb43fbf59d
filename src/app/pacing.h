#pragma once
// The pacing of the villages, measured on simulated runs: the figures of each village of a run
// (as summary.json reports them) and the goals a balance must meet, checked on the runs of the
// three bots.
//
// The goals:
//   greedy bot  no wait for the next purchase longer than 10 min in the first 3 h of a village;
//               at least 10 purchases in every hour until the village is won (the hour in which
//               it is won, pro rata); each village won in 45 to 120 min
//   idle bot    each village won in 1.5 to 3 times the greedy bot's time
//   tapper bot  earns at most 3 times the idle bot's money per minute (each over its whole
//               village)
//   all         at least 4 h of the greedy bot's play before the first village comes again; no
//               price more than 1.25 times the one before it in any price table, and the dragon
//               price never past its table (where it grows by 1.5 a level)

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim_result.h"

class GameBalanceData;

namespace Pelmora::App {

// The largest step between consecutive prices of any table of `table`: "tier02MergeCost[3]" and
// its ratio to the price before it. The last entry of the income and arena tables is never
// charged and not compared.
struct PriceJump {
  double ratio = 1;
  std::string where;
};
PriceJump LargestPriceJump(const GameBalanceData& table);

// The figures of village `v` of run `r`: its index and name, whether and when it was won, the
// time to each arena and tier, purchases and the longest wait per hour, the longest wait of its
// first 3 h, the money earned by each minute and in all, the dragons bought, the dragon table's length and
// the largest price jump (both filled in by the sim).
nlohmann::json VillageSummary(const SimResult& r, const VillageRun& v);

struct PacingResult {
  std::vector<std::string> failures;  // one line each: "greedy, village 2 (Ashmoor): ..."
  nlohmann::json figures;             // every figure the goals test, per village
};

// Checks the goals on the village summaries of one run of each bot, each a list of village
// summaries by village index (a village missing from a list fails its goals).
PacingResult CheckPacing(const std::vector<nlohmann::json>& greedy, const std::vector<nlohmann::json>& idle,
                         const std::vector<nlohmann::json>& tapper);

}  // namespace Pelmora::App
