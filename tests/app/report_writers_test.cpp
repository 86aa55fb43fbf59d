/*
 * Checks the writers that turn a SimResult into a CSV timeline, a JSON summary, a summary over
 * several runs and an SVG chart. SmallRun builds one short result with known numbers, and the
 * tests compare the output with values worked out from it. TwoVillages extends that result with a
 * crowded second village, which forces the chart to leave labels out. The SVG is checked as plain
 * text, by searching for fragments and reading coordinates back out of it.
 */
#include "app/report_writers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace Pelmora::App {
namespace {

using nlohmann::json;

SimResult SmallRun() {
  SimResult r;
  r.seed = 4;
  r.bot = "greedy";
  r.simulatedSeconds = 120;
  r.wallSeconds = 0.5;
  // This sample keeps its default values and gives the all-zero row of the CSV.
  ProgressSample a;
  ProgressSample b;
  b.seconds = 60;
  b.money = 12.5;
  b.incomePerMinute = 30;
  b.dragons = {3, 1, 0, 0, 0};
  b.truckSpawnLevel = 4;
  b.incomeLevel = 1;
  b.arenaLevel = 1;
  b.mergeLevels = {1, 0, 0, 0};
  r.timeline = {a, b};
  r.final = b;
  r.timeToArena = {{2, 55.5}};
  r.timeToTier = {{1, 0}, {2, 40}};
  r.purchases = {{"add-dragon", 4}, {"merge", 1}};
  r.markers = {{40, "tier 2", false}, {55.5, "arena 2", true}};
  return r;
}

TEST(TimelineCsv, HasAHeaderAndOneRowPerSample) {
  std::string csv = TimelineCsv(SmallRun().timeline);
  EXPECT_EQ(csv,
            "seconds,money,income_per_minute,tier1_dragons,tier2_dragons,tier3_dragons,tier4_dragons,tier5_dragons,"
            "truck_spawn_level,income_level,arena_level,tier1_merge_level,tier2_merge_level,tier3_merge_level,"
            "tier4_merge_level\n"
            "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
            "60,12.5,30,3,1,0,0,0,4,1,1,1,0,0,0\n");
}

TEST(RunSummary, GivesTimesPurchasesAndTheFinalState) {
  json s = RunSummary(SmallRun());
  EXPECT_EQ(s["seed"], 4);
  // 120 simulated seconds in 0.5 s of wall time give 240.
  EXPECT_EQ(s["speed"], 240.0);
  EXPECT_EQ(s["timeToArena"], json({{"2", 55.5}}));
  EXPECT_EQ(s["timeToTier"], json({{"1", 0.0}, {"2", 40.0}}));
  // The run bought neither income nor arena, yet both appear with 0.
  EXPECT_EQ(s["purchases"], json({{"add-dragon", 4}, {"income", 0}, {"arena", 0}, {"merge", 1}}));
  EXPECT_EQ(s["final"]["money"], 12.5);
  EXPECT_EQ(s["final"]["dragons"], json({3, 1, 0, 0, 0}));
}

TEST(AggregateSummary, GivesMinMedianAndMaxOverTheRunsThatReachedEachGoal) {
  std::vector<json> runs;
  for (double arenaTime : {30.0, 10.0, 20.0, -1.0}) {
    SimResult r = SmallRun();
    r.timeToArena.clear();
    // The -1 run stays out of the arena times: 10, 20 and 30 remain, with median 20 and 3 reached.
    // Its final money still counts, so the sorted amounts are -1, 10, 20, 30 and their median is
    // (10 + 20) / 2 = 15.
    if (arenaTime > 0) r.timeToArena[2] = arenaTime;
    r.final.money = arenaTime;
    runs.push_back(RunSummary(r));
  }
  json a = AggregateSummary(runs);
  EXPECT_EQ(a["runs"], 4);
  EXPECT_EQ(a["timeToArena"]["2"], json({{"min", 10.0}, {"median", 20.0}, {"max", 30.0}, {"reached", 3}}));
  // An even count takes the middle two.
  EXPECT_EQ(a["finalMoney"], json({{"min", -1.0}, {"median", 15.0}, {"max", 30.0}}));
  EXPECT_EQ(a["purchases"]["add-dragon"], json({{"min", 4.0}, {"median", 4.0}, {"max", 4.0}}));
}

TEST(ChartSvg, DrawsTheSeriesAndMarksArenasAndMerges) {
  std::string svg = RunChartSvg(SmallRun());
  // Searching backwards from position 0 can match only at the very start.
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find(">money</text>"), std::string::npos);
  EXPECT_NE(svg.find(">income per minute</text>"), std::string::npos);
  EXPECT_NE(svg.find(">arena 2</text>"), std::string::npos);
  EXPECT_NE(svg.find(">tier 2</text>"), std::string::npos);
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);  // the merge line
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// Two villages, the second with a merge every ten seconds for an hour.
SimResult TwoVillages() {
  SimResult r = SmallRun();
  r.villages = {VillageRun{}, VillageRun{}};
  r.villages[0].name = "Emberfield";
  r.villages[0].won = true;
  r.villages[0].endSeconds = 60;
  r.villages[1].index = 1;
  r.villages[1].name = "Ashmoor";
  r.villages[1].startSeconds = 60;
  r.villages[1].endSeconds = 3660;
  // Samples run from 60 s to 3650 s, each with a merge label that cycles through tiers 2 to 5.
  for (int i = 0; i < 360; ++i) {
    ProgressSample s;
    s.seconds = 60 + 10.0 * i;
    s.money = 1 + i;
    s.village = 1;
    r.timeline.push_back(s);
    r.markers.push_back({s.seconds, "tier " + std::to_string(2 + i % 4), false, 1});
  }
  r.markers.push_back({1860, "arena 2", true, 1});
  // One second after the marker before it, so in a panel spanning an hour the two labels fall on
  // nearly the same x and only the first can stay.
  r.markers.push_back({1861, "arena 3", true, 1});
  return r;
}

TEST(ChartSvg, OnePanelPerVillageAndLabelsThatNeverOverlap) {
  std::string svg = RunChartSvg(TwoVillages());
  EXPECT_NE(svg.find("village 1 (Emberfield), won in 1m"), std::string::npos);
  EXPECT_NE(svg.find("village 2 (Ashmoor), not won in 1h"), std::string::npos);
  EXPECT_NE(svg.find(">30m</text>"), std::string::npos) << "the second panel's time starts at its village";
  // Every marker label: its row (y) and its extent from x; none runs into the next in a row.
  std::map<double, std::vector<std::pair<double, double>>> rows;
  size_t labels = 0;
  for (size_t at = svg.find("font-size=\"10\">"); at != std::string::npos; at = svg.find("font-size=\"10\">", at + 1)) {
    // Goes back from the font size to the start of the same text element. The offsets skip the
    // matched text: 9 characters for the x attribute, 3 for y, 15 for the font size.
    size_t open = svg.rfind("<text x=\"", at);
    double x = std::stod(svg.substr(open + 9));
    double y = std::stod(svg.substr(svg.find("y=\"", open) + 3));
    size_t textStart = at + 15, textEnd = svg.find("</text>", at);
    // Takes 6 units per character as the label's width, so "arena 2" with 7 characters covers 42.
    rows[y].emplace_back(x, x + 6.0 * static_cast<double>(textEnd - textStart));
    ++labels;
  }
  EXPECT_GT(labels, 10u);
  EXPECT_LT(labels, 200u) << "crowded merge labels are left out";
  for (auto& [y, spans] : rows) {
    // Sorted by left edge, so comparing neighbours is enough to find an overlap.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_GE(spans[i].first, spans[i - 1].second) << "row " << y;
  }
  EXPECT_NE(svg.find(">arena 2</text>"), std::string::npos) << "arena labels come first";
  EXPECT_EQ(svg.find(">arena 3</text>"), std::string::npos) << "one second later it would overlap";
}

TEST(ChartSvg, EscapesTextAndSurvivesNoPositiveValues) {
  std::string svg = ChartSvg("a < b & c", {{"zero", "#000", {{0, 0}, {10, -1}}}}, {});
  EXPECT_NE(svg.find("a &lt; b &amp; c"), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

}  // namespace
}  // namespace Pelmora::App
