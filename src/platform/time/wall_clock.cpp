#include "platform/time/wall_clock.h"

#include <chrono>

#include "platform/engine/engine.h"

namespace Pelmora::Platform {

namespace {
std::function<int64_t()>& Source() {
  static std::function<int64_t()> source;
  return source;
}
const bool kWallClockResets = Engine::AddResetHook([] { Source() = nullptr; });
}  // namespace

int64_t WallClock::Now() {
  if (Source()) return Source()();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void WallClock::Use(std::function<int64_t()> source) { Source() = std::move(source); }

}  // namespace Pelmora::Platform
