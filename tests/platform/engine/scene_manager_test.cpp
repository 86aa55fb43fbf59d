// Scene loads: by build number, deferred inside a frame, in the background, and the objects
// that survive them.

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using Testing::EngineTest;

// Small scenes are registered under build numbers, and the tests check when a load swaps the
// active scene and which objects live through it. Called between frames, LoadScene switches before
// it returns; called during a frame, a load or a click, it waits for that to finish.
// LoadSceneAsync spreads the load over frames and switches at the end of one, once allowed. The
// static counters outlive the components, so results can be read after a scene's objects are gone,
// but they must be zeroed for each test.
class Counter : public Component {
 public:
  static inline int destroyed = 0;
  static inline int allUpdates = 0;
  int updates = 0;

 protected:
  void Update() override {
    ++updates;
    ++allUpdates;
  }
  void OnDestroy() override { ++destroyed; }
};

// Keeps its own object across scene loads from its Awake, as the analytics component does.
class KeepsItself : public Component {
 protected:
  // This takes the object out of the scene whose objects are being woken at that very moment,
  // which the last test relies on.
  void Awake() override { SceneManager::DontDestroyOnLoad(gameObject()); }
};

class Awoken : public Component {
 public:
  static inline int count = 0;

 protected:
  void Awake() override { ++count; }
};

class SceneManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Counter::destroyed = 0;
    Counter::allUpdates = 0;
    // The function runs at each load and not at registration, so every load of a number builds
    // fresh objects.
    SceneManager::RegisterScene(1, "Village", [](Scene& s) { s.CreateGameObject("House")->AddComponent<Counter>(); });
    SceneManager::RegisterScene(2, "Arena", [](Scene& s) { s.CreateGameObject("Tower")->AddComponent<Counter>(); });
  }
};

TEST_F(SceneManagerTest, LoadReplacesTheActiveScene) {
  SceneManager::LoadScene(1);
  EXPECT_EQ(scene().name(), "Village");
  EXPECT_EQ(scene().buildIndex(), 1);
  ASSERT_NE(scene().Find("House"), nullptr);
  SceneManager::LoadScene(2);
  EXPECT_EQ(Counter::destroyed, 1);
  EXPECT_EQ(scene().Find("House"), nullptr);
  EXPECT_NE(scene().Find("Tower"), nullptr);
}

TEST_F(SceneManagerTest, UnknownBuildNumberThrows) {
  // Both forms reject an unknown number in the call itself; the background load does not wait
  // until it would switch.
  EXPECT_THROW(SceneManager::LoadScene(42), std::out_of_range);
  EXPECT_THROW(SceneManager::LoadSceneAsync(42), std::out_of_range);
}

TEST_F(SceneManagerTest, LoadDuringAFrameHappensAtItsEnd) {
  SceneManager::LoadScene(1);
  // A Ref and not a plain pointer, since the house is torn down by the load and the test asks
  // afterwards whether it is gone.
  Ref<Counter> house = scene().Find("House")->GetComponent<Counter>();
  struct Loader : Component {
    void Update() override { SceneManager::LoadScene(2); }
  };
  scene().CreateGameObject("Loader")->AddComponent<Loader>();
  Step(1);
  // Read from the static total because the house no longer exists. Exactly 1 also means that
  // Tower, loaded at the end of this frame, has not been updated yet.
  EXPECT_EQ(Counter::allUpdates, 1) << "the house ran its frame before the load";
  EXPECT_EQ(scene().name(), "Arena");
  EXPECT_FALSE(house);
}

TEST_F(SceneManagerTest, LoadAskedForWhileLoadingFollowsIt) {
  struct Redirect : Component {
    // Runs while Intro is still being loaded. The request is kept until that load is complete, and
    // both loads finish within the single LoadScene(3) call.
    void Awake() override { SceneManager::LoadScene(2); }
  };
  SceneManager::RegisterScene(3, "Intro", [](Scene& s) { s.CreateGameObject("Redirect")->AddComponent<Redirect>(); });
  SceneManager::LoadScene(3);
  EXPECT_EQ(scene().name(), "Arena");
  EXPECT_NE(scene().Find("Tower"), nullptr);
}

TEST_F(SceneManagerTest, SurvivingObjectOutlivesLoads) {
  SceneManager::LoadScene(1);
  GameObject* keeper = Make("Keeper");
  auto* counter = keeper->AddComponent<Counter>();
  SceneManager::DontDestroyOnLoad(keeper);
  SceneManager::LoadScene(2);
  Step(2);
  // LoadScene runs no frames of its own, so the two updates are those of Step(2), made after the
  // object had moved to the persistent scene.
  EXPECT_EQ(counter->updates, 2);
  EXPECT_EQ(keeper->scene(), &SceneManager::GetPersistentScene());
}

TEST_F(SceneManagerTest, OnlyRootObjectsCanSurviveLoads) {
  LogCapture log;
  GameObject* parent = Make("Parent");
  GameObject* child = scene().CreateGameObject("Child", parent->transform());
  SceneManager::DontDestroyOnLoad(child);
  // A refused call leaves the child where it was and says so in the log once; nothing is thrown.
  EXPECT_EQ(child->scene(), &scene());
  EXPECT_EQ(log.Count("DontDestroyOnLoad only works for root objects"), 1);
}

TEST_F(SceneManagerTest, BackgroundLoadWaitsForActivation) {
  AsyncOperation& op = SceneManager::LoadSceneAsync(1);
  op.allowSceneActivation = false;
  int completed = 0;
  // The subscription has to stay in a variable, as dropping it would remove the listener before
  // the load completes.
  Subscription listening = op.completed.Add([&](AsyncOperation&) { ++completed; });
  Step(3);
  // Progress stops at 0.9 while activation is held back, so code that waits for 1.0 before
  // allowing it would wait forever.
  EXPECT_FLOAT_EQ(op.progress(), 0.9f);
  EXPECT_FALSE(op.isDone());
  EXPECT_EQ(scene().name(), "Test");
  op.allowSceneActivation = true;
  Step(1);
  EXPECT_EQ(scene().name(), "Village");
  EXPECT_EQ(completed, 1);
}

TEST_F(SceneManagerTest, BackgroundLoadOfASlowSceneTakesItsLoadTimeEvenWhenAllowed) {
  SceneManager::RegisterScene(
      3, "Slow", [](Scene& s) { s.CreateGameObject("Mill"); }, 0.5f);
  AsyncOperation& op = SceneManager::LoadSceneAsync(3);
  // Loading counts from the end of frame 1, so 15 of the 16 frames matter: 15/60 = 0.25 s out of
  // 0.5 s is half, and half of the 0.9 ceiling is 0.45.
  Step(16);  // requested in frame 1: a quarter of a second loaded since its end
  EXPECT_NEAR(op.progress(), 0.45f, 0.01f);
  EXPECT_EQ(scene().name(), "Test");
  // Now 29 frames have counted, about 0.483 s, which is just short of the half second.
  Step(14);
  EXPECT_EQ(scene().name(), "Test");
  // The 30th counted frame brings the total to 0.5 s, and the switch follows in that same frame.
  Step(1);
  EXPECT_EQ(scene().name(), "Slow") << "switched at the end of the frame the load completed in";
}

// A click comes from the front end between frames; a listener that loads a scene must not free
// the button (and the rest of its listeners) while the click is delivered.
TEST_F(SceneManagerTest, ALoadAskedForByAClickHappensOnceEveryListenerHasRun) {
  Button* button = scene().CreateGameObject("Play")->AddComponent<Button>();
  std::string seenBySecond;
  Subscription listener1 = button->onClick.Add([] { SceneManager::LoadScene(1); });
  // Runs after the listener that asked for the load, so reading "Test" here shows that the old
  // scene, and the button in it, are still in place.
  Subscription listener2 = button->onClick.Add([&] { seenBySecond = SceneManager::GetActiveScene()->name(); });
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(seenBySecond, "Test");
  EXPECT_EQ(scene().name(), "Village") << "loaded as soon as the click returned";
}

TEST_F(SceneManagerTest, ResetClearsStaticStateThroughHooks) {
  // Static so that the hook can reach it without a capture and the reference stays valid however
  // late the hook runs.
  static int value = 0;
  value = 5;
  Engine::AddResetHook([] { value = 0; });
  Engine::Reset();
  EXPECT_EQ(value, 0);
  EXPECT_EQ(SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(Time::frameCount(), 0);
}

// An Awake that moves its object out of the loading scene leaves every later object to wake.
TEST_F(EngineTest, ObjectKeptAcrossLoadsFromItsAwakeLetsTheRestOfTheSceneWake) {
  Awoken::count = 0;
  SceneManager::RegisterScene(3, "Shell", [](Scene& s) {
    s.CreateGameObject("Before")->AddComponent<Awoken>();
    // Placed between other objects on purpose: when it leaves the scene's list, those behind it
    // move up, and a walk by plain index would step over the next one.
    s.CreateGameObject("Keeper")->AddComponent<KeepsItself>();
    for (int i = 0; i < 3; ++i) s.CreateGameObject("After")->AddComponent<Awoken>();
  });
  SceneManager::LoadScene(3);
  // One object before the keeper and three after it make 4; skipping one would give 3.
  EXPECT_EQ(Awoken::count, 4);
  EXPECT_NE(SceneManager::GetPersistentScene().Find("Keeper"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->Find("Keeper"), nullptr);
}

}  // namespace
}  // namespace Pelmora::Platform
