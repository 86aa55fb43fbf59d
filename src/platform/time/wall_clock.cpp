#include "platform/time/wall_clock.h"

#include <chrono>

namespace Pelmora::Platform {

namespace {
// Process-wide on purpose: the engine's Reset leaves the host's clock in place.
std::function<double()>& Source() {
  static std::function<double()> source;
  return source;
}
double& Ahead() {
  static double ahead = 0;
  return ahead;
}
}  // namespace

double WallClock::SystemNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double WallClock::Now() { return (Source() ? Source()() : SystemNow()) + Ahead(); }

void WallClock::Use(std::function<double()> source) {
  Source() = std::move(source);
  Ahead() = 0;
}

void WallClock::Advance(double seconds) { Ahead() += seconds; }

}  // namespace Pelmora::Platform
