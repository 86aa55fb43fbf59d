#include "app/sim.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "app/bot.h"
#include "app/income_meter.h"
#include "app/parallel_runs.h"
#include "app/progress_bar.h"
#include "app/report_writers.h"
#include "app/text_file.h"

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

// Frames that sim --fast may jump over after the frame just played (0: step the next one): from
// there until the frame before the bot's first look at which the money reaches the cheapest
// purchase it wants, while nothing whose timing the frames decide is under way, and no further
// than the bot's next change between tapping and not, nor than `left`.
int64_t FastJump(GameSession& session, Bot& bot, int64_t now, int64_t left) {
  if (session.GameState() != "Game") return 0;
  const std::string boost = session.BoostState();
  const bool tapping = bot.TapsNext();
  if (tapping ? boost != "on" : boost != "off") return 0;
  const float factor = boost == "on" ? session.SpeedFactor() : 1.0f;
  // The frames are counted from the one after the last played (the bot's frame count).
  int64_t end = left;  // the last frame that may be jumped over, counted from the next
  if (int64_t change = bot.FramesUntilTapChange(); change >= 0) end = std::min(end, change);
  std::optional<double> target;
  for (HudButton b : bot.Wanted(session)) {
    if (std::optional<double> price = session.Price(b)) target = target ? std::min(*target, *price) : *price;
  }
  if (target) {
    int64_t k = session.FramesToEarn(*target - session.Money(), factor);
    if (k >= 0) {
      // `now` is the bot's frame count; its first look at or after the money.
      const int64_t reach = now + std::max<int64_t>(k, 1);
      const int64_t look = (reach + Bot::kFramesPerLook - 1) / Bot::kFramesPerLook * Bot::kFramesPerLook;
      end = std::min(end, look - now - 1);
    }
  }
  return end >= 2 ? end : 0;
}

}  // namespace

SimComparison CompareRuns(const SimResult& exact, const SimResult& fast) {
  SimComparison c;
  c.exactWallSeconds = exact.wallSeconds;
  c.fastWallSeconds = fast.wallSeconds;
  size_t n = std::min(exact.purchaseTimes.size(), fast.purchaseTimes.size());
  c.matched = static_cast<int>(n);
  double sum = 0;
  int counted = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& [te, be] = exact.purchaseTimes[i];
    const auto& [tf, bf] = fast.purchaseTimes[i];
    if (be == bf) ++c.sameButtons;
    if (te < 60) continue;  // a few frames are a large share of the first seconds
    double error = std::fabs(tf - te) / te;
    c.maxTimeError = std::max(c.maxTimeError, error);
    sum += error;
    ++counted;
  }
  c.meanTimeError = counted > 0 ? sum / counted : 0.0;
  return c;
}

SimResult RunSim(const SceneSetup& setup, const SimConfig& config, const std::function<void(double)>& progress) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  SimResult r;
  r.seed = config.seed;
  r.bot = BotName(config.bot);
  const int64_t totalFrames = std::llround(config.hours * 3600 * kFramesPerSecond);
  const int64_t sampleFrames = std::max<int64_t>(1, std::llround(config.sampleSeconds * kFramesPerSecond));

  GameSession session(setup, config.seed);
  Bot bot(config.bot);
  IncomeMeter income;
  income.Reset(session.Money());
  ProgressSample last = session.Progress();
  auto note = [&](const ProgressSample& now) {
    for (int t = 1; t <= kTierCount; ++t) {
      if (now.dragons[static_cast<size_t>(t - 1)] > 0 && !r.timeToTier.count(t)) r.timeToTier[t] = now.seconds;
    }
    for (int a = last.arenaLevel + 1; a <= now.arenaLevel; ++a) {
      r.timeToArena[a + 1] = now.seconds;
      r.markers.push_back({now.seconds, "arena " + std::to_string(a + 1), true});
    }
    for (int t = 0; t < kMergeTierCount; ++t) {
      for (int m = last.mergeLevels[static_cast<size_t>(t)]; m < now.mergeLevels[static_cast<size_t>(t)]; ++m) {
        r.markers.push_back({now.seconds, "tier " + std::to_string(t + 2), false});
      }
    }
    last = now;
  };
  // Frames jumped over by the income model (sim --fast); the game's own clock did not see them.
  int64_t skipped = 0;
  int64_t quietFrames = 0;  // frames in a row played with nothing under way (sim --fast)
  r.fast = config.fast;
  // Simulated time from the frame count: exact, where the engine's clock adds up 1/60 s floats.
  auto seconds = [&] { return static_cast<double>(session.frame() + skipped) / kFramesPerSecond; };
  auto sample = [&] {
    ProgressSample s = session.Progress();
    s.seconds = seconds();
    s.incomePerMinute = income.perMinute();
    note(s);
    r.timeline.push_back(s);
  };
  sample();
  for (int64_t f = 1; f + skipped <= totalFrames && !session.quit(); ++f) {
    session.Step(1);
    ++r.steppedFrames;
    income.Observe(session.Money(), 1.0 / kFramesPerSecond);
    std::vector<HudButton> bought = bot.Act(session);
    for (HudButton b : bought) {
      ++r.purchases[HudButtonName(b)];
      r.purchaseTimes.emplace_back(seconds(), HudButtonName(b));
    }
    if (!bought.empty()) income.Reset(session.Money());
    if ((f + skipped) % sampleFrames == 0 || f + skipped == totalFrames) {
      sample();
    } else if ((f + skipped) % Bot::kFramesPerLook == 0) {
      ProgressSample s = session.Progress();
      s.seconds = seconds();
      note(s);
    }
    if (progress && (f + skipped) % (60 * kFramesPerSecond) == 0) progress(seconds());
    // A jump waits for a frame played after every change: a dragon just made (by a purchase or
    // a merge) is first seen by the trigger pass of the frame after it.
    const bool quiet = config.fast && bought.empty() && session.Settled();
    const bool wasQuiet = quietFrames > 0;
    quietFrames = quiet ? quietFrames + 1 : 0;
    if (quiet && wasQuiet && f + skipped < totalFrames) {
      int64_t n = FastJump(session, bot, f + skipped, totalFrames - (f + skipped));
      if (n > 0) {
        const double before = session.Money();
        const int64_t from = f + skipped;
        const float factor = session.BoostState() == "on" ? session.SpeedFactor() : 1.0f;
        // The money as the frames would have paid it, a second at a time, for the bot's meter.
        std::vector<double> earned;
        const int64_t kept = std::min<int64_t>(n, 3600);
        for (int64_t k = n - kept + 60; k < n; k += 60) earned.push_back(session.EarnedIn(k, factor));
        // With the passes the dragons stand in, which the next frame pays.
        const double owed = session.EarnedIn(n, factor);
        session.FastForward(n, factor);
        const double after = session.Money();
        bot.Skip(n, before, before + owed, session.BoostState() == "on", [&](int64_t k) {
          size_t i = static_cast<size_t>((k - (n - kept)) / 60) - 1;
          return k >= n - kept + 60 && i < earned.size() ? before + earned[i] : before;
        });
        FeedJump(income, before, after, n);
        skipped += n;
        // Timeline rows and progress inside the jump: the money grew evenly.
        for (int64_t g = (from / sampleFrames + 1) * sampleFrames; g < from + n; g += sampleFrames) {
          ProgressSample s = session.Progress();
          s.seconds = static_cast<double>(g) / kFramesPerSecond;
          s.money = before + (after - before) * static_cast<double>(g - from) / static_cast<double>(n);
          s.incomePerMinute = (after - before) / static_cast<double>(n) * 60 * kFramesPerSecond;
          r.timeline.push_back(s);
        }
        if (from + n == totalFrames || (from + n) % sampleFrames == 0) sample();
        if (progress && (from + n) / 3600 > from / 3600) progress(seconds());
      }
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
  if (comparison) {
    const SimComparison& c = *comparison;
    summary["comparison"] = {{"purchasesCompared", c.matched},
                             {"sameButton", c.sameButtons},
                             {"maxTimeError", c.maxTimeError},
                             {"meanTimeError", c.meanTimeError},
                             {"exactWallSeconds", c.exactWallSeconds},
                             {"fastWallSeconds", c.fastWallSeconds},
                             {"speedUp", c.fastWallSeconds > 0 ? c.exactWallSeconds / c.fastWallSeconds : 0.0}};
  }
  WriteFile(dir / "summary.json", summary.dump(2) + "\n");
  WriteFile(dir / "chart.svg", RunChartSvg(result));
}

int RunSimCommand(const SceneSetup& setup, const CommandLine& line) {
  const double total = line.hours * 3600 * line.runs;
  ProgressBar bar(stderr, IsTerminal(stderr));
  auto config = [&](int index) {
    SimConfig c;
    c.hours = line.hours;
    c.bot = line.bot;
    c.seed = line.seed + static_cast<uint64_t>(index);
    c.fast = line.fast;
    return c;
  };
  // With --compare, the frame-exact run of the same seed and bot as well.
  auto runAndWrite = [&](int index, const fs::path& dir, const std::function<void(double)>& report) {
    SimResult r = RunSim(setup, config(index), report);
    if (line.compare) {
      SimConfig exact = config(index);
      exact.fast = false;
      SimResult e = RunSim(setup, exact, {});
      SimComparison c = CompareRuns(e, r);
      WriteSimResult(r, dir, &c);
    } else {
      WriteSimResult(r, dir);
    }
    return r;
  };
  if (line.runs == 1) {
    SimResult r = runAndWrite(0, line.out, [&](double done) { bar.Update(done, total); });
    bar.Finish();
    std::fprintf(stderr, "pelmora: %.2f h simulated in %.1f s (%.0fx real time); results in %s\n",
                 r.simulatedSeconds / 3600, r.wallSeconds, r.simulatedSeconds / std::max(r.wallSeconds, 1e-9),
                 line.out.c_str());
    return kExitOk;
  }

  auto runDir = [&](int index) { return line.out / ("run-" + std::to_string(index + 1)); };
  int jobs = line.jobs > 0 ? line.jobs : static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  auto started = std::chrono::steady_clock::now();
  std::vector<int> codes = RunInProcesses(
      line.runs, std::min(jobs, line.runs),
      [&](int index, const ProgressReport& report) {
        SimResult r = runAndWrite(index, runDir(index), report);
        report(r.simulatedSeconds);
        return static_cast<int>(kExitOk);
      },
      [&](double done) { bar.Update(done, total); });
  bar.Finish();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0) throw RunError("run " + std::to_string(i + 1) + " failed (exit " + std::to_string(codes[i]) + ")");
  }

  std::vector<json> summaries;
  std::vector<ChartSeries> series;
  const char* colors[] = {"#2a2", "#e80", "#36c", "#c33", "#939", "#099", "#660", "#555"};
  for (int i = 0; i < line.runs; ++i) {
    std::string error;
    std::optional<std::string> text = ReadFile(runDir(i) / "summary.json", 16u << 20, error);
    if (!text) throw RunError((runDir(i) / "summary.json").string() + ": " + error);
    summaries.push_back(json::parse(*text));
    series.push_back({"seed " + std::to_string(line.seed + static_cast<uint64_t>(i)), colors[i % 8],
                      MoneyFromCsv(runDir(i) / "timeline.csv")});
  }
  json aggregate = AggregateSummary(summaries);
  aggregate["jobs"] = std::min(jobs, line.runs);
  aggregate["totalWallSeconds"] = wall;
  aggregate["aggregateSpeed"] = wall > 0 ? total / wall : 0.0;
  WriteFile(line.out / "summary.json", aggregate.dump(2) + "\n");
  WriteFile(line.out / "chart.svg", ChartSvg("Pelmora sim, bot " + std::string(BotName(line.bot)) + ", money of " +
                                                 std::to_string(line.runs) + " runs",
                                             series, {}));
  std::fprintf(stderr, "pelmora: %d runs of %.2f h in %.1f s (%.0fx real time together); results in %s\n", line.runs,
               line.hours, wall, total / std::max(wall, 1e-9), line.out.c_str());
  return kExitOk;
}

}  // namespace Pelmora::App
