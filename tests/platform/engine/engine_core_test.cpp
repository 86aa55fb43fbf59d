// Components whose type is updated in runs: each one due gets exactly one update per frame, at
// the same moments as an Update of its own, after the other components of its scene.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAreArray;
using Testing::EngineTest;

std::vector<std::string> g_calls;

// Notes "<object>" for each update; an optional action runs inside it.
class Plain : public Component {
 public:
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    g_calls.push_back(gameObject()->name());
    if (onUpdate) onUpdate();
  }
};

// Updated in runs: notes "<object>" for each, and "[n]" for each run handed over.
class Batched : public Component {
 public:
  std::function<void()> onUpdate;

  template <class T>
  static void UpdateBatched(UpdateBatch& batch) {
    std::string mark = std::to_string(batch.count - batch.done);
    g_calls.push_back(mark.insert(0, 1, '[').append(1, ']'));
    for (; batch.done < batch.count; ++batch.done) static_cast<T*>(batch.items[batch.done])->Note();
  }

 protected:
  void Update() override { ADD_FAILURE() << "a batched component got an Update of its own"; }

 private:
  void Note() {
    g_calls.push_back(gameObject()->name());
    if (onUpdate) onUpdate();
  }
};

// A second type updated in runs.
class OtherBatched : public Batched {};

class BatchedUpdateTest : public EngineTest {
 public:
  template <class T = Batched>
  T* Add(const std::string& name) {
    return Make(name)->template AddComponent<T>();
  }
  // The calls of one frame, without the marks of the runs when `runs` is false.
  std::vector<std::string> Frame(bool runs = true) {
    g_calls.clear();
    Step(1);
    std::vector<std::string> calls;
    for (const std::string& c : g_calls) {
      if (runs || c[0] != '[') calls.push_back(c);
    }
    return calls;
  }
};

struct Case {
  const char* name;
  // Makes the objects of the test scene; then acts between the first frame and the next.
  std::function<void(BatchedUpdateTest&)> build, act;
  std::vector<std::string> expected;  // calls of the second frame
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class BatchedUpdateCaseTest : public BatchedUpdateTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BatchedUpdateCaseTest, UpdatesEachDueComponentOnceAtItsMoment) {
  const Case& c = GetParam();
  c.build(*this);
  Frame();
  if (c.act) c.act(*this);
  EXPECT_THAT(Frame(), ElementsAreArray(c.expected));
}

int g_made = 0;

const Case kCases[] = {
    {"AfterThePlainOnesInSceneOrder",
     [](BatchedUpdateTest& t) {
       t.Add("A");
       t.Add<Plain>("P");
       t.Add("B");
     },
     nullptr,
     {"P", "[2]", "A", "B"}},
    {"GroupedByTypeInTheOrderTheTypesAppear",
     [](BatchedUpdateTest& t) {
       t.Add<OtherBatched>("O1");
       t.Add("A1");
       t.Add<OtherBatched>("O2");
       t.Add("A2");
     },
     nullptr,
     {"[2]", "O1", "O2", "[2]", "A1", "A2"}},
    {"DisabledInactiveAndDestroyedOnesAreLeftOut",
     [](BatchedUpdateTest& t) {
       for (const char* name : {"A", "Off", "Hidden", "Gone", "B"}) t.Add(name);
     },
     [](BatchedUpdateTest&) {
       Scene& s = *SceneManager::GetActiveScene();
       s.Find("Off")->GetComponent<Batched>()->setEnabled(false);
       s.Find("Hidden")->SetActive(false);
       Destroy(s.Find("Gone"));
     },
     {"[2]", "A", "B"}},
    {"EnabledBetweenFramesStartsAndUpdatesInTheNext",
     [](BatchedUpdateTest& t) {
       t.Add("Late")->setEnabled(false);
       t.Add("A");
     },
     [](BatchedUpdateTest&) {
       SceneManager::GetActiveScene()->Find("Late")->GetComponent<Batched>()->setEnabled(true);
     },
     {"[2]", "Late", "A"}},
    {"MadeDuringAFrameWaitsForTheNext",
     [](BatchedUpdateTest& t) {
       g_made = 0;
       t.Add<Plain>("P")->onUpdate = [&t] { t.Add("New" + std::to_string(++g_made)); };
       t.Add("A");
     },
     nullptr,
     {"P", "[2]", "A", "New1"}},
    {"DestroyedByAnEarlierUpdateIsLeftOut",
     [](BatchedUpdateTest& t) {
       t.Add("Victim");
       t.Add("A");
       t.Add<Plain>("P");
     },
     [](BatchedUpdateTest&) {
       Ref<GameObject> victim = SceneManager::GetActiveScene()->Find("Victim");
       SceneManager::GetActiveScene()->Find("P")->GetComponent<Plain>()->onUpdate = [victim] { Destroy(victim.Get()); };
     },
     {"P", "[1]", "A"}},
    // The lists follow objects made and torn down between frames without being built anew:
    // what they hold must stay what a scan of the scene would give.
    {"MadeBetweenFramesJoinTheEndOfTheirTypesGroup",
     [](BatchedUpdateTest& t) {
       t.Add<OtherBatched>("O1");
       t.Add("A1");
       t.Add<Plain>("P1");
     },
     [](BatchedUpdateTest& t) {
       t.Add("A2");
       t.Add<Plain>("P2");
       t.Add<OtherBatched>("O2");
     },
     {"P1", "P2", "[2]", "O1", "O2", "[2]", "A1", "A2"}},
    {"TornDownOnesLeaveTheRestInOrder",
     [](BatchedUpdateTest& t) {
       for (const char* name : {"A1", "A2", "A3"}) t.Add(name);
       t.Add<OtherBatched>("O1");
       t.Add<Plain>("P1");
       t.Add<Plain>("P2");
     },
     [](BatchedUpdateTest& t) {
       Scene& s = *SceneManager::GetActiveScene();
       Destroy(s.Find("A2"));
       Destroy(s.Find("P1"));
       Destroy(s.Find("O1")->GetComponent<OtherBatched>());
       t.Frame();
       t.Add("A4");
     },
     {"P2", "[3]", "A1", "A3", "A4"}},
    {"AGroupThatLosesItsFirstMovesBehindOnesNowFirstSeen",
     [](BatchedUpdateTest& t) {
       t.Add<OtherBatched>("O1");
       t.Add("A1");
       t.Add<OtherBatched>("O2");
     },
     [](BatchedUpdateTest& t) {
       Destroy(SceneManager::GetActiveScene()->Find("O1"));
       t.Frame();
     },
     {"[1]", "A1", "[1]", "O2"}},
    {"AddedToAnObjectAlreadyUpdatedTakesItsPlaceInSceneOrder",
     [](BatchedUpdateTest& t) {
       t.Add("X");
       t.Add<OtherBatched>("O1");
     },
     [](BatchedUpdateTest&) { SceneManager::GetActiveScene()->Find("X")->AddComponent<OtherBatched>(); },
     {"[1]", "X", "[2]", "X", "O1"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BatchedUpdateCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BatchedUpdateTest, LongRunsUpdateEveryDueComponentOnceInSceneOrder) {
  std::vector<std::string> due;
  for (int i = 0; i < 100; ++i) {
    std::string name = std::to_string(i).insert(0, 1, 'U');
    Batched* b = Add(name);
    if (i % 3 == 0 || i % 7 == 0) {
      b->setEnabled(false);
    } else {
      due.push_back(name);
    }
  }
  Frame();
  EXPECT_THAT(Frame(false), ElementsAreArray(due));
}

TEST_F(BatchedUpdateTest, OneThatThrowsIsLoggedWithItsComponentAndTheRunGoesOn) {
  Add("A");
  Add("B")->onUpdate = [] { throw std::runtime_error("boom"); };
  Add("C");
  Frame();
  LogCapture log;
  // The run is handed over again from the one after B: A and B are not updated twice.
  EXPECT_THAT(Frame(), ElementsAreArray({"[3]", "A", "B", "[1]", "C"}));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, "Update failed: boom");
  EXPECT_EQ(log.entries()[0].context, "B");
  EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
}

}  // namespace
}  // namespace Pelmora::Platform
