// Vector and rotation maths, and the transform hierarchy built on them.

#include <gtest/gtest.h>

#include "platform/engine/transform.h"
#include "platform/math/quaternion.h"
#include "platform/random/random.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using Testing::EngineTest;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, MoveTowardsNeverOvershoots) {
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), (Vector3{3, 0, 0}));
  EXPECT_EQ(Vector3::MoveTowards({9, 0, 0}, {10, 0, 0}, 3), (Vector3{10, 0, 0}));
  EXPECT_EQ(Mathf::MoveTowards(1.0f, -1.0f, 0.5f), 0.5f);
  EXPECT_EQ(Mathf::MoveTowards(1.0f, 1.2f, 0.5f), 1.2f);
}

TEST(MathTest, LookRotationFacesItsForward) {
  for (Vector3 dir : {Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{1, 1, 1}, Vector3{0, 1, 0}, Vector3{-3, 0.5f, 2}}) {
    Quaternion q = Quaternion::LookRotation(dir);
    ExpectNear(q * Vector3::forward(), dir.normalized());
  }
  // With a level forward, up stays world up.
  ExpectNear(Quaternion::LookRotation({1, 0, 0}) * Vector3::up(), Vector3::up());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(MathTest, InterpolationsAndAngles) {
  Quaternion a = Quaternion::identity();
  Quaternion b = Quaternion::AngleAxis(90, Vector3::up());
  EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Lerp(a, b, 0.5f)), 45, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(b, Quaternion::RotateTowards(a, b, 120)), 0, 1e-3);
  ExpectNear(b * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(30, 45, 10).eulerAngles(), {30, 45, 10}, 1e-2f);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, TransformComposesWithItsParent) {
  GameObject* parent = Make("Parent");
  GameObject* child = scene().CreateGameObject("Child", parent->transform());
  Transform* p = parent->transform();
  Transform* c = child->transform();
  p->setPosition({10, 0, 0});
  p->setRotation(Quaternion::AngleAxis(90, Vector3::up()));
  p->setLocalScale({2, 2, 2});
  c->setLocalPosition({0, 0, 1});
  ExpectNear(c->position(), {12, 0, 0});
  ExpectNear(c->forward(), Vector3::right());
  c->setPosition({10, 4, 0});
  ExpectNear(c->localPosition(), {0, 2, 0});
  // Re-parenting keeps the world pose.
  c->SetParent(nullptr);
  ExpectNear(c->position(), {10, 4, 0});
  ExpectNear(c->lossyScale(), {2, 2, 2});
  EXPECT_EQ(p->childCount(), 0);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
  Transform* t = Make("Dragon")->transform();
  t->setPosition({1, 0, 1});
  t->LookAt({1, 0, 5});
  ExpectNear(t->forward(), Vector3::forward());
  t->LookAt({-3, 0, 1});
  ExpectNear(t->forward(), {-1, 0, 0});
}

TEST_F(TransformTest, AnObjectCannotBecomeItsOwnAncestor) {
  GameObject* a = Make("A");
  GameObject* b = scene().CreateGameObject("B", a->transform());
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
}

TEST(RandomTest, SameSeedSameSequence) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
  Random::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), first[static_cast<size_t>(i)]);
  Random::InitState(43);
  bool differs = false;
  for (int i = 0; i < 20; ++i) differs |= Random::Range(0, 1000) != first[static_cast<size_t>(i)];
  EXPECT_TRUE(differs);
}

TEST(RandomTest, RangesStayInBounds) {
  Random::InitState(7);
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(-3, 4);
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
    float f = Random::Range(0.5f, 1.5f);
    EXPECT_GE(f, 0.5f);
    EXPECT_LE(f, 1.5f);
  }
  EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace Pelmora::Platform
