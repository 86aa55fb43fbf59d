#pragma once
// The files a simulation writes: the timeline as CSV, the summary as JSON, a chart as SVG.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/sim_result.h"

namespace Pelmora::App {

// One row per sample: seconds, money, income per minute, dragons per tier, every level.
std::string TimelineCsv(const std::vector<ProgressSample>& timeline);

// The summary of one run: seed, bot, times to each arena and tier, purchases, final state, speed.
nlohmann::json RunSummary(const SimResult& result);
// The summary of several runs: each number of the run summaries as min, median and max over
// the runs; a time to an arena or tier over the runs that reached it, with how many did.
nlohmann::json AggregateSummary(const std::vector<nlohmann::json>& runs);

// One line on the chart.
struct ChartSeries {
  std::string name;
  std::string color;                              // SVG colour
  std::vector<std::pair<double, double>> points;  // (seconds, value); values <= 0 are skipped
};

// A chart of money (and income) over time, on a logarithmic value axis, with the markers as
// vertical lines: arena upgrades solid, merges dashed.
std::string ChartSvg(const std::string& title, const std::vector<ChartSeries>& series,
                     const std::vector<SimMarker>& markers);
// The chart of one run: money and income per minute.
std::string RunChartSvg(const SimResult& result);

}  // namespace Pelmora::App
