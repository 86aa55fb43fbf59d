// Vector and rotation maths, and the transform hierarchy built on them.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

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

// Euler is its three turns about the axes, z then x then y, bit for bit (signs of zero too),
// whichever angles are zero.
TEST(MathTest, EulerIsItsThreeTurnsBitForBit) {
  auto bits = [](Quaternion q) {
    return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                                   std::bit_cast<uint32_t>(q.z), std::bit_cast<uint32_t>(q.w)};
  };
  const Vector3 cases[] = {{0, 0, 25},     {0, 0, -25},     {0, 0, -0.0f}, {0, 0, 0},   {0, 0, 400},
                           {-0.0f, 0, 30}, {0, -0.0f, -30}, {10, 0, 5},    {0, 20, -5}, {30, 45, 10}};
  for (Vector3 e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
    Quaternion turns = Quaternion::AngleAxis(e.y, Vector3::up()) * Quaternion::AngleAxis(e.x, Vector3::right()) *
                       Quaternion::AngleAxis(e.z, Vector3::forward());
    EXPECT_EQ(bits(Quaternion::Euler(e.x, e.y, e.z)), bits(turns));
  }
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

// Directions a small angle apart: a float cosine rounds to 1 below about 3e-4 radians, so a
// blend that took the angle from it did not turn at all and fell short of b.
TEST(MathTest, VectorSlerpOfCloseDirectionsEndsOnBAndTurnsByItsShare) {
  struct Case {
    Vector3 a, b;
  };
  const Case cases[] = {
      {{100, 200, 0}, {300, 900, 0}},              // a coin's flight: 8 degrees
      {{299.5f, 898.9f, 0}, {300, 900, 0}},        // its last stretch: 0.02 degrees
      {{1000, 0, 0}, {1000, 0.1f, 0}},             // 1e-4 radians
      {{0, 0, 5000}, {0.01f, 0.02f, 5000.5f}},     // 4.5e-6 radians, lengths apart
      {{-40, 30, 0.5f}, {-40.02f, 30.01f, 0.5f}},  // 5e-4 radians
  };
  for (const Case& c : cases) {
    const float angle = Vector3::Angle(c.a, c.b);
    ExpectNear(Vector3::Slerp(c.a, c.b, 1), c.b, c.b.magnitude() * 2e-6f);
    ExpectNear(Vector3::Slerp(c.a, c.b, 0), c.a, c.a.magnitude() * 2e-6f);
    for (float t : {0.25f, 0.5f, 0.9f}) {
      Vector3 v = Vector3::Slerp(c.a, c.b, t);
      EXPECT_NEAR(v.magnitude(), c.a.magnitude() + (c.b.magnitude() - c.a.magnitude()) * t, c.b.magnitude() * 2e-6f);
      // The share of the way turned, read off the arc's chord so that small angles keep their digits.
      const float chord = Vector3::Distance(v.normalized(), c.a.normalized());
      const float whole = Vector3::Distance(c.b.normalized(), c.a.normalized());
      // A few float steps of a unit vector, against the whole chord.
      EXPECT_NEAR(chord / whole, t, 1e-3f + 3e-7f / whole) << "angle " << angle << ", t " << t;
    }
  }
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
