#include "world/away_income.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>

#include "world/float_steps.h"

namespace Pelmora::Away {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The distance a unit advances in one frame, as the unit's step computes it in float.
double FrameStep(float speed, float factor, float frameSeconds) {
  return static_cast<double>(UnitStep(speed, factor, frameSeconds));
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
  // over a day a dragon on a zone's path may gain or lose a few passes against the frames. Such
  // paths are walked the frames' way below; this is left for one the walk cannot put in a table.)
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
  std::vector<char> counted;    // per money stretch: whether a pass begun at the end is in `passes`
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
  run.counted.assign(course.money.size(), 1);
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

// ---- Paths with speed zones: the frames' own walk, a lap at a time ----
//
// On such a path the one-and-a-half-step average above drifts: where in its step a unit meets a
// zone's edge is not spread evenly over the laps (a zone's speed folds the places of one lap onto
// fewer in the next, and the laps settle on a cycle of their own), so a day's laps can come out
// half a frame each too long. Instead the unit is walked as the frames walk it, with the float
// sums of the step and the one-frame lag of the trigger pass, and its whole laps are taken from a
// table of the lap: every lap starts where the step that took the last lap off left the unit, a
// float on the grid of the lap's binade a little past the start, so a lap is one of a few
// thousand kinds. The table is made from a handful of walked laps: two laps whose starts lie
// within the same distance of every test the frames make on the way (an edge ahead, the end of
// a float binade, the lap's end) take the same frames and end as far apart as they began, so one
// walked lap covers a whole stretch of starts. A unit then costs a walked lap at each end and a
// look-up per whole lap, and no more than the table's size once its laps come round to a lap
// seen before (the cycle is jumped over whole).

constexpr size_t kMaxVolumes = 64;  // volumes of one path the walk tells apart
constexpr size_t kMaxPieces = 512;  // stretches of lap starts of one kind in a table

// A unit between two frames, as the frames hold it.
struct WalkState {
  float placed = 0;     // the place the next trigger pass tests
  float distance = 0;   // the place reached, within the lap
  float speed = 0;      // the speed of the next step
  float base = 0;       // the speed a zone gives back
  uint64_t inside = 0;  // by volume: the overlap the pass holds
};

class ZoneWalk {
 public:
  ZoneWalk(const PathCourse& course, float speed, float factor, float frameSeconds);
  bool ok() const { return _ok; }
  // Whether this is the walk of `course` at `speed` and `factor` with `frameSeconds`.
  bool Matches(const PathCourse& course, float speed, float factor, float frameSeconds) const;
  float length() const { return _L; }
  size_t moneyVolumes() const { return _moneyVolumes; }

  // Volumes (money stretches first, by index, then zones) that hold `p`.
  uint64_t Holds(double p) const { return _holds[EdgeAfter(p)]; }
  // The index of the first edge past `p` (the edges' count past the last).
  size_t EdgeAfter(double p) const {
    return static_cast<size_t>(std::upper_bound(_edges.begin(), _edges.end(), p) - _edges.begin());
  }
  // The state of a unit at `distance` as a forecast starts from it (see UnitPlace::trailFrames).
  WalkState Start(float distance, int trailFrames) const;
  // Walks `w` at most `limit` frames, stopping after the frame that takes a lap off when `toLap`;
  // adds each money volume's enters to `pays`, the laps taken off to `laps`; returns the frames.
  // With `reach`, lowers it to the least distance that any place held on the way could lie further
  // ahead with every test of the frames coming out the same.
  int64_t Walk(WalkState& w, int64_t limit, bool toLap, int64_t* pays, int64_t& laps, double* reach) const;

  // The table of whole laps, by the start's index on the grid of lap starts.
  int64_t starts() const { return _starts; }
  // The lap start of a unit just past a lap's end, or -1 where the unit is not as every lap starts.
  int64_t StartIndex(const WalkState& w) const;
  WalkState LapStart(int64_t r) const;
  // The whole laps from the lap start `r` that fit in `left` frames: moves `r` and `left` on.
  int64_t WholeLaps(int64_t& r, int64_t& left) const;

 private:
  struct Volume {
    double enter = 0, exit = 0;
    float speed = 0;  // a zone's speed; 0 for money
  };
  float Step(float speed) const { return UnitStep(speed, _factor, _frameSeconds); }
  void Reach(const WalkState& w, size_t edgeAfter, double& reach) const;
  int64_t RunLength(const WalkState& w, float s, int64_t left, size_t edgeAfter) const;
  bool BuildTable();

  bool _ok = false;
  float _L = 0, _factor = 1, _frameSeconds = 0, _base = 0;
  double _length = 0;                       // the course's, as given
  std::vector<PathCourse::Stretch> _money;  // the course's, as given
  std::vector<PathCourse::Zone> _zones;
  std::vector<Volume> _volumes;
  size_t _moneyVolumes = 0;
  std::vector<double> _edges;  // every volume's enter and exit, sorted
  float _grid = 0;             // the float grid of the lap's last binade
  float _topStep = 0;          // what the step at `_base` adds there
  // Lap starts from `lo` to the next piece's `lo` whose laps take the same frames and end as far
  // apart as they began (`shift` starts on).
  struct Piece {
    int32_t lo = 0, shift = 0, frames = 0;
  };
  static constexpr int kLevels = 6;
  int64_t _starts = 0;  // lap starts: the steps at the lap's end on the grid
  // [0]: the pieces of one lap; [k]: of 2^k laps, each the one below twice.
  std::array<std::vector<Piece>, kLevels + 1> _leaps;
  static const Piece& PieceAt(const std::vector<Piece>& pieces, int32_t r) {
    auto it = std::upper_bound(pieces.begin(), pieces.end(), r, [](int32_t v, const Piece& p) { return v < p.lo; });
    return *(it - 1);
  }
  // The pieces of `first` then `then`.
  std::vector<Piece> Compose(const std::vector<Piece>& first, const std::vector<Piece>& then) const;
  std::vector<uint64_t> _holds;  // by EdgeAfter(): the volumes that hold the places there
};

ZoneWalk::ZoneWalk(const PathCourse& course, float speed, float factor, float frameSeconds)
    : _L(static_cast<float>(course.length)),
      _factor(factor),
      _frameSeconds(frameSeconds),
      _base(speed),
      _length(course.length),
      _money(course.money),
      _zones(course.zones) {
  if (!(_L > 0) || course.zones.empty() || course.money.size() + course.zones.size() > kMaxVolumes) return;
  if (static_cast<double>(_L) != course.length) return;
  float widest = Step(speed), least = widest;
  for (const PathCourse::Stretch& m : course.money) _volumes.push_back({m.enter, m.exit, 0});
  _moneyVolumes = _volumes.size();
  for (const PathCourse::Zone& z : course.zones) {
    if (!(z.speed > 0)) return;
    _volumes.push_back({z.enter, z.exit, z.speed});
    widest = std::max(widest, Step(z.speed));
    least = std::min(least, Step(z.speed));
  }
  if (!(least > 0)) return;
  // Laps all alike at their ends: nothing within a few steps of the lap's end, no stretch over it,
  // the steps there within the lap's binade and with no tie in their rounding.
  const double guard = 4.0 * widest;
  for (const Volume& v : _volumes) {
    if (!(v.enter < v.exit) || v.enter < guard || v.exit > _L - guard) return;
    if (v.speed == 0 && v.exit - v.enter < guard) return;  // a money volume met once a lap
    _edges.push_back(v.enter);
    _edges.push_back(v.exit);
  }
  std::sort(_edges.begin(), _edges.end());
  for (size_t i = 0; i <= _edges.size(); ++i) {
    // The places from the edge before (or the lap's start) to this one.
    const double from = i == 0 ? 0.0 : _edges[i - 1];
    uint64_t mask = 0;
    for (size_t v = 0; v < _volumes.size(); ++v) {
      if (Within(from, _volumes[v].enter, _volumes[v].exit)) mask |= uint64_t{1} << v;
    }
    _holds.push_back(mask);
  }
  int e = 0;
  std::frexp(_L, &e);  // _L in [2^(e-1), 2^e)
  const double top = std::ldexp(1.0, e), bottom = std::ldexp(1.0, e - 1);
  _grid = static_cast<float>(std::ldexp(1.0, e - 24));
  for (const Volume& v : _volumes) {
    const double zoneUnits = v.speed > 0 ? static_cast<double>(Step(v.speed)) / _grid : 0.0;
    if (zoneUnits - std::floor(zoneUnits) == 0.5) return;
  }
  const double units = static_cast<double>(Step(speed)) / _grid;
  if (units - std::floor(units) == 0.5) return;
  _topStep = static_cast<float>(std::nearbyint(units) * _grid);
  if (!(static_cast<double>(_L) + widest < top) || !(static_cast<double>(_L) - guard > bottom)) return;
  if (!(_topStep > 0) || std::nearbyint(units) > 1e6) return;
  _ok = BuildTable();
}

bool ZoneWalk::Matches(const PathCourse& course, float speed, float factor, float frameSeconds) const {
  if (speed != _base || factor != _factor || frameSeconds != _frameSeconds || course.length != _length) return false;
  if (course.money.size() != _money.size() || course.zones.size() != _zones.size()) return false;
  for (size_t i = 0; i < _money.size(); ++i) {
    const PathCourse::Stretch &a = course.money[i], &b = _money[i];
    if (a.enter != b.enter || a.exit != b.exit || a.point != b.point) return false;
  }
  for (size_t i = 0; i < _zones.size(); ++i) {
    const PathCourse::Zone &a = course.zones[i], &b = _zones[i];
    if (a.enter != b.enter || a.exit != b.exit || a.speed != b.speed) return false;
  }
  return true;
}

void ZoneWalk::Reach(const WalkState& w, size_t edgeAfter, double& reach) const {
  // The sum of the last step, exact in double, against the end of its binade.
  const double sum = static_cast<double>(w.placed) + static_cast<double>(Step(w.speed));
  const uint64_t exponent = std::bit_cast<uint64_t>(sum) >> 52;  // sum > 0
  reach = std::min(reach, std::bit_cast<double>((exponent + 1) << 52) - sum);
  // The place the pass tests against the next edge ahead.
  if (edgeAfter < _edges.size()) reach = std::min(reach, _edges[edgeAfter] - static_cast<double>(w.placed));
  // A step that did not take a lap off, against the lap's end.
  if (w.distance >= w.placed) reach = std::min(reach, static_cast<double>(_L) - static_cast<double>(w.distance));
}

// Frames from `w` that can be counted in one go (0 when the next must be played explicitly): its
// pass sees no change now, none of the places the passes see next crosses an edge, and every
// step adds the same amount (no binade's end, no lap's end, no tie in the rounding).
int64_t ZoneWalk::RunLength(const WalkState& w, float s, int64_t left, size_t edgeAfter) const {
  // The next edge after p (or the lap's end).
  const double edge = edgeAfter < _edges.size() ? _edges[edgeAfter] : static_cast<double>(_L);
  return EvenRun(w.distance, w.placed, s, static_cast<double>(_L), edge, left);
}

int64_t ZoneWalk::Walk(WalkState& w, int64_t limit, bool toLap, int64_t* pays, int64_t& laps, double* reach) const {
  int64_t k = 0;
  size_t edgeAfter = EdgeAfter(w.placed);  // kept up with the place tested as it moves on
  const size_t edges = _edges.size();
  while (k < limit) {
    if (edgeAfter > 0 && _edges[edgeAfter - 1] > w.placed) {
      edgeAfter = EdgeAfter(w.placed);  // a lap on
    } else {
      while (edgeAfter < edges && _edges[edgeAfter] <= w.placed) ++edgeAfter;
    }
    if (reach) Reach(w, edgeAfter, *reach);
    // The pass: exits, then enters.
    const uint64_t now = _holds[edgeAfter];
    if (now != w.inside) {
      for (uint64_t left = w.inside & ~now; left; left &= left - 1) {
        if (_volumes[static_cast<size_t>(std::countr_zero(left))].speed > 0) w.speed = w.base;
      }
      for (uint64_t came = now & ~w.inside; came; came &= came - 1) {
        const auto i = static_cast<size_t>(std::countr_zero(came));
        if (_volumes[i].speed > 0) {
          w.base = w.speed;
          w.speed = _volumes[i].speed;
        } else if (pays) {
          ++pays[i];
        }
      }
      w.inside = now;
    } else {
      const float s = Step(w.speed);
      if (const int64_t m = RunLength(w, s, limit - k, edgeAfter); m >= 2) {
        TakeEvenRun(w.placed, w.distance, s, m);
        k += m;
        continue;
      }
    }
    // The step.
    w.placed = w.distance;
    w.distance += Step(w.speed);
    ++k;
    if (w.distance >= _L) {
      w.distance = std::fmod(w.distance, _L);
      ++laps;
      if (toLap) break;
    }
  }
  if (reach) Reach(w, EdgeAfter(w.placed), *reach);
  return k;
}

WalkState ZoneWalk::Start(float distance, int trailFrames) const {
  auto back = [&](float from, float by) {
    float p = from - by;
    return p < 0 ? p + _L : p;
  };
  WalkState w;
  w.distance = distance;
  w.speed = w.base = _base;
  // The pass saw the place `trailFrames` steps behind; within a zone it came at the zone's speed.
  const int trail = std::max(trailFrames, 0);
  auto zoneSpeed = [&](uint64_t held) {
    for (size_t i = _moneyVolumes; i < _volumes.size(); ++i) {
      if (held & (uint64_t{1} << i)) return _volumes[i].speed;
    }
    return _base;
  };
  float seen = back(distance, static_cast<float>(trail) * Step(_base));
  w.speed = zoneSpeed(Holds(seen));
  seen = back(distance, static_cast<float>(trail) * Step(w.speed));
  w.inside = Holds(seen);
  w.speed = zoneSpeed(w.inside);
  w.placed = trail > 0 ? back(distance, Step(w.speed)) : distance;
  return w;
}

WalkState ZoneWalk::LapStart(int64_t r) const {
  WalkState w;
  w.distance = static_cast<float>(static_cast<double>(r) * _grid);
  w.placed = (_L + w.distance) - _topStep;
  w.speed = w.base = _base;
  w.inside = Holds(static_cast<double>(w.placed) - _topStep);
  return w;
}

int64_t ZoneWalk::StartIndex(const WalkState& w) const {
  const double r = static_cast<double>(w.distance) / _grid;
  if (r != std::floor(r) || r < 0 || r >= static_cast<double>(_starts)) return -1;
  const auto index = static_cast<int64_t>(r);
  const WalkState s = LapStart(index);
  if (s.placed != w.placed || s.speed != w.speed || s.base != w.base || s.inside != w.inside) return -1;
  return index;
}

bool ZoneWalk::BuildTable() {
  const auto starts = static_cast<int64_t>(std::nearbyint(static_cast<double>(_topStep) / _grid));
  _starts = starts;
  std::vector<Piece>& one = _leaps[0];
  float least = Step(_base);
  for (const Volume& v : _volumes) {
    if (v.speed > 0) least = std::min(least, Step(v.speed));
  }
  const auto lapLimit = static_cast<int64_t>(4.0 * static_cast<double>(_L) / least) + 1000;
  std::vector<int64_t> pays(_volumes.size());
  size_t pieces = 0;
  for (int64_t r = 0; r < starts;) {
    if (++pieces > kMaxPieces) return false;
    WalkState w = LapStart(r);
    if (w.inside != 0) return false;
    std::fill(pays.begin(), pays.end(), 0);
    int64_t laps = 0;
    double reach = std::numeric_limits<double>::infinity();
    const int64_t frames = Walk(w, lapLimit, true, pays.data(), laps, &reach);
    if (laps != 1 || frames >= (int64_t{1} << (30 - kLevels))) return false;
    for (size_t i = 0; i < _moneyVolumes; ++i) {
      if (pays[i] != 1) return false;
    }
    const int64_t end = StartIndex(w);
    if (end < 0) return false;
    // Starts r .. r + more hold the same tests: they end as far apart as they began.
    const double ahead = std::ceil(reach / _grid) - 1;
    const int64_t more = std::min<int64_t>(ahead > 0 ? static_cast<int64_t>(ahead) : 0, starts - 1 - r);
    if (end + more >= starts) return false;
    const auto shift = static_cast<int32_t>(end - r);
    if (one.empty() || one.back().shift != shift || one.back().frames != frames) {
      one.push_back({static_cast<int32_t>(r), shift, static_cast<int32_t>(frames)});
    }
    r += more + 1;
  }
  for (int k = 1; k <= kLevels; ++k) _leaps[static_cast<size_t>(k)] = Compose(_leaps[k - 1], _leaps[k - 1]);
  return true;
}

}  // namespace

class LapMemo {
 public:
  std::shared_ptr<const ZoneWalk> Get(const PathCourse& course, float speed, float factor, float frameSeconds) {
    const std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& walk : _walks) {
      if (walk->Matches(course, speed, factor, frameSeconds)) return walk;
    }
    auto walk = std::make_shared<const ZoneWalk>(course, speed, factor, frameSeconds);
    if (_walks.size() >= kKept) _walks.erase(_walks.begin());
    _walks.push_back(walk);
    return walk;
  }

 private:
  static constexpr size_t kKept = 16;  // speeds x factors of one course
  std::mutex _mutex;
  std::vector<std::shared_ptr<const ZoneWalk>> _walks;
};

std::shared_ptr<LapMemo> NewLapMemo() { return std::make_shared<LapMemo>(); }

namespace {

std::vector<ZoneWalk::Piece> ZoneWalk::Compose(const std::vector<Piece>& first, const std::vector<Piece>& then) const {
  std::vector<Piece> out;
  for (size_t i = 0; i < first.size(); ++i) {
    const Piece& a = first[i];
    const int64_t hi = i + 1 < first.size() ? first[i + 1].lo - 1 : _starts - 1;
    // Where its starts end, across the pieces of `then` they fall in.
    int64_t from = a.lo + a.shift;
    const int64_t to = hi + a.shift;
    while (from <= to) {
      auto it = std::upper_bound(then.begin(), then.end(), from, [](int64_t v, const Piece& p) { return v < p.lo; });
      const Piece& b = *(it - 1);
      const int64_t bHi = it != then.end() ? it->lo - 1 : _starts - 1;
      const auto lo = static_cast<int32_t>(from - a.shift);
      const int32_t shift = a.shift + b.shift, frames = a.frames + b.frames;
      if (out.empty() || out.back().shift != shift || out.back().frames != frames) out.push_back({lo, shift, frames});
      from = std::min(to, bHi) + 1;
    }
  }
  return out;
}

int64_t ZoneWalk::WholeLaps(int64_t& r, int64_t& left) const {
  auto at = static_cast<int32_t>(r);
  int64_t whole = 0, rest = left;
  // Leaps of the longest kind while they fit (up to `most` laps), then one of each shorter kind
  // where it fits.
  auto leap = [&](int64_t most) {
    for (; whole < most; whole += int64_t{1} << kLevels) {
      const Piece& p = PieceAt(_leaps[kLevels], at);
      if (rest < p.frames) break;
      rest -= p.frames;
      at += p.shift;
    }
    for (int k = kLevels - 1; k >= 0; --k) {
      const Piece& p = PieceAt(_leaps[static_cast<size_t>(k)], at);
      if (rest < p.frames) continue;
      rest -= p.frames;
      at += p.shift;
      whole += int64_t{1} << k;
    }
  };
  // As many laps as there are lap starts: by then the laps have come round to a cycle.
  leap(_starts);
  if (whole >= _starts && rest >= PieceAt(_leaps[0], at).frames) {
    // On the cycle: as many times round as fit, then the laps left.
    int64_t cycleLaps = 0, cycleFrames = 0;
    int32_t k = at;
    do {
      const Piece& p = PieceAt(_leaps[0], k);
      cycleFrames += p.frames;
      ++cycleLaps;
      k += p.shift;
    } while (k != at);
    const int64_t rounds = rest / cycleFrames;
    whole += rounds * cycleLaps;
    rest -= rounds * cycleFrames;
    leap(std::numeric_limits<int64_t>::max());
  }
  r = at;
  left = rest;
  return whole;
}

// The zone walks one forecast uses, by course, speed and factor.
class ZoneWalkCache {
 public:
  struct Entry {
    const PathCourse* course;
    float speed, factor;
    std::shared_ptr<const ZoneWalk> walk;
  };
  Entry& Get(const PathCourse& course, float speed, float factor, float frameSeconds) {
    for (Entry& e : _entries) {
      if (e.course == &course && e.speed == speed && e.factor == factor) return e;
    }
    std::shared_ptr<const ZoneWalk> walk = course.memo
                                               ? course.memo->Get(course, speed, factor, frameSeconds)
                                               : std::make_shared<const ZoneWalk>(course, speed, factor, frameSeconds);
    _entries.push_back({&course, speed, factor, std::move(walk)});
    return _entries.back();
  }

 private:
  std::deque<Entry> _entries;
};

// Runs every span for one unit on a path with zones the frames' way; false (nothing filled) where
// the walk cannot tell its laps apart and the lap model is left to do it.
bool RunUnitExact(const PathCourse& course, const UnitPlace& unit, const std::vector<SpeedSpan>& spans,
                  float frameSeconds, ZoneWalkCache& walks, UnitRun& run) {
  std::vector<ZoneWalkCache::Entry*> forSpan;
  const ZoneWalk* first = nullptr;
  for (const SpeedSpan& span : spans) {
    ZoneWalkCache::Entry* entry = span.frames > 0 ? &walks.Get(course, unit.speed, span.factor, frameSeconds) : nullptr;
    if (entry && !entry->walk->ok()) return false;
    if (entry && !first) first = entry->walk.get();
    forSpan.push_back(entry);
  }
  if (!first) return false;
  const float L = first->length();
  const auto start = static_cast<float>(Phase(unit.distance, course.length));
  WalkState w = first->Start(start, unit.trailFrames);
  std::vector<int64_t> pays(first->moneyVolumes(), 0);
  int64_t laps = 0;
  for (size_t k = 0; k < spans.size(); ++k) {
    ZoneWalkCache::Entry* entry = forSpan[k];
    if (!entry) continue;
    const ZoneWalk* walk = entry->walk.get();
    int64_t left = spans[k].frames;
    // To the end of the lap under way (or of the next: a unit set down in a zone's edge may come
    // round to a lap's start unlike every lap's only then).
    int64_t r = -1;
    for (int tries = 0; tries < 3 && r < 0 && left > 0; ++tries) {
      const int64_t lapsBefore = laps;
      left -= walk->Walk(w, left, true, pays.data(), laps, nullptr);
      if (laps > lapsBefore && left > 0) r = walk->StartIndex(w);
    }
    if (r >= 0) {
      // Whole laps from the table.
      const int64_t whole = walk->WholeLaps(r, left);
      for (int64_t& p : pays) p += whole;
      laps += whole;
      w = walk->LapStart(r);
    }
    // The rest, walked.
    while (left > 0) left -= walk->Walk(w, left, false, pays.data(), laps, nullptr);
  }
  run.passes = pays;
  run.phase = w.distance;
  run.travelled = static_cast<double>(laps) * static_cast<double>(L) + (static_cast<double>(w.distance) - start);
  run.counted.assign(pays.size(), 0);
  for (size_t g = 0; g < pays.size(); ++g) run.counted[g] = (w.inside >> g) & 1 ? 1 : 0;
  return true;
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
  ZoneWalkCache walks;
  for (size_t u = 0; u < units.size(); ++u) {
    const UnitPlace& unit = units[u];
    UnitOutcome& result = out.units[u];
    result.distance = unit.distance;
    if (unit.course < 0 || static_cast<size_t>(unit.course) >= courses.size()) continue;
    const PathCourse& course = courses[static_cast<size_t>(unit.course)];
    if (course.zones.empty() || !RunUnitExact(course, unit, spans, frameSeconds, walks, run)) {
      RunUnit(course, unit, spans, frameSeconds, laps, run);
    }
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
      if (run.counted[g] && Within(run.phase, s.enter, s.exit)) {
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
