/*
 * Turns simulation results into text and JSON that the callers get back; nothing here touches a
 * file. RunSummary reduces one run to a JSON object, and AggregateSummary later finds the numbers
 * in such objects by the same field names, so a renamed field must change in both. For charts,
 * SvgHeader opens the document, Panel appends one plot with axes scaled to its own data, and
 * ChartSvg or RunChartSvg closes it. The helpers share no state beyond the stream they are handed.
 */
#include "app/report_writers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "app/command_line.h"
#include "app/pacing.h"

namespace Pelmora::App {

using nlohmann::json;

namespace {

// Shortest text that reads back as the same double, "%.17g" trimmed where possible.
std::string Number(double v) {
  char buf[32];
  // 1234567 fails at six digits (1.23457e+06) and stops at seven. Seventeen digits are enough for
  // every finite double, so the loop ends with an exact text.
  for (int precision = 6; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty: front() and the
// median read elements unchecked. An even count averages the middle two, so 4, 1, 3, 2 gives a
// median of 2.5.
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
    // The check comes first because at() throws on a missing path. Runs without the number are
    // left out rather than counted as zero, and if none has it the name is not added at all.
    if (run.contains(pointer) && run.at(pointer).is_number()) values.push_back(run.at(pointer).get<double>());
  }
  if (!values.empty()) out[name] = Stats(values);
}

// Reached counts plus stats for a map of times ("timeToArena").
json TimeStats(const std::vector<json>& runs, const std::string& field) {
  // The union of the keys over all runs, so that an arena or tier which a single run reached still
  // gets an entry.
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
      // Each key came from at least one run, so the list handed to Stats is never empty.
      if (auto it = run.find(field); it != run.end() && it->contains(k)) values.push_back(it->at(k).get<double>());
    }
    json entry = Stats(values);
    // With three runs of which two have the key, this is 2 and the stats cover those two times.
    entry["reached"] = values.size();
    out[k] = entry;
  }
  return out;
}

// Goes through the input one character at a time, so the "&" of a replacement is never escaped
// again. Titles, labels and series names pass through here before they enter the SVG.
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

// Four significant digits in the largest unit that fits: 5400 gives "1.5h" and 90 gives "1.5m".
// The unit is chosen before rounding, so 3599.9 becomes "60m", not "1h".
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
  // The header counts its columns from the tier constants while the rows below loop over the
  // sample's own lists, so both must have the same length for the columns to line up. An empty
  // timeline yields the header alone.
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
  // Zero stands for a run too short to time; a division by zero would give a value that JSON
  // cannot hold.
  out["speed"] = r.wallSeconds > 0 ? r.simulatedSeconds / r.wallSeconds : 0.0;
  json arenas = json::object();
  // JSON object keys are texts, so the arena and tier numbers are converted.
  for (const auto& [n, s] : r.timeToArena) arenas[std::to_string(n)] = s;
  out["timeToArena"] = arenas;
  json tiers = json::object();
  for (const auto& [n, s] : r.timeToTier) tiers[std::to_string(n)] = s;
  out["timeToTier"] = tiers;
  json purchases = json::object();
  // A fixed list, so a kind that was never bought appears as 0 and counts in the minimum and
  // median over several runs. AggregateSummary goes through the same four names; a new kind must
  // be added to both.
  for (const char* name : {"add-dragon", "income", "arena", "merge"}) {
    auto it = r.purchases.find(name);
    purchases[name] = it == r.purchases.end() ? 0 : it->second;
  }
  out["purchases"] = purchases;
  out["boostTaps"] = r.boostTaps;
  json villages = json::array();
  int won = 0;
  for (const VillageRun& v : r.villages) {
    villages.push_back(VillageSummary(r, v));
    won += v.won;
  }
  out["villages"] = villages;
  out["villagesWon"] = won;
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
  // Both values are taken from the first run alone and stand for the whole set, so the runs are
  // expected to share them. front() needs the check for an empty list.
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

namespace {

// "45s", "10m", "1h", "1h30": a time axis label.
std::string Clock(double seconds) {
  // Rounds before the unit is chosen, so 59.6 becomes "1m" and not "60s". 5400 gives "1h30" and
  // 7200 gives "2h".
  auto s = static_cast<long>(std::lround(seconds));
  char buf[32];
  if (s < 60) {
    std::snprintf(buf, sizeof buf, "%lds", s);
  } else if (s < 3600) {
    std::snprintf(buf, sizeof buf, "%ldm", s / 60);
  } else if (s % 3600 == 0) {
    std::snprintf(buf, sizeof buf, "%ldh", s / 3600);
  } else {
    std::snprintf(buf, sizeof buf, "%ldh%02ld", s / 3600, (s % 3600) / 60);
  }
  return buf;
}

// One chart panel at (x0, y0) of size w x h: the series on a logarithmic value axis over a time
// axis of round steps, arena markers as solid lines with their labels on top, merges as dashed
// lines, or as ticks along the bottom when there are many. A label is written only where it
// does not run into the one before it in its row (three rows for merges), so labels never
// overlap: crowded ones are left out, their lines stay.
void Panel(std::ostringstream& svg, double x0, double y0, double w, double h, const std::string& title,
           const std::vector<ChartSeries>& series, const std::vector<SimMarker>& markers) {
  // The margins hold the value labels on the left, the title on top, and the tick labels and axis
  // caption below. A panel of 960 x 540 leaves a plot of 856 x 436. The 80 and 48 appear again in
  // the next line and must change together.
  const double left = x0 + 80, right = 24, top = y0 + 48, bottom = 56;
  const double plotW = w - 80 - right, plotH = h - 48 - bottom;
  // Starting the time at 1 keeps X from dividing by zero when there are no points or all lie at 0.
  double maxT = 1, minV = INFINITY, maxV = -INFINITY;
  for (const ChartSeries& s : series) {
    for (auto [t, v] : s.points) {
      maxT = std::max(maxT, t);
      // Zero and negative values have no logarithm, so they do not shape the value axis, though
      // their times still stretch the time axis.
      if (v > 0) {
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
      }
    }
  }
  for (const SimMarker& m : markers) maxT = std::max(maxT, m.seconds);
  // True only when no positive value was found and the infinities are still in place; the axis
  // then runs from 1 to 10.
  if (!(minV <= maxV)) minV = 1, maxV = 10;
  // Widens the range to whole powers of ten: values from 250 to 42000 give lo 2 and hi 5.
  double lo = std::floor(std::log10(minV)), hi = std::ceil(std::log10(maxV));
  // If every value is exactly 100, both ends are 2, and Y would divide by zero.
  if (hi <= lo) hi = lo + 1;
  auto X = [&](double t) { return left + plotW * t / maxT; };
  // SVG's y grows downwards, hence the "1 -". With lo 2 and hi 5, the value 1000 lies a third of
  // the way up.
  auto Y = [&](double v) { return top + plotH * (1 - (std::log10(v) - lo) / (hi - lo)); };
  svg << "<text x=\"" << x0 + w / 2 << "\" y=\"" << y0 + 24 << "\" text-anchor=\"middle\" font-size=\"16\">"
      << Escape(title) << "</text>\n";
  // Value axis: one line per power of ten.
  int step = std::max(1, static_cast<int>((hi - lo) / 10) + 1);
  for (double e = lo; e <= hi; e += step) {
    double y = Y(std::pow(10.0, e));
    svg << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << left + plotW << "\" y2=\"" << y
        << "\" stroke=\"#ddd\"/>\n";
    svg << "<text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">1e" << e << "</text>\n";
  }
  // Time axis: the roundest step that gives at most ten ticks, from 10 seconds to 12 hours.
  double tick = 43200;
  // The candidates must stay in ascending order, since the first that fits is taken. A maxT of
  // 5000 passes over 300 (16.7 steps) and takes 600 (8.3).
  for (double candidate : {10.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0, 10800.0, 21600.0}) {
    if (maxT / candidate <= 10) {
      tick = candidate;
      break;
    }
  }
  // The small allowance keeps the tick at the very end when maxT falls a hair short of it through
  // rounding.
  for (double t = 0; t <= maxT + 1e-9; t += tick) {
    double x = X(t);
    svg << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x << "\" y2=\"" << top + plotH + 5
        << "\" stroke=\"#eee\"/>\n";
    svg << "<text x=\"" << x << "\" y=\"" << top + plotH + 18 << "\" text-anchor=\"middle\">" << Clock(t)
        << "</text>\n";
  }
  svg << "<text x=\"" << left + plotW / 2 << "\" y=\"" << y0 + h - 12
      << "\" text-anchor=\"middle\">simulated time</text>\n";
  svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plotW << "\" height=\"" << plotH
      << "\" fill=\"none\" stroke=\"black\"/>\n";
  size_t merges = 0;
  for (const SimMarker& m : markers) merges += !m.arena;
  const bool ticks = merges > 40;  // many merges: ticks along the bottom, not lines across
  constexpr int kRows = 4;         // row 0 the arenas, rows 1..3 the merges
  // The right edge of the last label written in each row; minus infinity lets the first label in
  // anywhere.
  double rowEnd[kRows];
  std::fill(rowEnd, rowEnd + kRows, -INFINITY);
  std::vector<const SimMarker*> ordered;
  for (const SimMarker& m : markers) ordered.push_back(&m);
  // Within each kind the markers must go from left to right, because the overlap check below knows
  // only the last label of a row. The pointers leave the caller's list unsorted.
  std::stable_sort(ordered.begin(), ordered.end(), [](const SimMarker* a, const SimMarker* b) {
    return a->arena != b->arena ? a->arena : a->seconds < b->seconds;  // arenas first: their labels win
  });
  for (const SimMarker* m : ordered) {
    double x = X(m->seconds);
    if (m->arena) {
      svg << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x << "\" y2=\"" << top + plotH
          << "\" stroke=\"#c33\" stroke-width=\"1\"/>\n";
    } else if (ticks) {
      svg << "<line x1=\"" << x << "\" y1=\"" << top + plotH - 8 << "\" x2=\"" << x << "\" y2=\"" << top + plotH
          << "\" stroke=\"#36c\" stroke-width=\"1\"/>\n";
    } else {
      svg << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x << "\" y2=\"" << top + plotH
          << "\" stroke=\"#36c\" stroke-dasharray=\"4 3\" stroke-width=\"1\"/>\n";
    }
    // An estimate of 6 px per byte plus a gap, taken from the unescaped label because that is what
    // is seen: seven letters count as 48.
    const double width = 6.0 * static_cast<double>(m->label.size()) + 6;  // 10 px text
    for (int row = m->arena ? 0 : 1; row < (m->arena ? 1 : kRows); ++row) {
      // A label of width 48 at x 100 ends its row at 151. A merge at x 120 would start at 123 and
      // tries the next row; one at x 148 starts at 151 and fits.
      if (x + 3 < rowEnd[row]) continue;
      rowEnd[row] = x + 3 + width;
      svg << "<text x=\"" << x + 3 << "\" y=\"" << top + 12 + 12 * row << "\" fill=\"" << (m->arena ? "#c33" : "#36c")
          << "\" font-size=\"10\">" << Escape(m->label) << "</text>\n";
      break;
    }
  }
  int legend = 0;
  // SVG paints in document order, so the series come last to lie over the grid and the markers.
  for (const ChartSeries& s : series) {
    svg << "<polyline fill=\"none\" stroke=\"" << s.color << "\" stroke-width=\"1.5\" points=\"";
    for (auto [t, v] : s.points) {
      // A skipped point leaves no gap: the line joins its neighbours directly.
      if (v > 0) svg << X(t) << "," << Y(v) << " ";
    }
    svg << "\"/>\n";
    // Stacks the legend upwards from the bottom right corner in series order: with two series the
    // first sits 36 above the plot's lower edge and the second 20.
    double ly = top + plotH - 20 - 16 * (static_cast<double>(series.size()) - 1 - legend++);
    svg << "<line x1=\"" << left + plotW - 190 << "\" y1=\"" << ly << "\" x2=\"" << left + plotW - 170 << "\" y2=\""
        << ly << "\" stroke=\"" << s.color << "\" stroke-width=\"2\"/>\n";
    svg << "<text x=\"" << left + plotW - 164 << "\" y=\"" << ly + 4 << "\">" << Escape(s.name) << "</text>\n";
  }
}

// Leaves the svg element open, so the caller must append the closing tag after its panels. The
// white rectangle comes first to lie behind everything.
std::string SvgHeader(double width, double height) {
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  return svg.str();
}

}  // namespace

std::string ChartSvg(const std::string& title, const std::vector<ChartSeries>& series,
                     const std::vector<SimMarker>& markers) {
  std::ostringstream svg;
  svg << SvgHeader(960, 540);
  Panel(svg, 0, 0, 960, 540, title, series, markers);
  svg << "</svg>\n";
  return svg.str();
}

std::string RunChartSvg(const SimResult& r) {
  // One panel per village played, each over its own time from the village's start.
  size_t panels = std::max<size_t>(1, r.villages.size());
  const double height = 420;
  std::ostringstream svg;
  svg << SvgHeader(960, height * static_cast<double>(panels));
  for (size_t p = 0; p < panels; ++p) {
    // A run without villages still gets one panel, which starts at 0 and has the plain title.
    const double start = p < r.villages.size() ? r.villages[p].startSeconds : 0;
    ChartSeries money{"money", "#2a2", {}}, income{"income per minute", "#e80", {}};
    for (const ProgressSample& s : r.timeline) {
      // The sample's village is compared with the position in r.villages, whereas the number in
      // the title comes from the village's own index.
      if (static_cast<size_t>(s.village) != p) continue;
      // Times are rebased on the village's start: a sample at 750 in a village begun at 600 is
      // drawn at 150.
      money.points.emplace_back(s.seconds - start, s.money);
      income.points.emplace_back(s.seconds - start, s.incomePerMinute);
    }
    std::vector<SimMarker> markers;
    for (const SimMarker& m : r.markers) {
      if (static_cast<size_t>(m.village) != p) continue;
      markers.push_back(m);
      // Shifts the copy just added, so the result's own markers keep their times from the start of
      // the run.
      markers.back().seconds -= start;
    }
    std::string title = "Pelmora sim, bot " + r.bot + ", seed " + std::to_string(r.seed);
    if (p < r.villages.size()) {
      const VillageRun& v = r.villages[p];
      title += ": village " + std::to_string(v.index + 1) + (v.name.empty() ? "" : " (" + v.name + ")");
      title += v.won ? ", won in " + Hours(v.Seconds()) : ", not won in " + Hours(v.Seconds());
    }
    Panel(svg, 0, height * static_cast<double>(p), 960, height, title, {money, income}, markers);
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace Pelmora::App
