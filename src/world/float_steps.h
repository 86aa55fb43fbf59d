#pragma once
// Float steps counted many at a time: a unit's distance grows by a float step each frame, and
// within one binade of the float distance every step adds the same amount (the sum's rounding
// depends on the grid of that binade alone), so the frames until the next edge, the binade's
// end or the lap's end can be counted in one go. Shared by the walks that reproduce the frames
// exactly (the dragons' and the farmers' walks of sim --fast, the income model's walk of a zone
// path).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Pelmora::Away {

// The distance a unit of `speed` advances in one frame at the speed factor `factor`, as the
// unit's own step computes it in float.
inline float UnitStep(float speed, float factor, float frameSeconds) {
  const float scaled = speed * factor;
  return scaled * frameSeconds;
}

namespace Detail {
// std::floor and std::ceil of 0 <= x, as integers (without a call to the library), for the counts
// below; x is capped far above any count of frames asked.
inline int64_t FloorCount(double x) { return static_cast<int64_t>(std::min(x, 4.0e18)); }
inline int64_t CeilCount(double x) {
  const int64_t t = FloorCount(x);
  return t + (static_cast<double>(t) < x ? 1 : 0);
}
}  // namespace Detail

// Frames from a unit at `distance`, whose last pass saw it at `placed`, stepping by `s`, that can
// be counted in one go (0 when the next must be played explicitly): none of the places the passes
// see next (placed, then distance, distance + inc, ...) reaches `edge`, the first edge after
// `placed` (HUGE_VAL: none), no result reaches the lap's end `lap`, and every step adds the same
// amount (no binade's end, no tie in the rounding). At most `left`. With `belowEdge` the place
// the next pass sees after the run is below the edge too; without, the run goes on to the frame
// before the pass that sees the edge.
inline int64_t EvenRun(float distance, float placed, float s, double lap, double edge, int64_t left,
                       bool belowEdge = true) {
  const double d = distance, p = placed;
  if (left < 2 || !(s > 0) || !(d > 0) || p > d) return 0;
  // The binade of d, [2^e, 2^(e+1)), from its bits (d > 0 and normal here), and its grid.
  const uint32_t biased = std::bit_cast<uint32_t>(distance) >> 23;
  if (biased <= 23 || biased >= 254) return 0;
  const double top = static_cast<double>(std::bit_cast<float>((biased + 1) << 23));
  const double ulp = static_cast<double>(std::bit_cast<float>((biased - 23) << 23));
  // (ulp is a power of two: s / ulp, exactly.)
  const double grid = static_cast<double>(s) * (1.0 / ulp);
  if (grid < 0x1p52 && grid - static_cast<double>(Detail::FloorCount(grid)) == 0.5) return 0;  // a tie
  const float next = distance + s;
  const double inc = static_cast<double>(next) - d;
  if (!(inc > 0) || static_cast<double>(next) >= top) return 0;
  // Each count below is estimated with the step's reciprocal and then checked exactly: the sums
  // d + j inc are exact in double (multiples of the binade's grid).
  const double per = 1.0 / inc;
  auto at = [d, inc](int64_t j) { return d + static_cast<double>(j) * inc; };
  // Steps whose sum stays below the binade's end by an ulp: the same rounding.
  const double room = top - ulp - static_cast<double>(s);
  if (!(room - d >= inc)) return 0;  // (fewer than 2)
  int64_t m = std::min<int64_t>(left, Detail::FloorCount((room - d) * per) + 1);
  while (m >= 2 && at(m - 1) > room) --m;
  // Results below the lap's end.
  if (!(lap - d > 2 * inc)) return 0;
  m = std::min<int64_t>(m, Detail::CeilCount((lap - d) * per) - 1);
  while (m >= 2 && at(m) >= lap) --m;
  // The places seen below the next edge: placed, then d + j inc for j up to m - 2 (or m - 1 with
  // `belowEdge`).
  if (edge < HUGE_VAL) {
    if (edge <= d) return 0;
    const int64_t seen = belowEdge ? 1 : 2;
    m = std::min<int64_t>(m, Detail::CeilCount((edge - d) * per) + seen - 1);
    while (m >= seen && at(m - seen) >= edge) --m;
  }
  return m >= 2 ? m : 0;
}

// One step as a frame takes it: the place the next pass sees comes to the distance, the distance
// moves on by `s`, and a whole lap is taken off it (into `laps`).
inline void TakeStep(float& placed, float& distance, double& laps, float s, float lap) {
  placed = distance;
  distance += s;
  if (distance >= lap && lap > 0) {
    const float within = std::fmod(distance, lap);
    laps += static_cast<double>(distance) - static_cast<double>(within);
    distance = within;
  }
}

// The unit moved on by such a run of `m` steps of `s`: its distance, and the place its next pass
// sees (one step behind).
inline void TakeEvenRun(float& placed, float& distance, float s, int64_t m) {
  const double inc = static_cast<double>(distance + s) - static_cast<double>(distance);
  const double d = distance;
  placed = static_cast<float>(d + static_cast<double>(m - 1) * inc);
  distance = static_cast<float>(d + static_cast<double>(m) * inc);
}

}  // namespace Pelmora::Away
