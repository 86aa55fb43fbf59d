// The trigger pass: enters and exits on current positions, and how deactivation and destruction
// end overlaps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/collider.h"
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
