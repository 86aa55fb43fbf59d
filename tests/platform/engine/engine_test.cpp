// The engine's one Reset: everything it keeps goes back to the start, and the frame loop works
// again afterwards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAre;
using Testing::EngineTest;

// Each test moves some of the engine's static state away from its start, such as the preference
// store, the clock, the quit flag, the screen or the collider lists, then calls Engine::Reset and
// reads that state back. Reset also drops the active scene, so object pointers taken before it are
// dead afterwards, and a test that continues needs LoadEmptyScene before Make. The last test calls
// Reset from a component's Update, where it is refused.
class EnterCounter : public Component {
 public:
  int enters = 0;

 protected:
  void OnTriggerEnter(Collider&) override { ++enters; }
};

class ResetInUpdate : public Component {
 protected:
  void Update() override { Engine::Reset(); }
};

class EngineResetTest : public EngineTest {
 protected:
  // A volume with an enter counter and a body inside it, in the test scene.
  EnterCounter* VolumeWithBodyInside() {
    // Neither object is moved, so the two overlap from the first physics pass and one Step is
    // enough to report the enter.
    GameObject* v = Make("Volume");
    auto* box = v->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* counter = v->AddComponent<EnterCounter>();
    Make("Body")->AddComponent<SphereCollider>()->radius = 0.5f;
    return counter;
  }
  void LoadEmptyScene() {
    SceneManager::RegisterScene(0, "Test", [](Scene&) {});
    SceneManager::LoadScene(0);
  }
};

// A store that is not the in-memory one, as the game's file store is not.
class OtherPrefs : public PrefsBackend {};

TEST_F(EngineResetTest, TheStoreBecomesAnEmptyInMemoryStore) {
  PrefsStore::Use(std::make_unique<OtherPrefs>());
  PrefsStore::SetInt("ARENA_LEVEL", 2);
  Engine::Reset();
  EXPECT_FALSE(PrefsStore::HasKey("ARENA_LEVEL"));
  // The cast yields null for OtherPrefs, so merely emptying the store that was in use would not
  // pass.
  EXPECT_NE(dynamic_cast<MemoryPrefs*>(&PrefsStore::backend()), nullptr);
}

TEST_F(EngineResetTest, TheClockAndTheQuitStateStartOver) {
  Step(3);
  Application::Quit();
  // Proves the flag was really set; without it the last check would pass even if Quit did nothing.
  ASSERT_TRUE(Application::isQuitting());
  Engine::Reset();
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_FALSE(Application::isQuitting());
}

TEST_F(EngineResetTest, TheScreenIsTheHeadlessPhoneAgain) {
  Screen::Set(1920, 1080, {0, 40, 1920, 1000});
  Engine::Reset();
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1280);
  EXPECT_EQ(Screen::safeArea().y, 0.0f);
  EXPECT_EQ(Screen::safeArea().height, 1280.0f);
}

TEST_F(EngineResetTest, CollidersAreForgottenAndTheTriggerPassRunsAgain) {
  EnterCounter* before = VolumeWithBodyInside();
  Step(1);
  ASSERT_EQ(before->enters, 1);
  ASSERT_EQ(Physics::overlapCount(), 1u);
  Engine::Reset();
  EXPECT_EQ(Physics::volumeCount(), 0u);
  EXPECT_EQ(Physics::bodyCount(), 0u);
  EXPECT_EQ(Physics::overlapCount(), 0u);

  LoadEmptyScene();
  EnterCounter* after = VolumeWithBodyInside();
  Step(1);
  EXPECT_EQ(after->enters, 1);
}

TEST_F(EngineResetTest, IsRefusedDuringAFrame) {
  LogCapture log;
  Make("Resetter")->AddComponent<ResetInUpdate>();
  Step(1);
  // The refusal travels like an exception thrown by any moment: the frame loop logs it under
  // "Update failed: " and finishes the frame, so the count reads 1 and not 0.
  EXPECT_THAT(log.messages(), ElementsAre("Update failed: Engine::Reset called from inside a frame"));
  EXPECT_EQ(Time::frameCount(), 1);
}

}  // namespace
}  // namespace Pelmora::Platform
