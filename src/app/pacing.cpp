/*
 * Turns simulated villages into figures and tests these against the pacing goals. VillageSummary
 * reduces one village of a run to a JSON object, with purchases and waits sorted into hours from
 * the village's own start. CheckPacing reads such objects by the same keys, so a key renamed in
 * one must be renamed in the other. It pairs the bots' lists by position and measures the idle bot
 * against the greedy one, and the tapper against the idle one. A missed goal adds a line to the
 * failures and the check goes on, so one call can report many.
 */
#include "app/pacing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/game_balance_data.h"

namespace Pelmora::App {

using nlohmann::json;

namespace {

constexpr double kHour = 3600;
constexpr double kMaxWaitSeconds = 600;  // greedy: longest wait in a village's first 3 h
constexpr double kWaitWindowSeconds = 3 * kHour;
constexpr double kPurchasesPerHour = 10;  // greedy: purchases in every hour until won
// Both ends pass: a win at exactly 2700 s or 7200 s is within the goal.
constexpr double kGreedyMinSeconds = 45 * 60, kGreedyMaxSeconds = 120 * 60;
// Idle time divided by greedy time: after a greedy win in 60 min the idle bot has to win in 90 to
// 180 min.
constexpr double kIdleMinRatio = 1.5, kIdleMaxRatio = 3;
constexpr double kTapperMaxRatio = 3;
constexpr double kBeforeRepeatSeconds = 4 * kHour;
constexpr double kMaxPriceJump = 1.25;

std::string Minutes(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f min", seconds / 60);
  return text;
}

std::string Fixed(double v, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Village indexes count from 0 but are shown from 1, and a village without a name gets no
// parentheses.
std::string Label(const std::string& bot, const json& village) {
  std::string name = village.value("name", "");
  return bot + ", village " + std::to_string(village.value("index", 0) + 1) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

// Prices 100, 120, 180 give ratios 1.2 and 1.5, so the result is 1.5 at index 2; if the last price
// is never charged, it is 1.2 at index 1. Ratios start from 1, so tables that never rise leave
// `where` empty, and of equal jumps the first one found stays.
PriceJump LargestPriceJump(const GameBalanceData& table) {
  PriceJump jump;
  auto scan = [&](const std::vector<int64_t>& prices, const char* name, bool lastNeverCharged) {
    size_t count = prices.size() - (lastNeverCharged && !prices.empty() ? 1 : 0);
    for (size_t i = 1; i < count; ++i) {
      // A price of zero or less has no meaningful ratio to the next one, and zero would divide by
      // zero.
      if (prices[i - 1] <= 0) continue;
      double ratio = static_cast<double>(prices[i]) / static_cast<double>(prices[i - 1]);
      if (ratio > jump.ratio) jump = {ratio, std::string(name) + "[" + std::to_string(i) + "]"};
    }
  };
  scan(table.addTruckGradeCost, "addTruckGradeCost", false);
  scan(table.incomeGradeCost, "incomeGradeCost", true);
  scan(table.arenaGradeCost, "arenaGradeCost", true);
  scan(table.tier01MergeCost, "tier01MergeCost", false);
  scan(table.tier02MergeCost, "tier02MergeCost", false);
  scan(table.tier03MergeCost, "tier03MergeCost", false);
  scan(table.tier04MergeCost, "tier04MergeCost", false);
  return jump;
}

json VillageSummary(const SimResult& r, const VillageRun& v) {
  json out;
  out["index"] = v.index;
  out["name"] = v.name;
  out["incomeBonus"] = v.incomeBonus;
  out["won"] = v.won;
  out["seconds"] = v.Seconds();
  // Null marks a village that was not won, while "seconds" still tells how long it was played.
  out["timeToWin"] = v.won ? json(v.Seconds()) : json(nullptr);
  json arenas = json::object(), tiers = json::object();
  for (const auto& [n, s] : v.timeToArena) arenas[std::to_string(n)] = s;
  for (const auto& [n, s] : v.timeToTier) tiers[std::to_string(n)] = s;
  out["timeToArena"] = arenas;
  out["timeToTier"] = tiers;

  const double length = v.Seconds();
  // A started hour counts as a whole one: 5400 s gives 2. At least one hour is kept even for a
  // length of 0, so that `hours - 1` below cannot wrap around.
  const auto hours = static_cast<size_t>(std::max(1.0, std::ceil(length / kHour)));
  std::vector<int> perHour(hours, 0);
  std::vector<double> waitPerHour(hours, 0);
  double firstHours = 0, previous = 0;
  // Ends the wait that began at `previous` and starts the next one, so calls must come in rising
  // time order. The whole wait belongs to the hour in which it ends: one from 3500 s to 3700 s
  // counts as 200 s in the second hour.
  auto wait = [&](double at) {
    double w = at - previous;
    size_t hour = std::min(hours - 1, static_cast<size_t>(at / kHour));
    waitPerHour[hour] = std::max(waitPerHour[hour], w);
    // Only the part inside the first 3 h counts: a wait from 10500 s to 11400 s is cut at 10800 s
    // and gives 300 s.
    if (previous < kWaitWindowSeconds) firstHours = std::max(firstHours, std::min(at, kWaitWindowSeconds) - previous);
    previous = at;
  };
  for (double t : v.purchaseTimes) {
    // A purchase at the very end of a 7200 s village would fall in a third hour that does not
    // exist; the min puts it in the second.
    ++perHour[std::min(hours - 1, static_cast<size_t>(t / kHour))];
    wait(t);
  }
  wait(length);  // the wait that the win (or the end of the run) ends
  out["purchasesPerHour"] = perHour;
  out["longestWaitPerHour"] = waitPerHour;
  out["longestWaitFirst3h"] = firstHours;

  // The money earned by the end of each whole minute of the village, from the timeline.
  json earned = json::array();
  // The village's place in the run comes from its address, so `v` must be an element of
  // `r.villages` itself and not a copy.
  const int ordinal = static_cast<int>(&v - r.villages.data());
  double next = 60, last = 0;
  for (const ProgressSample& s : r.timeline) {
    if (s.village != ordinal) continue;
    double t = s.seconds - v.startSeconds;
    // A sample may pass several minutes, and each gets the amount known before it. With 10 earned
    // at 50 s and the next sample at 130 s, minutes 1 and 2 both get 10.
    while (t >= next && next <= length) {
      earned.push_back(last);
      next += 60;
    }
    last = s.earned;
  }
  out["earnedByMinute"] = earned;
  out["earned"] = last;
  out["dragonsBought"] = v.truckSpawnLevel;
  out["dragonTableLength"] = v.dragonTableLength;
  out["largestPriceJump"] = {{"ratio", v.priceJump}, {"where", v.priceJumpWhere}};
  return out;
}

PacingResult CheckPacing(const std::vector<json>& greedy, const std::vector<json>& idle,
                         const std::vector<json>& tapper) {
  PacingResult result;
  json figures = json::array();
  auto fail = [&](const std::string& line) { result.failures.push_back(line); };
  double beforeRepeat = 0;
  bool allWon = true;
  for (size_t i = 0; i < greedy.size(); ++i) {
    const json& g = greedy[i];
    json f;
    f["index"] = g.value("index", 0);
    f["name"] = g.value("name", "");
    const std::string at = Label("greedy", g);
    // Greedy: waits, purchases per hour, time to win.
    double wait = g.value("longestWaitFirst3h", 0.0);
    f["greedyLongestWaitFirst3h"] = wait;
    if (wait > kMaxWaitSeconds) {
      fail(at + ": longest wait for a purchase in the first 3 h is " + Minutes(wait) + ", above " +
           Minutes(kMaxWaitSeconds));
    }
    const double length = g.value("seconds", 0.0);
    // Read with at(), which throws when the key is missing, unlike the value() calls that fall
    // back to a default.
    const json& perHour = g.at("purchasesPerHour");
    int fewest = -1;
    for (size_t h = 0; h < perHour.size(); ++h) {
      // The last hour is asked for only its played share, rounded down: a village of 5400 s needs
      // 10 purchases in the first hour and 5 in the second.
      double share = std::min(1.0, length / kHour - static_cast<double>(h));
      double needed = std::floor(kPurchasesPerHour * share);
      int made = perHour[h].get<int>();
      if (fewest < 0 || made < fewest) fewest = made;
      if (made < needed) {
        fail(at + ": " + std::to_string(made) + " purchases in hour " + std::to_string(h + 1) + ", fewer than " +
             Fixed(needed, 0));
      }
    }
    f["greedyPurchasesPerHour"] = perHour;
    const bool won = g.value("won", false);
    f["greedyTimeToWin"] = won ? json(length) : json(nullptr);
    if (!won) {
      allWon = false;
      fail(at + ": not won in " + Minutes(length));
    } else if (length < kGreedyMinSeconds || length > kGreedyMaxSeconds) {
      fail(at + ": won in " + Minutes(length) + ", outside " + Minutes(kGreedyMinSeconds) + " to " +
           Minutes(kGreedyMaxSeconds));
    }
    // Villages not won add their time too, but the sum is tested only when all were won.
    beforeRepeat += length;
    // Prices.
    const json& jump = g.at("largestPriceJump");
    f["largestPriceJump"] = jump;
    if (jump.value("ratio", 1.0) > kMaxPriceJump) {
      fail(at + ": price jump of " + Fixed(jump.value("ratio", 1.0), 3) + "x at " + jump.value("where", "") +
           ", above " + Fixed(kMaxPriceJump, 2) + "x");
    }
    int bought = g.value("dragonsBought", 0), table = g.value("dragonTableLength", 0);
    f["greedyDragonsBought"] = bought;
    // A table length of 0, also the default for a missing key, turns this test off.
    if (table > 0 && bought > table) {
      fail(at + ": " + std::to_string(bought) + " dragons bought, past the " + std::to_string(table) +
           " prices of addTruckGradeCost (the price then grows by 1.5 a dragon)");
    }
    // Idle: time to win against the greedy time.
    if (i < idle.size()) {
      const json& d = idle[i];
      const double idleLength = d.value("seconds", 0.0);
      const bool idleWon = d.value("won", false);
      f["idleTimeToWin"] = idleWon ? json(idleLength) : json(nullptr);
      double ratio = length > 0 ? idleLength / length : 0;
      f["idleToGreedy"] = ratio;
      if (!idleWon) {
        fail(Label("idle", d) + ": not won in " + Minutes(idleLength) + " (" + Fixed(ratio, 2) + "x the greedy time)");
      } else if (won && (ratio < kIdleMinRatio || ratio > kIdleMaxRatio)) {
        fail(Label("idle", d) + ": won in " + Fixed(ratio, 2) + "x the greedy time, outside " +
             Fixed(kIdleMinRatio, 1) + "x to " + Fixed(kIdleMaxRatio, 1) + "x");
      }
      // Tapper: money earned against the idle bot's in the same time.
      if (i < tapper.size()) {
        const json& t = tapper[i];
        // Money earned per minute over the whole village, of each bot.
        const double tapperSeconds = t.value("seconds", 0.0);
        // The bots take different times for a village, so rates are compared, not sums. A tapper
        // with 12000 in 3600 s makes 200 a minute, an idle bot with 9600 in 7200 s makes 80, and
        // 2.5 times passes.
        double tapperIncome = tapperSeconds > 0 ? t.value("earned", 0.0) / tapperSeconds * 60 : 0;
        double idleIncome = idleLength > 0 ? d.value("earned", 0.0) / idleLength * 60 : 0;
        double earnedRatio = idleIncome > 0 ? tapperIncome / idleIncome : 0;
        f["tapperIncomePerMinute"] = tapperIncome;
        f["idleIncomePerMinute"] = idleIncome;
        f["tapperToIdleIncome"] = earnedRatio;
        if (idleIncome <= 0) {
          fail(Label("idle", d) + ": earned nothing to compare the tapper's income with");
        } else if (earnedRatio > kTapperMaxRatio) {
          fail(Label("tapper", t) + ": earns " + Fixed(earnedRatio, 2) + "x the idle bot's money per minute, above " +
               Fixed(kTapperMaxRatio, 1) + "x");
        }
      } else {
        fail(Label("tapper", g) + ": no run");
      }
    } else {
      // Without an idle run there is nothing to compare the tapper with, so its figures are left
      // out as well.
      fail(Label("idle", g) + ": no run");
    }
    figures.push_back(f);
  }
  if (greedy.empty()) fail("greedy: no village was played");
  result.figures["villages"] = figures;
  result.figures["greedyTimeBeforeRepeat"] = beforeRepeat;
  if (allWon && beforeRepeat < kBeforeRepeatSeconds) {
    fail("greedy: " + Minutes(beforeRepeat) + " of play before the first village comes again, under " +
         Minutes(kBeforeRepeatSeconds));
  }
  // Set last, once every check has had its chance to add a failure.
  result.figures["passed"] = result.failures.empty();
  return result;
}

}  // namespace Pelmora::App
