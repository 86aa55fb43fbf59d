#include "app/sim.h"

#include <nlohmann/json.hpp>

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

}  // namespace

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
  // Simulated time from the frame count: exact, where the engine's clock adds up 1/60 s floats.
  auto seconds = [&] { return static_cast<double>(session.frame()) / kFramesPerSecond; };
  auto sample = [&] {
    ProgressSample s = session.Progress();
    s.seconds = seconds();
    s.incomePerMinute = income.perMinute();
    note(s);
    r.timeline.push_back(s);
  };
  sample();
  for (int64_t f = 1; f <= totalFrames && !session.quit(); ++f) {
    session.Step(1);
    income.Observe(session.Money(), 1.0 / kFramesPerSecond);
    std::vector<HudButton> bought = bot.Act(session);
    for (HudButton b : bought) ++r.purchases[HudButtonName(b)];
    if (!bought.empty()) income.Reset(session.Money());
    if (f % sampleFrames == 0 || f == totalFrames) {
      sample();
    } else if (f % Bot::kFramesPerLook == 0) {
      ProgressSample s = session.Progress();
      s.seconds = seconds();
      note(s);
    }
    if (progress && f % (60 * kFramesPerSecond) == 0) progress(static_cast<double>(f) / kFramesPerSecond);
  }
  r.boostTaps = bot.taps();
  r.simulatedSeconds = seconds();
  r.final = r.timeline.back();
  r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

void WriteSimResult(const SimResult& result, const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw RunError("cannot make the folder " + dir.string() + ": " + ec.message());
  WriteFile(dir / "timeline.csv", TimelineCsv(result.timeline));
  WriteFile(dir / "summary.json", RunSummary(result).dump(2) + "\n");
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
    return c;
  };
  if (line.runs == 1) {
    SimResult r = RunSim(setup, config(0), [&](double done) { bar.Update(done, total); });
    bar.Finish();
    WriteSimResult(r, line.out);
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
        SimResult r = RunSim(setup, config(index), report);
        report(r.simulatedSeconds);
        WriteSimResult(r, runDir(index));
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
