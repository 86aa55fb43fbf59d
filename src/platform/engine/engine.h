#pragma once
// The engine's state as a whole: one Reset for a clean start (every test, every benchmark) and
// the hooks that put the game's own static state back with it.

#include <functional>

namespace Pelmora::Platform {

class Engine {
 public:
  Engine() = delete;

  // Tears everything down for a clean start: every scene (with OnDisable and OnDestroy), every
  // waiting task, every collider, the frame clock, the quit state and the screen (back to the
  // headless 720x1280); the store becomes an empty in-memory store; then every reset hook runs,
  // in the order added. Registered scenes stay registered. Not to be called during a frame.
  static void Reset();

  // Adds a function that puts static game state back to its start (events, instances, the speed
  // factor). Call it where that state is defined, at namespace scope, so that it is in place
  // before anything runs:
  //   const bool kSpeedResets = Engine::AddResetHook([] { ... });
  // Returns true.
  static bool AddResetHook(std::function<void()> hook);
};

}  // namespace Pelmora::Platform
