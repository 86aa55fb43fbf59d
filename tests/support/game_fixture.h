#pragma once
// Tests on the whole test game: a clean engine and store, then the game built and loaded.

#include <memory>

#include "platform/log/log.h"
#include "support/engine_fixture.h"
#include "support/test_game.h"

namespace Pelmora::Testing {

class GameTest : public EngineTest {
 protected:
  // Builds and loads the game; with `start`, runs the first frame so every Start has run.
  TestGame& StartGame(TestGameOptions options = {}, bool start = true) {
    game = BuildTestGame(std::move(options));
    if (start) Step(1);
    return *game;
  }
  void TearDown() override {
    EngineTest::TearDown();
    game.reset();
  }

  Platform::LogCapture log;  // "TurnOff Fire Distributor", "Spawn" ...
  std::unique_ptr<TestGame> game;
};

}  // namespace Pelmora::Testing
