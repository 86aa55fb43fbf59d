#pragma once
// The income of a village left alone: what its dragons earn over a stretch of play with no
// purchase and no tap, and where each of them stands at its end, computed per dragon from its
// path instead of frame by frame.
//
// A dragon on a closed path goes round and round; over one lap it passes every money point of
// its path once per overlap and crosses every speed zone once, so one lap's time and its
// payments are all the model needs: whole laps are counted, and only the part of a lap left at
// the start and at the end is walked. The cost is the same for a minute and for a day.
//
// The model follows the frame loop's own timing, not an ideal flight:
// - a unit advances by the float step (speed x speed factor) x frame time every frame;
// - the trigger pass sees the place drawn in the previous frame, which is the distance reached
//   two steps before, so a speed zone's new speed takes hold one step of the old speed after
//   the pass sees the unit inside (and its old speed as late after it leaves);
// - a payment is the first frame at which the unit's place lies in a money point's volume.
// On a path without speed zones a lap is the same number of frames, give or take one, wherever
// in its first step it starts, and the model counts laps of the mean time (the speeds taking
// hold one and a half steps late on average): its count of payments per money point agrees
// with stepping frames to within one payment, whatever the length of the stretch. On a path
// with a zone that average drifts (where in its step a unit meets the zone's edge settles, lap
// after lap, on a few places of its own), so there the unit is walked as the frames walk it, in
// float, and its whole laps are read from a table of the path's laps made from a few walked
// ones (each lap starts on a grid of a few thousand places just past the path's end): the same
// payments at the same frames as stepping frames. The table is kept with the course (memo), so
// forecasts after the first on a course only read it; its cost does not grow with the stretch.
//
// Pure computation: no scene object is read here (path_course.h builds the input from a scene).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Pelmora::Away {

// The tables of laps that forecasts made for a course (away_income.cpp).
class LapMemo;
std::shared_ptr<LapMemo> NewLapMemo();

// One path as a unit of a given size meets it: its length, the stretches of it where the unit
// overlaps a money point's volume, and the stretches where it overlaps a speed zone. Distances
// are along the path from its start, in [0, length); a stretch that runs over the path's end
// has exit < enter.
struct PathCourse {
  struct Stretch {
    double enter = 0;  // where the overlap begins
    double exit = 0;   // where it ends
    int point = 0;     // which money point (index into the path's money points), or zone
  };
  struct Zone {
    double enter = 0, exit = 0;  // the overlap, as a Stretch
    float speed = 0;             // world units per second inside
  };
  double length = 0;           // world units; a course of length 0 holds its units still
  int moneyPoints = 0;         // money points of the path (Stretch::point is below this)
  std::vector<Stretch> money;  // in any order; a point may hold several (a path that returns)
  std::vector<Zone> zones;     // assumed apart from one another
  // The lap tables the forecasts made for this course, kept with it and shared by its copies
  // (each is checked against the course it is asked for, so a copy changed since makes its own).
  std::shared_ptr<LapMemo> memo = NewLapMemo();
};

// A unit on a course, as it stands at the start.
struct UnitPlace {
  int course = 0;       // index into the courses
  int tier = 1;         // 1..5; another tier earns nothing but still moves
  double distance = 0;  // distance travelled (any value; the course maps it onto the lap)
  float speed = 2.5f;   // world units per second outside every zone
  // Frames by which the place the trigger pass saw last trails `distance`: the pass tests the
  // place drawn in the previous frame, which the unit then left by one more step. 2 for a unit
  // seen by the pass; 0 for one just placed (its next pass sees `distance` itself).
  int trailFrames = 2;
};

// A stretch of time at one speed factor.
struct SpeedSpan {
  int64_t frames = 0;  // frames of `frameSeconds`
  float factor = 1;    // the global speed factor
};

struct UnitOutcome {
  double distance = 0;   // distance travelled at the end
  double place = 0;      // where that is on the course's lap, [0, length)
  int64_t payments = 0;  // money point passes paid during the stretch
  // A pass begun in the last moment whose payment the game makes itself at its next frame,
  // once the unit stands at its end place (its overlap starts there): not in `payments`.
  int pending = 0;
};

struct Outcome {
  double amount = 0;                                // money earned: payments x income of the tier
  int64_t payments = 0;                             // all units' payments
  std::vector<UnitOutcome> units;                   // by unit, in the input's order
  std::vector<std::vector<int64_t>> pointPayments;  // [course][money point]: payments (pending included)
};

// Income per pass of a money point for tiers 1..5.
using TierIncomes = std::array<double, 5>;

// What `units` on `courses` earn over `spans` (in order) of frames of `frameSeconds` each.
Outcome Forecast(const std::vector<PathCourse>& courses, const std::vector<UnitPlace>& units,
                 const TierIncomes& incomes, const std::vector<SpeedSpan>& spans, float frameSeconds);

// The frames from `distance` until the money earned reaches `target` more (with the speed factor
// `factor`); -1 when the units never earn it. Used to jump to the moment a price is reached.
int64_t FramesUntilEarned(const std::vector<PathCourse>& courses, const std::vector<UnitPlace>& units,
                          const TierIncomes& incomes, double target, float factor, float frameSeconds);

}  // namespace Pelmora::Away
