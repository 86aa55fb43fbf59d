// The object pool: hand-outs from the stack or fresh copies, the trimming mark and its worked
// example, and objects or pools that go away.

#include <gtest/gtest.h>

#include "core/object_pool.h"
#include "platform/engine/game_object.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_internal.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Pool = Managers::ObjectPool<Image>;

class ObjectPoolTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    original = templates.CreateGameObject("Pooled")->AddComponent<Image>();
    original->transform()->setLocalPosition({1, 2, 3});
    parent = Make("Parent")->transform();
    parent->setPosition({10, 0, 0});
    pool = std::make_unique<Pool>();
  }
  // Takes `n` objects (copies while the stack is empty).
  std::vector<Image*> Take(int n) {
    std::vector<Image*> out;
    for (int i = 0; i < n; ++i) out.push_back(pool->Get(original, parent));
    return out;
  }
  void Give(const std::vector<Image*>& objects) {
    for (Image* i : objects) pool->Release(i);
  }
  // Runs to the end of the current trimming period (the pool was made at frame 0).
  void ToTrim() { Step(Pool::kTrimPeriodFrames - static_cast<int>(Time::frameCount() % Pool::kTrimPeriodFrames)); }
  int LiveCopies() {
    int n = 0;
    for (const auto& go : scene().objects()) n += go->name() == "Pooled" && !go->destroyPending() ? 1 : 0;
    return n;
  }

  Scene templates{"templates"};
  Image* original = nullptr;
  Transform* parent = nullptr;
  std::unique_ptr<Pool> pool;
};

TEST_F(ObjectPoolTest, FirstGetCopiesTheTemplateUnderTheParentAndLeavesTheMarkAlone) {
  Image* a = pool->Get(original, parent);
  EXPECT_NE(a, original);
  EXPECT_EQ(a->transform()->parent(), parent);
  EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(pool->saveToDestroyCount(), -1);
  EXPECT_EQ(pool->idleCount(), 0u) << "joins the pool only when released";
}

TEST_F(ObjectPoolTest, GetPopsTheLastReleasedReparentedWithItsWorldPose) {
  std::vector<Image*> two = Take(2);
  two[0]->transform()->setPosition({5, 5, 5});
  Give(two);
  EXPECT_FALSE(two[1]->gameObject()->activeSelf());
  Transform* other = Make("Other")->transform();
  other->setPosition({-3, 0, 0});
  Image* got = pool->Get(original, other);
  EXPECT_EQ(got, two[1]);
  EXPECT_TRUE(got->gameObject()->activeSelf());
  EXPECT_EQ(got->transform()->parent(), other);
  EXPECT_EQ(pool->saveToDestroyCount(), 1);
  EXPECT_EQ(pool->Get(original, other), two[0]);
  EXPECT_EQ(two[0]->transform()->position(), Vector3(5, 5, 5)) << "world pose kept";
  EXPECT_EQ(pool->saveToDestroyCount(), 0);
}

// 10 idle; three taken (9, 8, 7) and given back; the trim destroys the 7 never needed.
TEST_F(ObjectPoolTest, WorkedExampleDestroysTheIdleObjectsNeverNeededLatestFirst) {
  std::vector<Image*> ten = Take(10);
  Give(ten);
  ToTrim();  // a period without takes from the stack destroys nothing
  ASSERT_EQ(pool->idleCount(), 10u);
  ASSERT_EQ(LiveCopies(), 10);
  std::vector<Image*> three = Take(3);
  EXPECT_EQ(pool->saveToDestroyCount(), 7);
  Give(three);
  ToTrim();
  Step(1);
  EXPECT_EQ(pool->idleCount(), 3u);
  EXPECT_EQ(pool->saveToDestroyCount(), -1);
  EXPECT_EQ(LiveCopies(), 3);
  EXPECT_EQ(pool->capacity(), 3u) << "spare storage released";
  // The deepest, released earliest, stay.
  EXPECT_EQ(pool->Get(original, parent), ten[2]);
  EXPECT_EQ(pool->Get(original, parent), ten[1]);
  EXPECT_EQ(pool->Get(original, parent), ten[0]);
}

TEST_F(ObjectPoolTest, MarkZeroDestroysNothingButResetsTheMark) {
  Give(Take(1));
  Give(Take(1));
  ASSERT_EQ(pool->saveToDestroyCount(), 0);
  ToTrim();
  Step(1);
  EXPECT_EQ(pool->idleCount(), 1u);
  EXPECT_EQ(LiveCopies(), 1);
  EXPECT_EQ(pool->saveToDestroyCount(), -1);
}

TEST_F(ObjectPoolTest, ObjectsStillOutAtTheTrimCarryTheMarkOver) {
  Give(Take(3));
  std::vector<Image*> out = Take(2);  // the mark is 1, one idle
  ASSERT_EQ(pool->saveToDestroyCount(), 1);
  ToTrim();
  EXPECT_EQ(pool->idleCount(), 1u) << "count equals the mark: nothing destroyed";
  EXPECT_EQ(pool->saveToDestroyCount(), 1);
  Give(out);
  ToTrim();
  Step(1);
  EXPECT_EQ(pool->idleCount(), 2u);
  EXPECT_EQ(LiveCopies(), 2);
}

// An idle object destroyed with its scene, or by anyone, is never handed out again.
TEST_F(ObjectPoolTest, AbsentIdleObjectsAreSkipped) {
  std::vector<Image*> two = Take(2);
  Give(two);
  Destroy(two[1]->gameObject());
  Step(1);
  EXPECT_EQ(pool->Get(original, parent), two[0]);
  Destroy(two[0]->gameObject());
  Step(1);
  Image* fresh = pool->Get(original, parent);
  EXPECT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->isActiveAndEnabled());

  Give({fresh});
  Give(Take(1));
  Destroy(fresh->gameObject());
  Step(1);
  pool->Trim();
  EXPECT_EQ(pool->idleCount(), 0u);
}

// The mark counts the idle objects that are still there: one gone below the top is not spare.
TEST_F(ObjectPoolTest, AbsentIdleObjectBelowTheTopIsNotCountedInTheMark) {
  std::vector<Image*> three = Take(3);
  Give(three);
  Destroy(three[0]->gameObject());
  Step(1);
  EXPECT_EQ(pool->Get(original, parent), three[2]);
  EXPECT_EQ(pool->saveToDestroyCount(), 1) << "one idle object left, not two";
  Give({three[2]});
  ToTrim();
  Step(1);
  EXPECT_EQ(pool->idleCount(), 1u);
  EXPECT_EQ(pool->Get(original, parent), three[1]) << "the one released earliest stays";
}

TEST_F(ObjectPoolTest, DiscardedPoolEndsItsTrimmingTask) {
  size_t waiting = TaskScheduler::WaitingCount();
  auto second = std::make_unique<Pool>();
  EXPECT_EQ(TaskScheduler::WaitingCount(), waiting + 1);
  second.reset();
  Step(1);
  EXPECT_EQ(TaskScheduler::WaitingCount(), waiting);
  Step(Pool::kTrimPeriodFrames);  // the old wait never resumes into the freed pool
}

}  // namespace
}  // namespace Pelmora::Testing
