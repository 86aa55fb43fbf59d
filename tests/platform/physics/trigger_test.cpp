// The trigger pass: enters and exits on current positions, and how deactivation and destruction
// end overlaps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/physics/collider.h"
#include "platform/random/random.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAre;
using Testing::EngineTest;

class Watcher : public Component {
 public:
  std::vector<std::string>* calls = nullptr;

 protected:
  void OnTriggerEnter(Collider& other) override { calls->push_back("enter " + other.gameObject()->name()); }
  void OnTriggerExit(Collider& other) override { calls->push_back("exit " + other.gameObject()->name()); }
};

class TriggerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Switched to a trigger after it was enabled: the pass takes it as a volume all the same.
    GameObject* v = Make("Volume");
    auto* box = v->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    v->AddComponent<Watcher>()->calls = &calls;
  }
  GameObject* Body(const std::string& name, Vector3 at) {
    GameObject* b = Make(name);
    b->transform()->setPosition(at);
    b->AddComponent<SphereCollider>()->radius = 0.5f;
    return b;
  }
  std::vector<std::string> calls;
};

TEST_F(TriggerTest, EnterOnceWhileInsideThenExit) {
  GameObject* b = Body("Dragon", {-5, 0, 0});
  Step(1);
  b->transform()->setPosition({0.5f, 0, 0});
  Step(3);
  b->transform()->setPosition({1.4f, 0, 0});  // the sphere still reaches the box
  Step(1);
  b->transform()->setPosition({5, 0, 0});
  Step(2);
  EXPECT_THAT(calls, ElementsAre("enter Dragon", "exit Dragon"));
}

TEST_F(TriggerTest, SwitchingIsTriggerMovesAColliderBetweenVolumesAndBodies) {
  GameObject* b = Body("Dragon", {0, 0, 0});
  b->AddComponent<Watcher>()->calls = &calls;
  Step(1);
  // The volume becomes a body: its overlap ends with an exit, and nothing is a volume any more.
  scene().Find("Volume")->GetComponent<BoxCollider>()->isTrigger = false;
  Step(1);
  EXPECT_EQ(Physics::volumeCount(), 0u);
  // The unit's sphere becomes a volume: the box, now a body, enters it.
  b->GetComponent<SphereCollider>()->isTrigger = true;
  Step(2);
  EXPECT_EQ(Physics::volumeCount(), 1u);
  EXPECT_EQ(Physics::bodyCount(), 1u);
  EXPECT_THAT(calls, ElementsAre("enter Dragon", "exit Dragon", "enter Volume"));
}

TEST_F(TriggerTest, DeactivationEndsTheOverlapWithoutExitAndReactivationEntersAgain) {
  GameObject* b = Body("Farmer", {0, 0, 0});
  Step(1);
  b->SetActive(false);
  Step(2);
  b->SetActive(true);
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Farmer", "enter Farmer"));
}

TEST_F(TriggerTest, DestroyingEitherSideEndsItsOverlapsSilently) {
  Body("A", {0, 0, 0});
  GameObject* b = Body("B", {0.2f, 0, 0});
  Step(1);
  Destroy(b);
  Step(2);
  Destroy(scene().Find("Volume"));
  Step(2);
  EXPECT_THAT(calls, ElementsAre("enter A", "enter B"));
  EXPECT_EQ(Physics::overlapCount(), 0u);
}

TEST_F(TriggerTest, ColliderDestroyedAndDeactivatedInOneFrameLeavesThePass) {
  GameObject* b = Body("Dragon", {0, 0, 0});
  Step(1);
  Destroy(b->GetComponent<SphereCollider>());
  b->SetActive(false);
  Step(1);
  EXPECT_EQ(Physics::bodyCount(), 0u);
  b->SetActive(true);
  Step(2);  // the pass would touch the freed collider
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
}

TEST_F(TriggerTest, SphereOffTheCornerOfAnUnrotatedBoxStaysOut) {
  GameObject* b = Body("Dragon", {1.4f, 0, 1.4f});  // bounds meet, the sphere does not
  Step(2);
  EXPECT_TRUE(calls.empty());
  b->transform()->setPosition({1.3f, 0, 1.3f});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
}

TEST_F(TriggerTest, SeveralBodiesEnterInTheOrderTheyWereEnabled) {
  Body("First", {0, 0, 0.5f});
  Body("Second", {0, 0, -0.5f});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter First", "enter Second"));
}

TEST_F(TriggerTest, RotatedAndScaledVolumes) {
  GameObject* v = scene().Find("Volume");
  v->transform()->setRotation(Quaternion::AngleAxis(45, Vector3::up()));
  v->transform()->setLocalScale({3, 1, 1});  // 6 long along its own x, now diagonal
  GameObject* b = Body("Dragon", {2, 0, -2});  // on the long axis, now toward (1, 0, -1)
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
  b->transform()->setPosition({2, 0, 2});  // across the box's short side
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon", "exit Dragon"));
}

// Many volumes and bodies of every kind moving about: the overlaps the pass reports (enters
// minus exits) are after every frame exactly the pairs whose shapes overlap, tested pair by pair.
class CountingWatcher : public Component {
 public:
  std::set<std::pair<const Collider*, const Collider*>>* held = nullptr;
  const Collider* self = nullptr;

 protected:
  void OnTriggerEnter(Collider& other) override { EXPECT_TRUE(held->insert({self, &other}).second); }
  void OnTriggerExit(Collider& other) override { EXPECT_EQ(held->erase({self, &other}), 1u); }
};

TEST_F(TriggerTest, ReportedOverlapsAreThoseOfEveryPairTestedDirectly) {
  Random::InitState(5);
  std::set<std::pair<const Collider*, const Collider*>> held;
  std::vector<Collider*> volumes, bodies;
  auto somewhere = [] { return Vector3{Random::Range(0.0f, 30.0f), Random::Range(-1.0f, 1.0f), Random::Range(0.0f, 30.0f)}; };
  for (int i = 0; i < 40; ++i) {
    GameObject* v = Make(std::to_string(i) + " volume");
    v->transform()->setPosition(somewhere());
    Collider* c = nullptr;
    if (i % 5 == 4) {
      auto* sphere = v->AddComponent<SphereCollider>();
      sphere->radius = Random::Range(0.5f, 2.0f);
      c = sphere;
    } else {
      auto* box = v->AddComponent<BoxCollider>();
      box->size = {Random::Range(0.5f, 3.0f), 2, Random::Range(0.5f, 3.0f)};
      if (i % 5 == 3) v->transform()->setRotation(Quaternion::AngleAxis(Random::Range(0.0f, 90.0f), Vector3::up()));
      c = box;
    }
    c->isTrigger = true;
    auto* w = v->AddComponent<CountingWatcher>();
    w->held = &held;
    w->self = c;
    volumes.push_back(c);
  }
  // Small and large spheres, spheres off their object's origin or on a child, and boxes.
  for (int i = 0; i < 120; ++i) {
    GameObject* b = Make(std::to_string(i) + " body");
    b->transform()->setPosition(somewhere());
    GameObject* holder = b;
    if (i % 7 == 6) {
      holder = scene().CreateGameObject("Child", b->transform());
      holder->transform()->setLocalPosition({0.3f, 0, 0});
    }
    if (i % 4 == 3) {
      auto* box = holder->AddComponent<BoxCollider>();
      box->size = {Random::Range(0.2f, 1.5f), 1, Random::Range(0.2f, 1.5f)};
      bodies.push_back(box);
    } else {
      auto* sphere = holder->AddComponent<SphereCollider>();
      sphere->radius = i % 9 == 0 ? Random::Range(1.0f, 4.0f) : Random::Range(0.05f, 0.6f);
      if (i % 11 == 5) sphere->center = {0, 0, 0.4f};
      bodies.push_back(sphere);
    }
  }
  for (int frame = 0; frame < 150; ++frame) {
    for (Collider* b : bodies) {
      Transform* t = b->transform()->parent() ? b->transform()->parent() : b->transform();
      t->setPosition(t->position() + Vector3{Random::Range(-1.5f, 1.5f), 0, Random::Range(-1.5f, 1.5f)});
    }
    if (frame == 75) volumes[0]->transform()->setPosition(bodies[0]->transform()->position());  // a volume moves
    Step(1);
    std::set<std::pair<const Collider*, const Collider*>> want;
    for (Collider* v : volumes) {
      for (Collider* b : bodies) {
        if (v->Overlaps(*b)) want.insert({v, b});
      }
    }
    ASSERT_EQ(held, want) << "frame " << frame;
  }
  EXPECT_GT(held.size(), 3u);  // the case has overlaps to find
}

class ColliderShapeTest : public EngineTest {};

TEST_F(ColliderShapeTest, ShapePairsOverlapByTheirGeometry) {
  auto sphere = [&](Vector3 at, float r) {
    GameObject* g = Make("S");
    g->transform()->setPosition(at);
    auto* s = g->AddComponent<SphereCollider>();
    s->radius = r;
    return s;
  };
  auto box = [&](Vector3 at, Vector3 size, float yaw) {
    GameObject* g = Make("B");
    g->transform()->setPosition(at);
    g->transform()->setRotation(Quaternion::AngleAxis(yaw, Vector3::up()));
    auto* b = g->AddComponent<BoxCollider>();
    b->size = size;
    return b;
  };
  EXPECT_TRUE(sphere({0, 0, 0}, 1)->Overlaps(*sphere({1.9f, 0, 0}, 1)));
  EXPECT_FALSE(sphere({0, 0, 0}, 1)->Overlaps(*sphere({2.1f, 0, 0}, 1)));
  EXPECT_TRUE(sphere({1.4f, 0, 0}, 0.5f)->Overlaps(*box({0, 0, 0}, {2, 2, 2}, 0)));
  EXPECT_FALSE(sphere({1.45f, 0, 1.45f}, 0.5f)->Overlaps(*box({0, 0, 0}, {2, 2, 2}, 0))) << "off the corner";
  EXPECT_TRUE(box({0, 0, 0}, {2, 2, 2}, 0)->Overlaps(*box({2.3f, 0, 0}, {2, 2, 2}, 45)));
  EXPECT_FALSE(box({0, 0, 0}, {2, 2, 2}, 0)->Overlaps(*box({2.5f, 0, 0}, {2, 2, 2}, 45)));
}

}  // namespace
}  // namespace Pelmora::Platform
