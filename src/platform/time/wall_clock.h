#pragma once
// The wall clock: the one place the game learns the date and time of day, for the time a player
// was away. Everything else runs on frame time (time.h). The source is the system clock unless
// a host installs another (tests, scripts and QA move an injected clock by hand).

#include <functional>

namespace Pelmora::Platform {

class WallClock {
 public:
  WallClock() = delete;

  // Seconds since 1970-01-01 00:00 UTC now, from the source, plus what Advance added.
  static double Now();
  // Installs `source` (seconds since 1970 UTC); an empty one puts the system clock back. Either
  // way the advance is cleared.
  static void Use(std::function<double()> source);
  // Moves the clock `seconds` ahead of its source (negative: back).
  static void Advance(double seconds);
  // The system clock, the default source.
  static double SystemNow();
};

}  // namespace Pelmora::Platform
