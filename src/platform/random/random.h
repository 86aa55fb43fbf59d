#pragma once
// The engine's one random generator. Every random draw of the game goes through it, so a
// headless run started with the same seed plays out the same way.

#include <cstdint>

namespace Pelmora::Platform {

class Random {
 public:
  // Restarts the sequence from `seed`.
  static void InitState(uint64_t seed);
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  static float value();
  // The next raw 64-bit draw.
  static uint64_t Next();
};

}  // namespace Pelmora::Platform
