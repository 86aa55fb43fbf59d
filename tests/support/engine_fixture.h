#pragma once
// A clean engine for each test: every scene, task and static reset, an empty in-memory store,
// and a loaded empty scene (build number 0) to put objects in.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/text/culture.h"

namespace Pelmora::Testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Engine::Reset();  // the store becomes an empty in-memory one with the rest
    Platform::Culture::SetCurrent({});
    Platform::SceneManager::RegisterScene(0, "Test", [](Platform::Scene&) {});
    Platform::SceneManager::LoadScene(0);
  }
  void TearDown() override { Platform::Engine::Reset(); }

  Platform::Scene& scene() { return *Platform::SceneManager::GetActiveScene(); }
  // A new root object in the test scene.
  Platform::GameObject* Make(const std::string& name) { return scene().CreateGameObject(name); }
  static void Step(int n) { Platform::Application::RunFrames(n); }
};

}  // namespace Pelmora::Testing
