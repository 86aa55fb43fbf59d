// The three singleton bases: which component is registered, which destroys itself, and what
// survives scene loads and the application's end.

#include <gtest/gtest.h>

#include "core/singleton.h"
#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace Pelmora::HCPelmoraCore {
namespace {

using namespace Platform;
using Testing::EngineTest;

// Exercises three registration policies through one small component each: the latest one takes
// over, the first is kept and a later one destroys its object, or the first is kept and also
// outlives a scene load. Adding the component registers it, and a step lets pending destruction
// happen before the scenes are searched.
class Camera : public StaticInstance<Camera> {};
class Sound : public Singleton<Sound> {
 public:
  int ownAwakeWork = 0;

 protected:
  // The base call returns normally for a duplicate as well, so work placed after it must tolerate
  // running on an object that is about to be destroyed.
  void Awake() override {
    Singleton<Sound>::Awake();
    ++ownAwakeWork;  // runs on a duplicate too
  }
};
class Levels : public PersistentSingleton<Levels> {};

class SingletonTest : public EngineTest {};

TEST_F(SingletonTest, StaticInstanceRegistersTheLatest) {
  Camera* first = Make("Cam1")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Instance(), first);
  Camera* second = Make("Cam2")->AddComponent<Camera>();
  Step(1);
  EXPECT_EQ(Camera::Instance(), second);
  EXPECT_NE(scene().Find("Cam1"), nullptr) << "the first stays alive";
}

TEST_F(SingletonTest, SingletonKeepsTheFirstAndTheDuplicateDestroysItsObject) {
  Sound* first = Make("Sound1")->AddComponent<Sound>();
  GameObject* dup = Make("Sound2");
  // A Ref turns false once its component is destroyed, so it can still be tested after the step.
  Ref<Component> other = dup->AddComponent<Component>();
  Sound* second = dup->AddComponent<Sound>();
  EXPECT_EQ(second->ownAwakeWork, 1);
  Step(1);
  EXPECT_EQ(Sound::Instance(), first);
  EXPECT_FALSE(other) << "the whole object goes, with all its components";
  EXPECT_EQ(scene().Find("Sound2"), nullptr);
}

TEST_F(SingletonTest, PersistentSingletonSurvivesLoadsAndANewSceneCopyDestroysItself) {
  SceneManager::RegisterScene(1, "Next", [](Scene& s) { s.CreateGameObject("Levels")->AddComponent<Levels>(); });
  Levels* kept = Make("Levels")->AddComponent<Levels>();
  SceneManager::LoadScene(1);
  Step(1);
  EXPECT_EQ(Levels::Instance(), kept);
  // By now scene() is the loaded scene. Its own copy has destroyed itself and the kept one lives
  // in the persistent scene, so the name is not found here.
  EXPECT_EQ(scene().Find("Levels"), nullptr);
}

TEST_F(SingletonTest, InstanceIsAbsentOnceItsObjectIsDestroyed) {
  GameObject* go = Make("Cam");
  go->AddComponent<Camera>();
  Destroy(go);
  Step(1);
  EXPECT_EQ(Camera::Instance(), nullptr);
}

TEST_F(SingletonTest, QuitClearsEveryInstanceAndDestroysTheirObjects) {
  Make("Cam")->AddComponent<Camera>();
  Make("Sound")->AddComponent<Sound>();
  Make("Levels")->AddComponent<Levels>();
  Application::Quit();
  EXPECT_EQ(Camera::Instance(), nullptr);
  EXPECT_EQ(Sound::Instance(), nullptr);
  EXPECT_EQ(Levels::Instance(), nullptr);
  EXPECT_TRUE(scene().objects().empty());
  // Checked apart from scene(), since the Levels object is kept in the persistent scene.
  EXPECT_TRUE(SceneManager::GetPersistentScene().objects().empty());
}

TEST_F(SingletonTest, ResetClearsInstances) {
  Make("Sound")->AddComponent<Sound>();
  Engine::Reset();
  EXPECT_EQ(Sound::Instance(), nullptr);
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore
