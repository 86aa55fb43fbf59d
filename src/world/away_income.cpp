#include "world/away_income.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace Pelmora::Away {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The distance a unit advances in one frame, as the unit's step computes it in float.
double FrameStep(float speed, float factor, float frameSeconds) {
  float scaled = speed * factor;
  return static_cast<double>(scaled * frameSeconds);
}

double Phase(double distance, double length) {
  double p = distance - length * std::floor(distance / length);
  return p >= 0 && p < length ? p : 0.0;
}

bool Within(double p, double enter, double exit) {
  return enter <= exit ? p >= enter && p < exit : p >= enter || p < exit;
}

// One lap of a course for one unit at one speed factor: the lap cut where the unit's speed
// changes, with the frames each piece takes.
struct Lap {
  std::vector<double> at;       // where each piece starts; at[0] = 0
  std::vector<double> perUnit;  // frames per world unit of each piece; infinity where it stands
  std::vector<double> frames;   // frames from the lap's start to each piece's start, and the lap's total last
  double length = 0;

  double total() const { return frames.back(); }

  size_t PieceAt(double p) const {
    size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), p) - at.begin());
    return i == 0 ? 0 : i - 1;
  }
  // Frames from the lap's start to `p` (infinity past a piece where the unit stands).
  double FramesTo(double p) const {
    size_t i = PieceAt(p);
    if (std::isinf(frames[i])) return kInfinity;
    double offset = p - at[i];
    return offset <= 0 ? frames[i] : frames[i] + offset * perUnit[i];
  }
  // The place reached `c` frames after the lap's start, c in [0, total()).
  double PlaceAfter(double c) const {
    size_t i = static_cast<size_t>(std::upper_bound(frames.begin(), frames.end() - 1, c) - frames.begin());
    i = i == 0 ? 0 : i - 1;
    if (std::isinf(perUnit[i])) return at[i];
    double p = at[i] + (c - frames[i]) / perUnit[i];
    double end = i + 1 < at.size() ? at[i + 1] : length;
    return std::min(p, std::nextafter(end, 0.0));
  }
};

Lap BuildLap(const PathCourse& course, float speed, float factor, float frameSeconds) {
  Lap lap;
  lap.length = course.length;
  const double L = course.length;
  const double outside = FrameStep(speed, factor, frameSeconds);
  // Each speed takes hold one and a half steps of the speed before it late, on average: the
  // trigger pass sees the place drawn a frame before, reached a step before that, somewhere
  // within the step that crossed the zone's edge. (Where in that step varies from lap to lap;
  // over a day a dragon on a zone's path may gain or lose a few passes against the frames.)
  struct Fast {
    double enter, exit, step;
  };
  std::vector<Fast> fast;
  for (const PathCourse::Zone& z : course.zones) {
    double inside = FrameStep(z.speed, factor, frameSeconds);
    double span = z.exit - z.enter;
    if (span < 0) span += L;
    double effective = span + 1.5 * inside - 1.5 * outside;
    if (effective <= 0) continue;
    double enter = Phase(z.enter + 1.5 * outside, L);
    if (effective >= L) {
      fast.push_back({0, L, inside});
      continue;
    }
    double exit = enter + effective;
    if (exit <= L) {
      fast.push_back({enter, exit, inside});
    } else {
      fast.push_back({enter, L, inside});
      fast.push_back({0, exit - L, inside});
    }
  }
  std::vector<double> cuts{0.0};
  for (const Fast& f : fast) {
    cuts.push_back(f.enter);
    cuts.push_back(f.exit);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  while (!cuts.empty() && cuts.back() >= L) cuts.pop_back();
  double total = 0;
  for (size_t i = 0; i < cuts.size(); ++i) {
    double from = cuts[i], to = i + 1 < cuts.size() ? cuts[i + 1] : L;
    double mid = 0.5 * (from + to), step = outside;
    for (const Fast& f : fast) {
      if (mid >= f.enter && mid < f.exit) step = f.step;
    }
    double perUnit = step > 0 ? 1.0 / step : kInfinity;
    lap.at.push_back(from);
    lap.perUnit.push_back(perUnit);
    lap.frames.push_back(total);
    total = std::isinf(perUnit) || std::isinf(total) ? kInfinity : total + (to - from) * perUnit;
  }
  lap.frames.push_back(total);
  return lap;
}

// Where a unit at phase `p` of `lap` stands after `n` frames: whole laps and the phase reached.
void Walk(const Lap& lap, double p, double n, double& laps, double& end) {
  double start = lap.FramesTo(p);
  if (std::isinf(start)) {  // standing in a piece where it cannot move
    laps = 0;
    end = p;
    return;
  }
  if (std::isinf(lap.total())) {
    // A piece where the unit stands lies ahead: walk piece by piece until it is reached.
    laps = 0;
    end = p;
    size_t i = lap.PieceAt(p);
    double left = n;
    for (size_t k = 0; k <= lap.at.size(); ++k) {
      if (std::isinf(lap.perUnit[i])) return;
      double to = i + 1 < lap.at.size() ? lap.at[i + 1] : lap.length;
      double need = (to - end) * lap.perUnit[i];
      if (left < need) {
        end += left / lap.perUnit[i];
        return;
      }
      left -= need;
      end = to;
      if (++i == lap.at.size()) {
        i = 0;
        end = 0;
        laps += 1;
      }
    }
    return;
  }
  double c = start + n;
  double total = lap.total();
  laps = std::floor(c / total);
  double rest = c - laps * total;
  if (rest >= total) {
    laps += 1;
    rest -= total;
  }
  end = lap.PlaceAfter(std::max(rest, 0.0));
}

struct UnitRun {
  double phase = 0;             // where it stands in the lap at the end
  double travelled = 0;         // world units gone since the start
  std::vector<int64_t> passes;  // per money stretch of its course
};

// The place `frames` frames (of `lap`) away from `p`: ahead when positive, behind when negative.
double Shift(const Lap& lap, double p, double frames) {
  double start = lap.FramesTo(p), total = lap.total();
  if (std::isinf(start) || std::isinf(total) || !(total > 0)) return p;
  double c = start + frames;
  c -= total * std::floor(c / total);
  return lap.PlaceAfter(c >= 0 && c < total ? c : 0.0);
}

// The laps built during one forecast, by course, speed and speed factor: the units of one path
// and speed share theirs.
class LapCache {
 public:
  const Lap& Get(const PathCourse& course, float speed, float factor, float frameSeconds) {
    for (const Entry& e : _entries) {
      if (e.course == &course && e.speed == speed && e.factor == factor) return e.lap;
    }
    _entries.push_back({&course, speed, factor, BuildLap(course, speed, factor, frameSeconds)});
    return _entries.back().lap;
  }

 private:
  struct Entry {
    const PathCourse* course;
    float speed, factor;
    Lap lap;
  };
  std::deque<Entry> _entries;  // a deque keeps the laps handed out in place
};

// Runs every span for one unit; fills `run`. The passes are counted along the places the trigger
// pass sees, which trail the unit's own by `trailFrames`.
void RunUnit(const PathCourse& course, const UnitPlace& unit, const std::vector<SpeedSpan>& spans, float frameSeconds,
             LapCache& laps, UnitRun& run) {
  run.passes.assign(course.money.size(), 0);
  run.travelled = 0;
  const double L = course.length;
  run.phase = L > 0 ? Phase(unit.distance, L) : 0.0;
  if (!(L > 0)) return;
  const auto trail = static_cast<double>(unit.trailFrames);
  double seen = 0;  // where the pass saw the unit last
  bool started = false;
  const Lap* current = nullptr;
  for (const SpeedSpan& span : spans) {
    if (span.frames <= 0) continue;
    current = &laps.Get(course, unit.speed, span.factor, frameSeconds);
    const Lap& lap = *current;
    if (!started) {
      seen = Shift(lap, run.phase, -trail);
      double behind = run.phase - seen;
      run.travelled -= behind < 0 ? behind + L : behind;
      started = true;
    }
    double lapsWalked = 0, end = seen;
    Walk(lap, seen, static_cast<double>(span.frames), lapsWalked, end);
    auto whole = static_cast<int64_t>(lapsWalked);
    for (size_t g = 0; g < course.money.size(); ++g) {
      double gate = course.money[g].enter;
      run.passes[g] += whole + (end >= gate ? 1 : 0) - (seen >= gate ? 1 : 0);
    }
    run.travelled += lapsWalked * L + (end - seen);
    seen = end;
  }
  if (!started) return;
  // The unit itself stands its trail ahead of the place seen last.
  run.phase = Shift(*current, seen, trail);
  double ahead = run.phase - seen;
  run.travelled += ahead < 0 ? ahead + L : ahead;
}

}  // namespace

Outcome Forecast(const std::vector<PathCourse>& courses, const std::vector<UnitPlace>& units,
                 const TierIncomes& incomes, const std::vector<SpeedSpan>& spans, float frameSeconds) {
  Outcome out;
  out.pointPayments.resize(courses.size());
  for (size_t c = 0; c < courses.size(); ++c) {
    out.pointPayments[c].assign(static_cast<size_t>(std::max(courses[c].moneyPoints, 0)), 0);
  }
  out.units.resize(units.size());
  UnitRun run;
  LapCache laps;
  for (size_t u = 0; u < units.size(); ++u) {
    const UnitPlace& unit = units[u];
    UnitOutcome& result = out.units[u];
    result.distance = unit.distance;
    if (unit.course < 0 || static_cast<size_t>(unit.course) >= courses.size()) continue;
    const PathCourse& course = courses[static_cast<size_t>(unit.course)];
    RunUnit(course, unit, spans, frameSeconds, laps, run);
    result.distance = unit.distance + run.travelled;
    result.place = run.phase;
    for (size_t g = 0; g < course.money.size(); ++g) {
      const PathCourse::Stretch& s = course.money[g];
      int64_t passes = run.passes[g];
      if (passes <= 0) continue;
      if (s.point >= 0 && s.point < course.moneyPoints) {
        out.pointPayments[static_cast<size_t>(unit.course)][static_cast<size_t>(s.point)] += passes;
      }
      // Standing inside a volume it entered during the stretch: the game pays that pass.
      if (Within(run.phase, s.enter, s.exit)) {
        --passes;
        ++result.pending;
      }
      result.payments += passes;
    }
    out.payments += result.payments;
    if (unit.tier >= 1 && unit.tier <= 5) {
      out.amount += static_cast<double>(result.payments) * incomes[static_cast<size_t>(unit.tier - 1)];
    }
  }
  return out;
}

int64_t FramesUntilEarned(const std::vector<PathCourse>& courses, const std::vector<UnitPlace>& units,
                          const TierIncomes& incomes, double target, float factor, float frameSeconds) {
  if (target <= 0) return 0;
  // Money reached after n frames, passes the game makes itself included.
  auto earned = [&](int64_t n) {
    Outcome o = Forecast(courses, units, incomes, {{n, factor}}, frameSeconds);
    double money = o.amount;
    for (size_t u = 0; u < units.size(); ++u) {
      int tier = units[u].tier;
      if (tier >= 1 && tier <= 5) money += o.units[u].pending * incomes[static_cast<size_t>(tier - 1)];
    }
    return money;
  };
  constexpr int64_t kLimit = int64_t{1} << 40;
  int64_t low = 0, high = 64;  // earned(low) < target <= earned(high)
  // A first guess from a minute's earnings, then a bracket grown from it both ways.
  if (const double minute = earned(3600); minute > 0 && target / minute * 3600 < static_cast<double>(kLimit)) {
    const int64_t guess = std::max<int64_t>(1, std::llround(target / minute * 3600));
    int64_t span = 64;
    low = std::max<int64_t>(0, guess - span);
    high = guess + span;
    while (low > 0 && earned(low) >= target) {
      high = low;
      span *= 2;
      low = std::max<int64_t>(0, low - span);
    }
  }
  for (int64_t span = std::max<int64_t>(64, high - low); earned(high) < target; span *= 2) {
    if (high >= kLimit) return -1;
    low = high;
    high += span;
  }
  while (high - low > 1) {
    int64_t mid = low + (high - low) / 2;
    (earned(mid) >= target ? high : low) = mid;
  }
  return high;
}

}  // namespace Pelmora::Away
