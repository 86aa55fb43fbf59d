#pragma once
// The track world of support/world_builder.h on a clean engine, for tests. Scenes are built
// first and then loaded, so every field is in place before Awake, as the content loader does.

#include <functional>
#include <string>

#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "support/engine_fixture.h"
#include "support/world_builder.h"

namespace Pelmora::Testing {

class WorldTest : public EngineTest, public WorldBuilder {
 protected:
  using Scene = WorldBuilder::Scene;

  void SetUp() override {
    EngineTest::SetUp();
    BuildTemplates();
  }

  // Builds the scene with `build`, then loads it (Awake and OnEnable run after the build).
  void Load(const std::function<void(Scene&)>& build) {
    Platform::SceneManager::RegisterScene(1, "World", build);
    Platform::SceneManager::LoadScene(1);
  }

  // Objects of the running scene whose name is `name`.
  int CountNamed(const std::string& name) {
    int n = 0;
    for (const auto& go : scene().objects()) n += go->name() == name && !go->destroyPending() ? 1 : 0;
    return n;
  }

  Platform::LogCapture log;  // "Stop Effect", "Spawn" ...
};

}  // namespace Pelmora::Testing
