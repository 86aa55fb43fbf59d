// The record of a transform's chain: any change to a local pose or a parent along it is seen, an
// unchanged chain (a value written again included) is not, and -0 is told from 0.

#include "core/pose_chain.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using HCPelmoraCore::PoseChain;

// A child under a parent under a root, each with a pose of its own, and a spare object.
class PoseChainTest : public EngineTest {
 protected:
  // Builds root, parent and child as one chain and leaves spare outside it. The cases below change
  // one thing in these objects, and PoseChain must tell whether the chain is still the one it
  // recorded. The links are made before the local poses are written, so the values stand as given
  // whatever SetParent does to a child's local pose.
  void SetUp() override {
    EngineTest::SetUp();
    root = Make("Root")->transform();
    parent = Make("Parent")->transform();
    child = Make("Child")->transform();
    spare = Make("Spare")->transform();
    parent->SetParent(root);
    child->SetParent(parent);
    root->setLocalPosition({1, 2, 3});
    parent->setLocalRotation(Quaternion::Euler(10, 20, 30));
    child->setLocalPosition({0.5f, 0, -1});
    child->setLocalScale({2, 2, 2});
  }

 public:
  // Public because the change functions in the table are plain lambdas that reach the transforms
  // from outside the class.
  Transform* root = nullptr;
  Transform* parent = nullptr;
  Transform* child = nullptr;
  // Serves as a new parent in two cases and as the transform that a record must not hold.
  Transform* spare = nullptr;
};

struct ChangeCase {
  const char* name;
  // Takes the fixture as an argument because the table is built before any test runs, when the
  // transforms do not exist yet.
  std::function<void(PoseChainTest&)> change;
  // True for the two cases that leave every value and link as it was.
  bool stillMatches;
};
// Cases print as their names.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter in a separate class, so that PoseChainTest itself stays usable with TEST_F.
class PoseChainChangeTest : public PoseChainTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PoseChainChangeTest, SeesEveryChangeAlongTheChain) {
  PoseChain chain;
  chain.Record(child);
  // Without this check a record that never matches would pass all the cases that expect false.
  ASSERT_TRUE(chain.Matches(child));
  GetParam().change(*this);
  EXPECT_EQ(chain.Matches(child), GetParam().stillMatches);
  // Recording again must replace the old values, also after the chain has gained or changed a
  // parent.
  chain.Record(child);
  EXPECT_TRUE(chain.Matches(child)) << "recorded again";
}

// The cases touch position, rotation and scale at different levels of the chain. The two that move
// a transform under spare check the parent links, including one added above the old root.
INSTANTIATE_TEST_SUITE_P(
    Changes, PoseChainChangeTest,
    ::testing::Values(
        ChangeCase{"Nothing", [](PoseChainTest&) {}, true},
        ChangeCase{"SameValuesWrittenAgain",
                   [](PoseChainTest& f) {
                     // A setter is called but the value stays the same, so a record that merely
                     // noticed writes would fail.
                     f.child->setLocalPosition(f.child->localPosition());
                     f.parent->setLocalRotation(f.parent->localRotation());
                   },
                   true},
        ChangeCase{"ChildPosition",
                   [](PoseChainTest& f) {
                     // A thousandth of a unit must count as a change; there is no tolerance.
                     f.child->setLocalPosition({0.5f, 0, -1.001f});
                   },
                   false},
        ChangeCase{"ChildRotation", [](PoseChainTest& f) { f.child->setLocalRotation(Quaternion::Euler(0, 1, 0)); },
                   false},
        ChangeCase{"ChildScale",
                   [](PoseChainTest& f) {
                     f.child->setLocalScale({2, 2, 2.5f});
                   },
                   false},
        ChangeCase{"ParentPosition",
                   [](PoseChainTest& f) {
                     f.parent->setLocalPosition({0, 0, 1});
                   },
                   false},
        ChangeCase{"RootRotation", [](PoseChainTest& f) { f.root->setLocalRotation(Quaternion::Euler(0, 90, 0)); },
                   false},
        ChangeCase{"RootScale",
                   [](PoseChainTest& f) {
                     f.root->setLocalScale({1, 3, 1});
                   },
                   false},
        ChangeCase{"ChildMovedToAnotherParent", [](PoseChainTest& f) { f.child->SetParent(f.spare, false); }, false},
        ChangeCase{"RootPutUnderAnother", [](PoseChainTest& f) { f.root->SetParent(f.spare, false); }, false},
        ChangeCase{"ZeroTurnedNegative",
                   [](PoseChainTest& f) {
                     // -0.0f == 0.0f is true, so comparing the floats with == would miss this
                     // change.
                     f.child->setLocalPosition({0.5f, -0.0f, -1});
                   },
                   false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PoseChainTest, MatchesOnlyTheRecordedTransformAndHoldsItsAncestors) {
  PoseChain chain;
  EXPECT_FALSE(chain.Matches(child)) << "nothing recorded";
  chain.Record(child);
  // Matches asks about the transform that was recorded, while Holds accepts any transform along
  // its chain.
  EXPECT_FALSE(chain.Matches(parent)) << "another transform of the chain";
  EXPECT_FALSE(chain.Matches(nullptr));
  EXPECT_TRUE(chain.Holds(child));
  EXPECT_TRUE(chain.Holds(parent));
  EXPECT_TRUE(chain.Holds(root));
  EXPECT_FALSE(chain.Holds(spare));
  chain.Clear();
  // After Clear the record behaves like a new one, even though the transforms have not changed.
  EXPECT_FALSE(chain.Matches(child));
  EXPECT_FALSE(chain.Holds(child));
}

TEST_F(PoseChainTest, ALongerChainIsNeverMatched) {
  Transform* deep = child;
  // Root, parent and child already make three, so adding kMaxLength - 3 levels brings the chain to
  // exactly kMaxLength transforms.
  for (int i = PoseChain::kMaxLength - 3; i > 0; --i) {
    Transform* next = Make("Level" + std::to_string(i))->transform();
    next->SetParent(deep);
    deep = next;
  }
  PoseChain chain;
  chain.Record(deep);
  EXPECT_TRUE(chain.Matches(deep)) << "exactly the longest chain held";
  Transform* deeper = Make("Deeper")->transform();
  deeper->SetParent(deep);
  // One transform too many. The record held a valid chain until now, and it must not go on
  // matching or keep a shortened part that contains this transform.
  chain.Record(deeper);
  EXPECT_FALSE(chain.Matches(deeper));
  EXPECT_FALSE(chain.Holds(deeper));
}

}  // namespace
}  // namespace Pelmora::Testing
