#include "app/sim.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "app/bot.h"
#include "app/game_content.h"
#include "app/income_meter.h"
#include "app/pacing.h"
#include "app/parallel_runs.h"
#include "app/progress_bar.h"
#include "app/report_writers.h"
#include "app/text_file.h"
#include "core/constants.h"
#include "core/savable_value.h"
#include "economy/game_balance_data.h"
#include "platform/prefs/prefs_store.h"

namespace Pelmora::App {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFramesPerSecond = 60;

std::vector<std::pair<double, double>> MoneyFromCsv(const fs::path& csv) {
  std::vector<std::pair<double, double>> points;
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string t, m;
    if (std::getline(row, t, ',') && std::getline(row, m, ',')) points.emplace_back(std::stod(t), std::stod(m));
  }
  return points;
}

// Frames that sim --fast may jump over after the frame just played (0: step the next one), and
// the speed factor of them: until the bot's first look at which the dragons have earned the
// cheapest purchase it wants, no further than the arena's first payment while the fire waits
// for it, than a second past the next change of the boost the bot's taps make, nor than `left`.
int64_t FastJump(GameSession& session, Bot& bot, int64_t left, float& factor, int64_t& retryAt) {
  const std::string boost = session.BoostState();
  // (Armed by a first tap, the boost runs at the default speed until the tap that starts it.)
  factor = boost == "off" || boost == "armed" ? 1.0f : session.SpeedFactor();
  // Frames are counted from the one after the last played (k = 0); the jump covers 0 .. end - 1.
  // The bot's taps are taken inside it; a jump stops by itself after a frame whose task ends
  // the boost (or a tap starts it).
  int64_t end = left;
  const int64_t next = bot.frame() + 1;
  if (end < 2) return 0;
  // The bot's taps change the speed factor: the jump stops by itself at its next tap while the
  // boost is off (a frame played takes it) and at the end of the cool-down after its last tap
  // while it is on, and the plans need reach no further (a second's room past it).
  if (boost != "locked") {
    const int64_t coolDown =
        (static_cast<int64_t>(session.BoostCoolDownMilliseconds()) * kFramesPerSecond + 999) / 1000;
    if (const int64_t change = bot.FramesToSpeedChange(boost == "on", coolDown); change >= 0)
      end = std::min(end, change + kFramesPerSecond);
  }
  const int64_t toLook = (next + Bot::kFramesPerLook - 1) / Bot::kFramesPerLook * Bot::kFramesPerLook - next;
  // A farmer alarm fires as the first dragon enters it (and unlocks the boost): the frames from
  // the first that may bring a dragon to one are played.
  if (const int64_t alarm = session.FramesToAlarm(factor); alarm >= 0) {
    end = std::min(end, alarm);
    if (end < 2) return 0;
  }
  // A flight to a path is walked up to a pass that enters an alarm, a speed zone or a money
  // point's first payment: the frames from it are played.
  if (const int64_t flights = session.FramesFlightsWalk(); flights >= 0) {
    end = std::min(end, flights);
    if (end < 2) return 0;
  }
  // The fire starts at the first payment of the arena: the frames up to it are played.
  if (session.FireWaits()) {
    const int64_t paid = session.FramesToEarn(1e-9, factor, end + 1);
    if (paid >= 0) end = std::min(end, paid - 1);
    if (end < 2) return 0;
  }
  std::optional<double> target;
  for (HudButton b : bot.Wanted(session)) {
    if (std::optional<double> price = session.Price(b)) target = target ? std::min(*target, *price) : *price;
  }
  if (target) {
    // (Beyond the jump's end it bounds nothing.)
    const int64_t k = session.FramesToEarn(*target - session.Money(), factor, end + 1);
    if (k >= 0) {
      // After k frames the money is there; the bot sees it at its first look from then.
      const int64_t reach = next - 1 + std::max<int64_t>(k, 1);
      const int64_t look = (reach + Bot::kFramesPerLook - 1) / Bot::kFramesPerLook * Bot::kFramesPerLook;
      end = std::min(end, look - next);
      // Landing now: the frames up to that look are played, with no model asked again.
      if (end < 2) retryAt = look + 1;
    }
  } else {
    // Nothing it wants has a price now (a scene just up, a button refused): no further than
    // its next look, which may see otherwise.
    end = std::min(end, toLook);
  }
  // Its meter of income reads the last minute: past the first minute of a jump it holds the
  // jump's money alone. When the income of a minute from now would change its saving for the
  // arena, the jumps go a look at a time until it has.
  if (end > Bot::kSavingBoundedFrames &&
      bot.SavingAt(session, session.EarnedIn(60 * kFramesPerSecond, factor)) != bot.Saving(session)) {
    end = std::min(end, toLook);
  }
  // Nor, past its next look, while the seconds its meter still holds from before could turn its
  // saving for the arena.
  if (end >= 2) {
    const int64_t holds = bot.FramesSavingHolds(session, end, [&](int64_t k) { return session.EarnedIn(k, factor); });
    end = std::min(end, std::max(holds, toLook));
  }
  return end >= 2 ? end : 0;
}

}  // namespace

SimComparison CompareRuns(const SimResult& exact, const SimResult& fast) {
  SimComparison c;
  c.exactWallSeconds = exact.wallSeconds;
  c.fastWallSeconds = fast.wallSeconds;
  c.exactPurchases = static_cast<int>(exact.purchaseTimes.size());
  c.fastPurchases = static_cast<int>(fast.purchaseTimes.size());
  const size_t n = std::min(exact.purchaseTimes.size(), fast.purchaseTimes.size());
  c.matched = static_cast<int>(n);
  double sum = 0;
  int counted = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& [te, be] = exact.purchaseTimes[i];
    const auto& [tf, bf] = fast.purchaseTimes[i];
    if (be == bf) ++c.sameButtons;
    if (c.firstDifference < 0 && (be != bf || std::fabs(tf - te) > 1.0)) {
      c.firstDifference = static_cast<int>(i);
      c.firstDifferenceExact = {te, be};
      c.firstDifferenceFast = {tf, bf};
    }
    if (te == tf) ++c.sameFrames;
    if (te < 60) continue;  // a few frames are a large share of the first minute
    const double error = std::fabs(tf - te) / te;
    if (error > c.maxTimeError) {
      c.maxTimeError = error;
      c.maxTimeErrorAt = te;
    }
    sum += error;
    ++counted;
  }
  c.meanTimeError = counted > 0 ? sum / counted : 0.0;
  return c;
}

static std::unique_ptr<Platform::PrefsBackend> StoreForVillage(int village) {
  auto store = std::make_unique<Platform::MemoryPrefs>();
  if (village > 0) {
    // As after `village` wins and as many "Next village" clicks: the level and the villages won.
    store->SetString(Constants::LEVEL, HCPelmoraCore::EncodeSavedValue(static_cast<int32_t>(village)));
    store->SetString(Constants::TOTAL_LEVEL, HCPelmoraCore::EncodeSavedValue(static_cast<int32_t>(village)));
    store->SetInt("VILLAGES_WON", village);
  }
  return store;
}

SimResult RunSim(const SceneSetup& setup, const SimConfig& config, const std::function<void(double)>& progress) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  SimResult r;
  r.seed = config.seed;
  r.bot = BotName(config.bot);
  const int64_t totalFrames = std::llround(config.hours * 3600 * kFramesPerSecond);
  const int64_t sampleFrames = std::max<int64_t>(1, std::llround(config.sampleSeconds * kFramesPerSecond));

  GameSession session(setup, SessionOptions{.seed = config.seed, .store = StoreForVillage(config.startVillage)});
  Bot bot(config.bot);
  IncomeMeter income;
  income.Reset(session.Money());
  // Simulated time from the frame count: exact, where the engine's clock adds up 1/60 s floats.
  auto seconds = [&] { return static_cast<double>(session.frame()) / kFramesPerSecond; };
  double earned = 0;
  // What the village scene tells of itself, once it is up (the loading scene comes first).
  bool described = false;
  auto describe = [&](const VillageView& v) {
    VillageRun& run = r.villages.back();
    run.index = v.index;
    run.name = v.name;
    run.incomeBonus = v.incomeBonus;
    if (v.table) {
      run.dragonTableLength = static_cast<int>(v.table->addTruckGradeCost.size());
      PriceJump jump = LargestPriceJump(*v.table);
      run.priceJump = jump.ratio;
      run.priceJumpWhere = jump.where;
      described = true;
    }
  };
  auto beginVillage = [&] {
    VillageRun run;
    run.startSeconds = seconds();
    r.villages.push_back(run);
    described = false;
    earned = 0;
  };
  beginVillage();
  ProgressSample last = session.Progress();
  auto note = [&](const ProgressSample& now) {
    VillageRun& v = r.villages.back();
    const double t = now.seconds - v.startSeconds;
    for (int tier = 1; tier <= kTierCount; ++tier) {
      if (now.dragons[static_cast<size_t>(tier - 1)] > 0 && !v.timeToTier.count(tier)) v.timeToTier[tier] = t;
    }
    for (int a = last.arenaLevel + 1; a <= now.arenaLevel; ++a) {
      v.timeToArena[a + 1] = t;
      r.markers.push_back({now.seconds, "arena " + std::to_string(a + 1), true, now.village});
    }
    for (int m = 0; m < kMergeTierCount; ++m) {
      for (int k = last.mergeLevels[static_cast<size_t>(m)]; k < now.mergeLevels[static_cast<size_t>(m)]; ++k) {
        r.markers.push_back({now.seconds, "tier " + std::to_string(m + 2), false, now.village});
      }
    }
    v.truckSpawnLevel = now.truckSpawnLevel;
    last = now;
  };
  auto progressNow = [&] {
    ProgressSample s = session.Progress();
    s.seconds = seconds();
    s.village = static_cast<int>(r.villages.size()) - 1;
    s.earned = earned;
    return s;
  };
  auto sample = [&] {
    ProgressSample s = progressNow();
    s.incomePerMinute = income.perMinute();
    note(s);
    r.timeline.push_back(s);
  };
  sample();
  int wins = 0;
  double money = session.Money();
  r.fast = config.fast;
  int64_t quietFrames = 0;  // frames in a row played with nothing under way (sim --fast)
  int64_t retryAt = 0;      // the first frame worth asking for a jump again (sim --fast)
  bool landed = false;      // frame f ran as the last of a jump (sim --fast): not stepped again
  for (int64_t f = 1; f <= totalFrames && !session.quit(); ++f) {
    if (!landed) {
      session.Step(1);
      ++r.steppedFrames;
    }
    landed = false;
    // What the frame paid; purchases happen below, a new village starts from nothing.
    earned += std::max(0.0, session.Money() - money);
    income.Observe(session.Money(), 1.0 / kFramesPerSecond);
    // Before the bot looks: it leaves a won village at once (and the scene goes with the click).
    if (f % Bot::kFramesPerLook == 0) {
      VillageRun& v = r.villages.back();
      const VillageView view = session.Village();
      if (!described) describe(view);
      const bool won = view.won;
      if (won && !v.won) {
        sample();
        v.won = true;
        v.endSeconds = seconds();
        if (config.stopAfterWins > 0 && ++wins >= config.stopAfterWins) break;
      } else if (!won && v.won) {
        // The next village's scene is up: its own figures from here.
        beginVillage();
        last = session.Progress();
        income.Reset(session.Money());
        money = session.Money();
      }
    }
    std::vector<HudButton> bought = bot.Act(session);
    for (HudButton b : bought) {
      ++r.purchases[HudButtonName(b)];
      r.villages.back().purchaseTimes.push_back(seconds() - r.villages.back().startSeconds);
      r.purchaseTimes.emplace_back(seconds(), HudButtonName(b));
    }
    if (!bought.empty()) {
      income.Reset(session.Money());
      retryAt = 0;
    }
    money = session.Money();
    if (f % sampleFrames == 0 || f == totalFrames) {
      sample();
    } else if (f % Bot::kFramesPerLook == 0) {
      note(progressNow());
    }
    if (progress && f % (60 * kFramesPerSecond) == 0) progress(static_cast<double>(f) / kFramesPerSecond);
    // sim --fast: a jump waits for a frame played after every change (a dragon just made is
    // first seen by the trigger pass of the frame after it). A purchase changes the village in
    // the click after its frame: the next frame, played, is one after it; what a frame's tasks
    // change (a merge, the boost) has a quiet frame played after it.
    // (Asked only from the frame before a jump may be tried.)
    const bool quiet = config.fast && f + 1 >= retryAt && bought.empty() && session.Settled(true);
    const bool wasQuiet = quietFrames > 0;
    quietFrames = quiet ? quietFrames + 1 : bought.empty() ? 0 : 1;
    if (!quiet || !wasQuiet || f >= totalFrames) continue;
    if (f < retryAt) continue;
    float factor = 1;
    int64_t n = FastJump(session, bot, totalFrames - f, factor, retryAt);
    if (n <= 0) continue;
    const double before = session.Money();
    // What the village shows changes inside a jump only with its units, in the frame that ends
    // it (a merge took or made dragons): the frames before show it as it stood before.
    std::optional<ProgressSample> standing;
    if (session.MergeUnderWay()) standing = progressNow();
    const IncomeMeter incomeBefore = income;
    session.EarnedIn(n, factor);  // the plan of the jump's payments
    const int64_t jumpStart = session.frame();
    const int64_t asked = n;
    n = session.FastForward(
        n, factor, [&](int64_t k) { return bot.TapInJump(session, k); },
        [&, asked](int64_t k) { return bot.FramesWithoutTaps(k, asked - k); });
    // The jump's frames but its last as frames passed; the last is taken up by the loop as a
    // frame just played (its money seen, the bot acting after it).
    // (The bot's meter, the run's and the timeline rows read the same frames: each read once.)
    std::unordered_map<int64_t, double> paid;
    auto moneyAt = [&](int64_t k) {
      const auto [at, fresh] = paid.try_emplace(k, 0.0);
      if (fresh) at->second = before + session.EarnedFrom(jumpStart, k, factor);
      return at->second;
    };
    const int64_t skipped = n - 1;
    const double after = moneyAt(skipped);
    // The bot's meter of income hears the money as the frames would have paid it, at the
    // frames where its seconds close (its saving for the arena turns on it); so does the run's.
    bot.Skip(skipped, before, false, moneyAt);
    earned += after - before;
    income.Reset(before);
    ObserveFrames(income, skipped, moneyAt);
    // The bot's first look inside the jump notes what the village shows, as a look played does
    // (a timeline row on the same frame notes it itself); the timeline rows inside it read the
    // money and the income as the frames had them.
    const int64_t look = (f / Bot::kFramesPerLook + 1) * Bot::kFramesPerLook;
    if (look <= f + skipped && look % sampleFrames != 0) {
      if (!standing) standing = progressNow();
      ProgressSample s = *standing;
      s.seconds = static_cast<double>(look) / kFramesPerSecond;
      note(s);
    }
    IncomeMeter rowIncome = incomeBefore;
    int64_t rowAt = 0;  // the frames of the jump rowIncome has heard
    for (int64_t g = (f / sampleFrames + 1) * sampleFrames; skipped > 0 && g <= f + skipped; g += sampleFrames) {
      if (!standing) standing = progressNow();
      ProgressSample s = *standing;
      s.seconds = static_cast<double>(g) / kFramesPerSecond;
      s.money = moneyAt(g - f);
      s.earned = earned - (after - s.money);
      rowIncome.Reset(moneyAt(rowAt));
      ObserveFrames(rowIncome, g - f - rowAt, [&](int64_t k) { return moneyAt(rowAt + k); });
      rowAt = g - f;
      s.incomePerMinute = rowIncome.perMinute();
      note(s);
      r.timeline.push_back(s);
    }
    if (progress && (f + skipped) / (60 * kFramesPerSecond) > f / (60 * kFramesPerSecond))
      progress(static_cast<double>(f + skipped) / kFramesPerSecond);
    f += skipped;
    money = after;
    landed = true;
    // Stopped by a change (a dragon made or taken, the boost): a frame is played after it.
    if (n < asked) quietFrames = 0;
  }
  if (!r.villages.back().won) r.villages.back().endSeconds = seconds();
  for (const VillageRun& v : r.villages) {
    // The whole run's figures as before: the first village's milestones.
    if (&v == &r.villages.front()) {
      r.timeToArena = v.timeToArena;
      r.timeToTier = v.timeToTier;
    }
  }
  r.boostTaps = bot.taps();
  r.simulatedSeconds = seconds();
  r.final = r.timeline.back();
  r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

void WriteSimResult(const SimResult& result, const fs::path& dir, const SimComparison* comparison) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw RunError("cannot make the folder " + dir.string() + ": " + ec.message());
  WriteFile(dir / "timeline.csv", TimelineCsv(result.timeline));
  json summary = RunSummary(result);
  if (result.fast) {
    summary["fast"] = true;
    summary["steppedFrames"] = result.steppedFrames;
  }
  if (comparison) {
    const SimComparison& c = *comparison;
    summary["comparison"] = {{"exactPurchases", c.exactPurchases},
                             {"fastPurchases", c.fastPurchases},
                             {"purchasesCompared", c.matched},
                             {"sameButton", c.sameButtons},
                             {"sameFrame", c.sameFrames},
                             {"firstDifference", c.firstDifference},
                             {"firstDifferenceExact", {c.firstDifferenceExact.first, c.firstDifferenceExact.second}},
                             {"firstDifferenceFast", {c.firstDifferenceFast.first, c.firstDifferenceFast.second}},
                             {"maxTimeError", c.maxTimeError},
                             {"maxTimeErrorAt", c.maxTimeErrorAt},
                             {"meanTimeError", c.meanTimeError},
                             {"exactWallSeconds", c.exactWallSeconds},
                             {"fastWallSeconds", c.fastWallSeconds},
                             {"speedUp", c.fastWallSeconds > 0 ? c.exactWallSeconds / c.fastWallSeconds : 0.0}};
  }
  WriteFile(dir / "summary.json", summary.dump(2) + "\n");
  WriteFile(dir / "chart.svg", RunChartSvg(result));
}

namespace {

// One run of a sim command's plan.
struct SimJob {
  BotKind bot = BotKind::Greedy;
  uint64_t seed = 1;
  int startVillage = 0;
  int stopAfterWins = 0;
  double hours = 1;
  int value = -1;  // index of the --sweep value; -1 without a sweep

  json ToJson() const {
    return {{"bot", BotName(bot)}, {"seed", seed},  {"startVillage", startVillage}, {"stopAfterWins", stopAfterWins},
            {"hours", hours},      {"value", value}};
  }
};

// Hours a bot may take for one village when the pacing is checked: past them it has missed
// its goal anyway (greedy 120 min, idle 3 times that), with room to say by how much.
double PacingHours(BotKind bot) { return bot == BotKind::Idle ? 6.5 : 2.5; }

// The values of a --sweep, split at the commas outside brackets.
std::vector<std::string> SweepValues(const std::string& values) {
  std::vector<std::string> out(1);
  int depth = 0;
  for (char c : values) {
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  for (const std::string& v : out) {
    if (v.empty()) throw UsageError("--sweep has an empty value in '" + values + "'");
  }
  return out;
}

// Villages in the level table of the data `setup` builds.
int VillageCount(const SceneSetup& setup) {
  GameSession probe(setup, 1);
  probe.Step(1);
  return probe.Village().count;
}

// Everything the runs of one sim command share, written as plan.json next to them: merge
// checks that every shard ran the same plan.
struct SimPlan {
  json description;
  std::vector<SimJob> jobs;
  std::vector<std::string> values;  // of the sweep
};

SimPlan MakePlan(const CommandLine& line, const SceneSetup& setup) {
  SimPlan plan;
  if (!line.sweep.empty()) {
    DataOverride sweep = ParseDataOverride("--sweep", line.sweep);
    plan.values = SweepValues(sweep.value);
  }
  const int values = plan.values.empty() ? 1 : static_cast<int>(plan.values.size());
  const int villages = line.checkPacing ? VillageCount(setup) : 1;
  for (int v = 0; v < values; ++v) {
    const int value = plan.values.empty() ? -1 : v;
    if (line.checkPacing) {
      for (BotKind bot : {BotKind::Greedy, BotKind::Idle, BotKind::Tapper}) {
        for (int village = 0; village < villages; ++village) {
          plan.jobs.push_back({bot, line.seed, village, 1, PacingHours(bot), value});
        }
      }
    } else {
      for (int i = 0; i < line.runs; ++i) {
        plan.jobs.push_back({line.bot, line.seed + static_cast<uint64_t>(i), 0, 0, line.hours, value});
      }
    }
  }
  json jobs = json::array();
  for (const SimJob& j : plan.jobs) jobs.push_back(j.ToJson());
  plan.description = {{"checkPacing", line.checkPacing}, {"sets", line.sets},    {"sweep", line.sweep},
                      {"values", plan.values},           {"villages", villages}, {"runs", jobs}};
  return plan;
}

fs::path RunDir(const fs::path& out, size_t job) { return out / ("run-" + std::to_string(job + 1)); }

json ReadJson(const fs::path& file) {
  std::string error;
  std::optional<std::string> text = ReadFile(file, 16u << 20, error);
  if (!text) throw RunError(file.string() + ": " + error);
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded()) throw RunError(file.string() + ": not JSON");
  return doc;
}

const char* kColors[] = {"#2a2", "#e80", "#36c", "#c33", "#939", "#099", "#660", "#555"};

// The pacing of value `value` of the plan: the first village summary of each bot's run of
// each village.
PacingResult PacingOf(const SimPlan& plan, const std::vector<json>& summaries, int value) {
  std::vector<json> byBot[3];
  for (size_t j = 0; j < plan.jobs.size(); ++j) {
    const SimJob& job = plan.jobs[j];
    if (job.value != value) continue;
    const json& villages = summaries[j].at("villages");
    if (villages.empty()) continue;
    byBot[static_cast<int>(job.bot)].push_back(villages.front());
  }
  return CheckPacing(byBot[static_cast<int>(BotKind::Greedy)], byBot[static_cast<int>(BotKind::Idle)],
                     byBot[static_cast<int>(BotKind::Tapper)]);
}

// The summary and chart of a whole plan from its runs' folders (job j in dirs[j]) into `out`;
// returns the exit code (1 when a pacing goal is missed).
int WritePlanResults(const SimPlan& plan, const std::vector<fs::path>& dirs, const fs::path& out) {
  std::vector<json> summaries;
  for (const fs::path& dir : dirs) summaries.push_back(ReadJson(dir / "summary.json"));
  const int values = plan.values.empty() ? 1 : static_cast<int>(plan.values.size());
  const bool pacing = plan.description.value("checkPacing", false);
  json summary;
  std::vector<std::string> failures;
  std::vector<ChartSeries> series;
  std::string csv;
  json rows = json::array();
  for (int v = 0; v < values; ++v) {
    const int value = plan.values.empty() ? -1 : v;
    std::vector<json> runs;
    for (size_t j = 0; j < plan.jobs.size(); ++j) {
      if (plan.jobs[j].value == value) runs.push_back(summaries[j]);
    }
    json row;
    if (value >= 0) row["value"] = plan.values[static_cast<size_t>(v)];
    if (pacing) {
      PacingResult p = PacingOf(plan, summaries, value);
      row["passed"] = p.failures.empty();
      row["failures"] = p.failures;
      row["pacing"] = p.figures;
      for (const std::string& f : p.failures)
        failures.push_back(value >= 0 ? plan.values[static_cast<size_t>(v)] + ": " + f : f);
    } else {
      row["summary"] = runs.size() == 1 ? runs.front() : AggregateSummary(runs);
    }
    rows.push_back(row);
    // The chart: the money of the value's first run (the greedy bot's first village when the pacing is checked).
    for (size_t j = 0; j < plan.jobs.size(); ++j) {
      if (plan.jobs[j].value != value) continue;
      std::string name = value >= 0 ? plan.values[static_cast<size_t>(v)] : "seed " + std::to_string(plan.jobs[j].seed);
      if (pacing)
        name = (value >= 0 ? name + ", " : "") + BotName(plan.jobs[j].bot) + " village " +
               std::to_string(plan.jobs[j].startVillage + 1);
      series.push_back({name, kColors[series.size() % 8], MoneyFromCsv(dirs[j] / "timeline.csv")});
      if (value >= 0 || !pacing) break;
    }
  }
  if (values == 1 && !pacing) {
    std::vector<json> all = summaries;
    summary = AggregateSummary(all);
  } else if (values == 1) {
    summary = rows.front();
  } else {
    summary["sweep"] = plan.description.value("sweep", "");
    summary["rows"] = rows;
    // One line per value with the figures that compare them.
    csv = pacing ? "value,passed,greedy_before_repeat_min,greedy_village1_min,idle_to_greedy_village1,tapper_to_idle_"
                   "village1,greedy_longest_wait_village1_min\n"
                 : "value,villages_won,time_to_win_village1_min,longest_wait_first3h_village1_min,final_money\n";
    for (const json& row : rows) {
      auto num = [](const json& j, const json::json_pointer& p) {
        return j.contains(p) && j.at(p).is_number() ? std::to_string(j.at(p).get<double>()) : std::string();
      };
      std::string line = row.value("value", "");
      if (pacing) {
        line += std::string(",") + (row.value("passed", false) ? "yes" : "no");
        const json& f = row.at("pacing");
        auto minutes = [&](const json::json_pointer& p) {
          return f.contains(p) && f.at(p).is_number() ? std::to_string(f.at(p).get<double>() / 60) : std::string();
        };
        line += "," + minutes(json::json_pointer("/greedyTimeBeforeRepeat"));
        line += "," + minutes(json::json_pointer("/villages/0/greedyTimeToWin"));
        line += "," + num(f, json::json_pointer("/villages/0/idleToGreedy"));
        line += "," + num(f, json::json_pointer("/villages/0/tapperToIdleIncome"));
        line += "," + minutes(json::json_pointer("/villages/0/greedyLongestWaitFirst3h"));
      } else {
        const json& s = row.at("summary");
        bool aggregate = s.contains("runs") && s.at("runs").is_number();
        auto pick = [&](const std::string& path) {
          return num(s, json::json_pointer(aggregate ? path + "/median" : path));
        };
        line += "," + pick("/villagesWon");
        line += "," + pick("/villages/0/timeToWin");
        line += "," + pick("/villages/0/longestWaitFirst3h");
        line += "," + pick(aggregate ? "/finalMoney" : "/final/money");
      }
      csv += line + "\n";
    }
    WriteFile(out / "sweep.csv", csv);
  }
  summary["runs"] = summary.contains("runs") ? summary["runs"] : json(plan.jobs.size());
  if (pacing) {
    summary["passed"] = failures.empty();
    summary["failures"] = failures;
  }
  WriteFile(out / "summary.json", summary.dump(2) + "\n");
  std::string title = "Pelmora sim, money of " + std::to_string(series.size()) + " runs";
  if (!plan.values.empty()) title = "Pelmora sweep of " + plan.description.value("sweep", std::string()) + ": money";
  WriteFile(out / "chart.svg", ChartSvg(title, series, {}));
  for (const std::string& f : failures) std::fprintf(stderr, "pelmora: pacing: %s\n", f.c_str());
  return failures.empty() ? kExitOk : kExitFailed;
}

int MergeShards(const CommandLine& line) {
  std::optional<json> description;
  for (const fs::path& dir : line.mergeDirs) {
    json plan = ReadJson(dir / "plan.json");
    if (description && plan != *description) {
      throw RunError(dir.string() + ": a shard of another sim (its plan.json differs from " +
                     line.mergeDirs.front().string() + "'s)");
    }
    description = plan;
  }
  SimPlan plan;
  plan.description = *description;
  for (const json& j : plan.description.at("runs")) {
    SimJob job;
    std::string bot = j.value("bot", "greedy");
    job.bot = bot == "idle" ? BotKind::Idle : bot == "tapper" ? BotKind::Tapper : BotKind::Greedy;
    job.seed = j.value("seed", uint64_t{1});
    job.startVillage = j.value("startVillage", 0);
    job.stopAfterWins = j.value("stopAfterWins", 0);
    job.hours = j.value("hours", 1.0);
    job.value = j.value("value", -1);
    plan.jobs.push_back(job);
  }
  for (const json& v : plan.description.at("values")) plan.values.push_back(v.get<std::string>());
  std::vector<fs::path> dirs;
  for (size_t j = 0; j < plan.jobs.size(); ++j) {
    std::optional<fs::path> found;
    for (const fs::path& dir : line.mergeDirs) {
      std::error_code ec;
      if (fs::is_regular_file(RunDir(dir, j) / "summary.json", ec)) found = RunDir(dir, j);
    }
    if (!found)
      throw RunError("run " + std::to_string(j + 1) + " of the plan is in none of the folders (a shard missing?)");
    dirs.push_back(*found);
  }
  std::error_code ec;
  fs::create_directories(line.out, ec);
  if (ec) throw RunError("cannot make the folder " + line.out.string() + ": " + ec.message());
  int code = WritePlanResults(plan, dirs, line.out);
  std::fprintf(stderr, "pelmora: %zu runs from %zu folders merged into %s\n", plan.jobs.size(), line.mergeDirs.size(),
               line.out.c_str());
  return code;
}

}  // namespace

int RunSimCommand(const SceneSetup& defaultSetup, const CommandLine& line) {
  if (line.simMerge) return MergeShards(line);
  if (line.checkPacing && line.runs > 1)
    throw UsageError("--check-pacing plays one run per bot and village; drop --runs");
  // The data of each sweep value: the --set changes, then the value.
  std::vector<DataOverride> sets;
  for (const std::string& s : line.sets) sets.push_back(ParseDataOverride("--set", s));
  SceneSetup base = sets.empty() ? defaultSetup : GameScenes(line.dataDir, sets);
  SimPlan plan = MakePlan(line, base);
  std::vector<SceneSetup> setups;
  if (plan.values.empty()) {
    setups.push_back(base);
  } else {
    DataOverride sweep = ParseDataOverride("--sweep", line.sweep);
    for (const std::string& v : plan.values) {
      std::vector<DataOverride> changes = sets;
      DataOverride one = sweep;
      one.value = v;
      one.text = sweep.file + ":" + sweep.field + "=" + v;
      changes.push_back(one);
      setups.push_back(GameScenes(line.dataDir, changes));
    }
  }
  auto config = [&](const SimJob& job) {
    SimConfig c;
    c.hours = job.hours;
    c.bot = job.bot;
    c.seed = job.seed;
    c.startVillage = job.startVillage;
    c.stopAfterWins = job.stopAfterWins;
    c.fast = line.fast;
    return c;
  };
  auto setupOf = [&](const SimJob& job) -> const SceneSetup& {
    return setups[job.value < 0 ? 0 : static_cast<size_t>(job.value)];
  };
  // One run into `dir`; with --compare the frame-exact run of the same seed and bot beside it.
  auto runAndWrite = [&](const SimJob& job, const fs::path& dir, const std::function<void(double)>& report) {
    SimResult r = RunSim(setupOf(job), config(job), report);
    if (line.compare) {
      SimConfig exact = config(job);
      exact.fast = false;
      const SimResult e = RunSim(setupOf(job), exact, {});
      WriteSimResult(e, dir / "exact");
      const SimComparison c = CompareRuns(e, r);
      WriteSimResult(r, dir, &c);
    } else {
      WriteSimResult(r, dir);
    }
    return r;
  };
  ProgressBar bar(stderr, IsTerminal(stderr));

  const bool plain = !line.checkPacing && line.sweep.empty() && line.shardCount == 0;
  if (plain && line.runs == 1) {
    const SimJob& job = plan.jobs.front();
    SimResult r = runAndWrite(job, line.out, [&](double done) { bar.Update(done, job.hours * 3600); });
    bar.Finish();
    std::fprintf(stderr, "pelmora: %.2f h simulated in %.1f s (%.0fx real time); results in %s\n",
                 r.simulatedSeconds / 3600, r.wallSeconds, r.simulatedSeconds / std::max(r.wallSeconds, 1e-9),
                 line.out.c_str());
    return kExitOk;
  }

  // The runs of this shard (all of them without --shard).
  std::vector<size_t> mine;
  for (size_t j = 0; j < plan.jobs.size(); ++j) {
    if (line.shardCount == 0 || static_cast<int>(j % static_cast<size_t>(line.shardCount)) == line.shardIndex - 1)
      mine.push_back(j);
  }
  double total = 0;
  for (size_t j : mine) total += plan.jobs[j].hours * 3600;
  std::error_code ec;
  fs::create_directories(line.out, ec);
  if (ec) throw RunError("cannot make the folder " + line.out.string() + ": " + ec.message());
  WriteFile(line.out / "plan.json", plan.description.dump(2) + "\n");
  const int count = static_cast<int>(mine.size());
  int jobs = line.jobs > 0 ? line.jobs : static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  auto started = std::chrono::steady_clock::now();
  std::vector<int> codes;
  if (count > 0) {
    codes = RunInProcesses(
        count, std::min(jobs, count),
        [&](int index, const ProgressReport& report) {
          const size_t j = mine[static_cast<size_t>(index)];
          const SimJob& job = plan.jobs[j];
          runAndWrite(job, RunDir(line.out, j), report);
          // A run that ends early (its village won) reports the rest as done.
          report(job.hours * 3600);
          WriteFile(RunDir(line.out, j) / "run.json", job.ToJson().dump(2) + "\n");
          return static_cast<int>(kExitOk);
        },
        [&](double done) { bar.Update(done, total); });
  }
  bar.Finish();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0)
      throw RunError("run " + std::to_string(mine[i] + 1) + " failed (exit " + std::to_string(codes[i]) + ")");
  }
  if (line.shardCount > 0) {
    std::fprintf(stderr,
                 "pelmora: shard %d/%d: %d of %zu runs in %.1f s, in %s; combine the shards with pelmora sim merge\n",
                 line.shardIndex, line.shardCount, count, plan.jobs.size(), wall, line.out.c_str());
    return kExitOk;
  }
  std::vector<fs::path> dirs;
  for (size_t j = 0; j < plan.jobs.size(); ++j) dirs.push_back(RunDir(line.out, j));
  int code = WritePlanResults(plan, dirs, line.out);
  // The wall-clock figures of this machine, beside the results.
  json summary = ReadJson(line.out / "summary.json");
  summary["jobs"] = std::min(jobs, count);
  summary["totalWallSeconds"] = wall;
  summary["aggregateSpeed"] = wall > 0 ? total / wall : 0.0;
  WriteFile(line.out / "summary.json", summary.dump(2) + "\n");
  if (line.checkPacing) {
    std::fprintf(stderr, "pelmora: %d runs in %.1f s (%.0fx real time together); results in %s; %s\n", count, wall,
                 total / std::max(wall, 1e-9), line.out.c_str(),
                 code == 0 ? "every pacing goal met" : "pacing goals missed");
  } else {
    std::fprintf(stderr, "pelmora: %d runs of %.2f h in %.1f s (%.0fx real time together); results in %s\n", count,
                 line.hours, wall, total / std::max(wall, 1e-9), line.out.c_str());
  }
  return code;
}

}  // namespace Pelmora::App
