/*
 * One process-wide state feeds every draw, so integer and float draws share a single sequence that
 * depends on the seed and the order of calls. Until InitState is called, a fixed seed applies.
 */
#include "platform/random/random.h"

namespace Pelmora::Platform {

namespace {
// xoshiro256** state, seeded through splitmix64.
struct State {
  uint64_t s[4];
};

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

State Seeded(uint64_t seed) {
  State st;
  // SplitMix advances `seed` by reference, so the four words differ and are never all zero, a
  // state the generator could not leave.
  for (auto& v : st.s) v = SplitMix(seed);
  return st;
}

State& Current() {
  static State state = Seeded(0x5EEDu);
  return state;
}

uint64_t Rotl(uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }
}  // namespace

void Random::InitState(uint64_t seed) { Current() = Seeded(seed); }

uint64_t Random::Next() {
  uint64_t* s = Current().s;
  uint64_t result = Rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range takes no draw and leaves the sequence where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since the span can reach 4294967295, too large for int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}

// The top 24 bits give 0 to 16777215, which a float holds exactly, so 1 is reachable.
float Random::value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace Pelmora::Platform
