// Looking components up by type: the first component that is a T, in attachment order, whether
// T is its own class or a base of it; the same answers however often asked, with more classes on
// an object than the lookup keeps answers for.

#include <gtest/gtest.h>

#include <utility>

#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

struct Base : Component {};
struct Left : Base {};
struct Right : Base {};
struct LeftMore : Left {};
template <int N>
struct Filler : Component {};

// Twelve unrelated classes, then a Right, a LeftMore and a Left.
class GetComponentTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    go = Make("Many");
    AddFillers(std::make_integer_sequence<int, 12>{});
    right = go->AddComponent<Right>();
    leftMore = go->AddComponent<LeftMore>();
    left = go->AddComponent<Left>();
  }
  template <int... N>
  void AddFillers(std::integer_sequence<int, N...>) {
    (go->AddComponent<Filler<N>>(), ...);
  }
  GameObject* go = nullptr;
  Right* right = nullptr;
  LeftMore* leftMore = nullptr;
  Left* left = nullptr;
};

TEST_F(GetComponentTest, FindsTheFirstThatIsATAndTheSameEveryTime) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(go->GetComponent<Base>(), right) << round;
    EXPECT_EQ(go->GetComponent<Left>(), leftMore) << round;
    EXPECT_EQ(go->GetComponent<LeftMore>(), leftMore) << round;
    EXPECT_EQ(go->GetComponent<Right>(), right) << round;
    EXPECT_NE(go->GetComponent<Filler<7>>(), nullptr) << round;
    EXPECT_EQ(go->GetComponents<Base>(), (std::vector<Base*>{right, leftMore, left})) << round;
    EXPECT_EQ(go->GetComponents<Left>(), (std::vector<Left*>{leftMore, left})) << round;
  }
}

TEST_F(GetComponentTest, AnObjectWithoutOneFindsNoneAndATransformIsAlwaysThere) {
  GameObject* plain = Make("Plain");
  plain->AddComponent<Filler<3>>();
  plain->AddComponent<Right>();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(plain->GetComponent<Left>(), nullptr) << round;
    EXPECT_EQ(plain->GetComponent<LeftMore>(), nullptr) << round;
    EXPECT_EQ(plain->GetComponent<Filler<4>>(), nullptr) << round;
    EXPECT_EQ(plain->GetComponent<Transform>(), plain->transform()) << round;
    EXPECT_EQ(plain->GetComponent<Component>(), plain->transform()) << round << " the Transform counts first";
  }
}

}  // namespace
}  // namespace Pelmora::Testing
