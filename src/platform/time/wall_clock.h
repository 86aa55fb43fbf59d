#pragma once
// The calendar clock: the one place the game reads the date (the first session's date in the
// statistics). Front ends keep the system clock; tests install their own. The engine's Reset
// puts the system clock back.

#include <cstdint>
#include <functional>

namespace Pelmora::Platform {

class WallClock {
 public:
  // Seconds since 1970-01-01 UTC.
  static int64_t Now();
  // Installs `source` (empty: the system clock).
  static void Use(std::function<int64_t()> source);
};

}  // namespace Pelmora::Platform
