#pragma once
// Float steps counted many at a time: a unit's distance grows by a float step each frame, and
// within one binade of the float distance every step adds the same amount (the sum's rounding
// depends on the grid of that binade alone), so the frames until the next edge, the binade's
// end or the lap's end can be counted in one go. Shared by the walks that reproduce the frames
// exactly (the dragons' walk of sim --fast and the income model's walk of a zone path).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Pelmora::Away {

// Frames from a unit at `distance`, whose last pass saw it at `placed`, stepping by `s`, that can
// be counted in one go (0 when the next must be played explicitly): none of the places the passes
// see next (placed, then distance, distance + inc, ...) reaches `edge`, the first edge after
// `placed` (HUGE_VAL: none), no result reaches the lap's end `lap`, and every step adds the same
// amount (no binade's end, no tie in the rounding). At most `left`.
inline int64_t EvenRun(float distance, float placed, float s, double lap, double edge, int64_t left) {
  const double d = distance, p = placed;
  if (left < 2 || !(s > 0) || !(d > 0) || p > d) return 0;
  // The binade of d, [2^e, 2^(e+1)), from its bits (d > 0 and normal here), and its grid.
  const uint32_t biased = std::bit_cast<uint32_t>(distance) >> 23;
  if (biased <= 23 || biased >= 254) return 0;
  const double top = static_cast<double>(std::bit_cast<float>((biased + 1) << 23));
  const double ulp = static_cast<double>(std::bit_cast<float>((biased - 23) << 23));
  const double grid = static_cast<double>(s) / ulp;
  if (grid - std::floor(grid) == 0.5) return 0;  // a tie: the rounding goes by the last bit
  const float next = distance + s;
  const double inc = static_cast<double>(next) - d;
  if (!(inc > 0) || static_cast<double>(next) >= top) return 0;
  int64_t m = left;
  // Steps whose sum stays below the binade's end by an ulp: the same rounding.
  m = std::min<int64_t>(m, static_cast<int64_t>(std::floor((top - ulp - static_cast<double>(s) - d) / inc)) + 1);
  // Results below the lap's end.
  m = std::min<int64_t>(m, static_cast<int64_t>(std::ceil((lap - d) / inc)) - 1);
  // The places seen below the next edge.
  if (edge < HUGE_VAL) {
    if (edge <= d) return 0;
    m = std::min<int64_t>(m, static_cast<int64_t>(std::ceil((edge - d) / inc)));
  }
  return m >= 2 ? m : 0;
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
