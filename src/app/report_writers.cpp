#include "app/report_writers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "app/command_line.h"

namespace Pelmora::App {

using nlohmann::json;

namespace {

// Shortest text that reads back as the same double, "%.17g" trimmed where possible.
std::string Number(double v) {
  char buf[32];
  for (int precision = 6; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

json Stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {{"min", values.front()}, {"median", median}, {"max", values.back()}};
}

// The stats of a number found at `pointer` in every run that has it.
void AddStats(json& out, const std::string& name, const std::vector<json>& runs, const json::json_pointer& pointer) {
  std::vector<double> values;
  for (const json& run : runs) {
    if (run.contains(pointer) && run.at(pointer).is_number()) values.push_back(run.at(pointer).get<double>());
  }
  if (!values.empty()) out[name] = Stats(values);
}

// Reached counts plus stats for a map of times ("timeToArena").
json TimeStats(const std::vector<json>& runs, const std::string& field) {
  std::set<std::string> keys;
  for (const json& run : runs) {
    if (auto it = run.find(field); it != run.end() && it->is_object()) {
      for (const auto& [k, v] : it->items()) {
        (void)v;
        keys.insert(k);
      }
    }
  }
  json out = json::object();
  for (const std::string& k : keys) {
    std::vector<double> values;
    for (const json& run : runs) {
      if (auto it = run.find(field); it != run.end() && it->contains(k)) values.push_back(it->at(k).get<double>());
    }
    json entry = Stats(values);
    entry["reached"] = values.size();
    out[k] = entry;
  }
  return out;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Hours(double seconds) {
  char buf[32];
  if (seconds >= 3600) {
    std::snprintf(buf, sizeof buf, "%.4gh", seconds / 3600);
  } else if (seconds >= 60) {
    std::snprintf(buf, sizeof buf, "%.4gm", seconds / 60);
  } else {
    std::snprintf(buf, sizeof buf, "%.4gs", seconds);
  }
  return buf;
}

}  // namespace

std::string TimelineCsv(const std::vector<ProgressSample>& timeline) {
  std::string out = "seconds,money,income_per_minute";
  for (int t = 1; t <= kTierCount; ++t) out += ",tier" + std::to_string(t) + "_dragons";
  out += ",truck_spawn_level,income_level,arena_level";
  for (int t = 1; t <= kMergeTierCount; ++t) out += ",tier" + std::to_string(t) + "_merge_level";
  out += "\n";
  for (const ProgressSample& s : timeline) {
    // Field by field: GCC 12 takes "," + a string for an overlapping copy (-Wrestrict).
    auto field = [&out](const std::string& text) {
      out += ',';
      out += text;
    };
    out += Number(s.seconds);
    field(Number(s.money));
    field(Number(s.incomePerMinute));
    for (int d : s.dragons) field(std::to_string(d));
    field(std::to_string(s.truckSpawnLevel));
    field(std::to_string(s.incomeLevel));
    field(std::to_string(s.arenaLevel));
    for (int m : s.mergeLevels) field(std::to_string(m));
    out += "\n";
  }
  return out;
}

json RunSummary(const SimResult& r) {
  json out;
  out["seed"] = r.seed;
  out["bot"] = r.bot;
  out["simulatedSeconds"] = r.simulatedSeconds;
  out["wallSeconds"] = r.wallSeconds;
  out["speed"] = r.wallSeconds > 0 ? r.simulatedSeconds / r.wallSeconds : 0.0;
  json arenas = json::object();
  for (const auto& [n, s] : r.timeToArena) arenas[std::to_string(n)] = s;
  out["timeToArena"] = arenas;
  json tiers = json::object();
  for (const auto& [n, s] : r.timeToTier) tiers[std::to_string(n)] = s;
  out["timeToTier"] = tiers;
  json purchases = json::object();
  for (const char* name : {"add-dragon", "income", "arena", "merge"}) {
    auto it = r.purchases.find(name);
    purchases[name] = it == r.purchases.end() ? 0 : it->second;
  }
  out["purchases"] = purchases;
  out["boostTaps"] = r.boostTaps;
  const ProgressSample& f = r.final;
  out["final"] = {{"money", f.money},
                  {"incomePerMinute", f.incomePerMinute},
                  {"dragons", f.dragons},
                  {"truckSpawnLevel", f.truckSpawnLevel},
                  {"incomeLevel", f.incomeLevel},
                  {"arenaLevel", f.arenaLevel},
                  {"mergeLevels", f.mergeLevels}};
  return out;
}

json AggregateSummary(const std::vector<json>& runs) {
  json out;
  out["runs"] = runs.size();
  json seeds = json::array();
  for (const json& run : runs) seeds.push_back(run.value("seed", 0));
  out["seeds"] = seeds;
  if (!runs.empty()) {
    out["bot"] = runs.front().value("bot", "");
    out["simulatedSeconds"] = runs.front().value("simulatedSeconds", 0.0);
  }
  out["timeToArena"] = TimeStats(runs, "timeToArena");
  out["timeToTier"] = TimeStats(runs, "timeToTier");
  json purchases = json::object();
  for (const char* name : {"add-dragon", "income", "arena", "merge"}) {
    AddStats(purchases, name, runs, json::json_pointer(std::string("/purchases/") + name));
  }
  out["purchases"] = purchases;
  AddStats(out, "boostTaps", runs, json::json_pointer("/boostTaps"));
  AddStats(out, "finalMoney", runs, json::json_pointer("/final/money"));
  AddStats(out, "finalIncomePerMinute", runs, json::json_pointer("/final/incomePerMinute"));
  AddStats(out, "finalArenaLevel", runs, json::json_pointer("/final/arenaLevel"));
  AddStats(out, "wallSeconds", runs, json::json_pointer("/wallSeconds"));
  AddStats(out, "speed", runs, json::json_pointer("/speed"));
  return out;
}

std::string ChartSvg(const std::string& title, const std::vector<ChartSeries>& series,
                     const std::vector<SimMarker>& markers) {
  const double width = 960, height = 540, left = 80, right = 24, top = 48, bottom = 56;
  const double plotW = width - left - right, plotH = height - top - bottom;
  double maxT = 1, minV = INFINITY, maxV = -INFINITY;
  for (const ChartSeries& s : series) {
    for (auto [t, v] : s.points) {
      maxT = std::max(maxT, t);
      if (v > 0) {
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
      }
    }
  }
  for (const SimMarker& m : markers) maxT = std::max(maxT, m.seconds);
  if (!(minV <= maxV)) minV = 1, maxV = 10;
  double lo = std::floor(std::log10(minV)), hi = std::ceil(std::log10(maxV));
  if (hi <= lo) hi = lo + 1;
  auto X = [&](double t) { return left + plotW * t / maxT; };
  auto Y = [&](double v) { return top + plotH * (1 - (std::log10(v) - lo) / (hi - lo)); };
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg << "<text x=\"" << width / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">" << Escape(title)
      << "</text>\n";
  // Value axis: one line per power of ten.
  int step = std::max(1, static_cast<int>((hi - lo) / 10) + 1);
  for (double e = lo; e <= hi; e += step) {
    double y = Y(std::pow(10.0, e));
    svg << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << left + plotW << "\" y2=\"" << y
        << "\" stroke=\"#ddd\"/>\n";
    svg << "<text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">1e" << e << "</text>\n";
  }
  // Time axis: ten steps.
  for (int i = 0; i <= 10; ++i) {
    double t = maxT * i / 10, x = X(t);
    svg << "<line x1=\"" << x << "\" y1=\"" << top + plotH << "\" x2=\"" << x << "\" y2=\"" << top + plotH + 5
        << "\" stroke=\"black\"/>\n";
    svg << "<text x=\"" << x << "\" y=\"" << top + plotH + 18 << "\" text-anchor=\"middle\">" << Hours(t)
        << "</text>\n";
  }
  svg << "<text x=\"" << left + plotW / 2 << "\" y=\"" << height - 12
      << "\" text-anchor=\"middle\">simulated time</text>\n";
  svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plotW << "\" height=\"" << plotH
      << "\" fill=\"none\" stroke=\"black\"/>\n";
  int mergeRow = 0;  // merge labels take turns over three rows, so that close ones stay readable
  for (const SimMarker& m : markers) {
    double x = X(m.seconds);
    double labelY = top + (m.arena ? 12 : 24 + 12 * (mergeRow++ % 3));
    svg << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x << "\" y2=\"" << top + plotH << "\" stroke=\""
        << (m.arena ? "#c33\"" : "#36c\" stroke-dasharray=\"4 3\"") << " stroke-width=\"1\"/>\n";
    svg << "<text x=\"" << x + 3 << "\" y=\"" << labelY << "\" fill=\"" << (m.arena ? "#c33" : "#36c")
        << "\" font-size=\"10\">" << Escape(m.label) << "</text>\n";
  }
  int legend = 0;
  for (const ChartSeries& s : series) {
    svg << "<polyline fill=\"none\" stroke=\"" << s.color << "\" stroke-width=\"1.5\" points=\"";
    for (auto [t, v] : s.points) {
      if (v > 0) svg << X(t) << "," << Y(v) << " ";
    }
    svg << "\"/>\n";
    double ly = top + 40 + 16 * legend++;
    svg << "<line x1=\"" << left + 10 << "\" y1=\"" << ly + 30 << "\" x2=\"" << left + 30 << "\" y2=\"" << ly + 30
        << "\" stroke=\"" << s.color << "\" stroke-width=\"2\"/>\n";
    svg << "<text x=\"" << left + 36 << "\" y=\"" << ly + 34 << "\">" << Escape(s.name) << "</text>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

std::string RunChartSvg(const SimResult& r) {
  ChartSeries money{"money", "#2a2", {}}, income{"income per minute", "#e80", {}};
  for (const ProgressSample& s : r.timeline) {
    money.points.emplace_back(s.seconds, s.money);
    income.points.emplace_back(s.seconds, s.incomePerMinute);
  }
  return ChartSvg("Pelmora sim, bot " + r.bot + ", seed " + std::to_string(r.seed), {money, income}, r.markers);
}

}  // namespace Pelmora::App
