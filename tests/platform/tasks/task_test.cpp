// Coroutine waits: when they resume, in which order, and how cancellation ends them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_internal.h"
#include "platform/time/time.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAre;
using Testing::EngineTest;

class TaskTest : public EngineTest {
 protected:
  std::vector<std::string> events;
};

// Sets `*released` when destroyed: a local of a coroutine.
struct Witness {
  bool* released;
  ~Witness() { *released = true; }
};

Task WaitThen(Wait wait, std::vector<std::string>& events, std::string name, bool* released = nullptr) {
  bool unused = false;
  Witness w{released ? released : &unused};
  events.push_back(name + " waits");
  co_await std::move(wait);
  events.push_back(name + " resumed at " + std::to_string(Time::frameCount()));
}

struct WaitCase {
  const char* name;
  std::function<Wait()> wait;
  float timeScale;
  long resumesAt;  // frame number
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class TaskWaitTest : public TaskTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(TaskWaitTest, ResumesAtTheFirstFrameItsConditionHolds) {
  const WaitCase& c = GetParam();
  Time::setTimeScale(c.timeScale);
  Step(2);  // waits start from frame 2
  WaitThen(c.wait(), events, "t");
  Step(200);
  EXPECT_THAT(events, ElementsAre("t waits", "t resumed at " + std::to_string(c.resumesAt)));
}

// The frames a simulation may move the clock over at once: all of them before the one the wait
// resumes in, and no more than a frame or two short of it; it then resumes where it would.
TEST_P(TaskWaitTest, FramesWithoutTasksEndBeforeItResumes) {
  const WaitCase& c = GetParam();
  Time::setTimeScale(c.timeScale);
  Step(2);
  WaitThen(c.wait(), events, "t");
  const long quiet = Application::FramesWithoutTasks(1000);
  EXPECT_LT(Time::frameCount() + quiet, c.resumesAt);
  EXPECT_GE(Time::frameCount() + quiet, c.resumesAt - 3);
  Application::AdvanceClock(quiet);
  Step(200);
  EXPECT_THAT(events, ElementsAre("t waits", "t resumed at " + std::to_string(c.resumesAt)));
}

const WaitCase kWaits[] = {
    {"NextFrame", [] { return NextFrame(); }, 1, 3},
    {"ThreeFrames", [] { return Frames(3); }, 1, 5},
    {"ZeroFramesStillWaitsOne", [] { return Frames(0); }, 1, 3},
    {"ZeroDelayWaitsOneFrame", [] { return Delay(0); }, 1, 3},
    // 60 frames of 1/60 s make 1000 ms: resumes in the 60th frame after frame 2.
    {"DelayOfScaledTime", [] { return Delay(1000); }, 1, 62},
    {"ScaledDelayAtHalfTimeScale", [] { return Delay(1000); }, 0.5f, 122},
    {"UnscaledDelayIgnoresTimeScale", [] { return Delay(1000, DelayType::Unscaled); }, 0.5f, 62},
    {"DelayBetweenFrames", [] { return Delay(20); }, 1, 4},
};

INSTANTIATE_TEST_SUITE_P(Tasks, TaskWaitTest, ::testing::ValuesIn(kWaits),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TaskTest, TaskRunsToItsFirstWaitAtOnce) {
  WaitThen(NextFrame(), events, "t");
  EXPECT_THAT(events, ElementsAre("t waits"));
}

TEST_F(TaskTest, WaitsResumeInTheOrderTheyBegan) {
  WaitThen(Frames(2), events, "a");
  WaitThen(NextFrame(), events, "b");
  Step(1);
  WaitThen(NextFrame(), events, "c");
  Step(2);
  EXPECT_THAT(events,
              ElementsAre("a waits", "b waits", "b resumed at 1", "c waits", "a resumed at 2", "c resumed at 2"));
}

// Resumes `times` frames in a row, noting the frame and how many waits it then sees.
Task EveryFrame(std::vector<std::string>& events, std::string name, int times, std::vector<size_t>& seen) {
  for (int i = 0; i < times; ++i) {
    co_await NextFrame();
    events.push_back(name + std::to_string(Time::frameCount()));
    seen.push_back(TaskScheduler::WaitingCount());
  }
}

TEST_F(TaskTest, WaitsLeftWaitingAmongResumingOnesKeepTheirOrderAndAreCountedOnce) {
  std::vector<size_t> seen;
  WaitThen(Frames(3), events, "a");
  EveryFrame(events, "b", 4, seen);
  WaitThen(Frames(2), events, "c");
  EveryFrame(events, "d", 4, seen);
  Step(5);
  EXPECT_THAT(events, ElementsAre("a waits", "c waits", "b1", "d1", "c resumed at 2", "b2", "d2", "a resumed at 3",
                                  "b3", "d3", "b4", "d4"));
  // b sees the waits not yet resumed and those begun before it in the frame; d also sees b's.
  EXPECT_THAT(seen, ElementsAre(3, 3, 2, 2, 1, 1, 1, 0));
  EXPECT_EQ(TaskScheduler::WaitingCount(), 0u);
}

// A fade frame by frame (its waits shown frames'), then a wait of another kind.
Task FadeThenWait(std::vector<std::string>& events, std::string name, int frames, Wait then) {
  for (int i = 0; i < frames; ++i) {
    co_await NextShownFrame();
    events.push_back(name + std::to_string(Time::frameCount()));
  }
  co_await std::move(then);
  events.push_back(name + " then " + std::to_string(Time::frameCount()));
}

// The clock moved over frames without running them: the shown frames' waits resume in each
// frame passed, in order, as the frames would resume them (the other waits do not bound the
// frames); the frames stop after one in which such a task left a wait of another kind (its task
// moments are to be run), and a cancelled wait is dropped before the frames are counted.
TEST_F(TaskTest, ShownFramesResumeAsTheClockMovesAndAnotherWaitStopsIt) {
  Step(1);
  FadeThenWait(events, "a", 3, Delay(500));
  FadeThenWait(events, "b", 5, NextShownFrame());
  CancellationSource source;
  bool released = false;
  WaitThen(Delay(100, source.Token()), events, "c", &released);
  source.Cancel();
  const long quiet = Application::FramesWithoutTasks(1000);
  EXPECT_TRUE(released) << "dropped before the frames are counted";
  EXPECT_EQ(quiet, 1000) << "shown frames bound nothing";
  EXPECT_EQ(Application::AdvanceClock(quiet), 3) << "a's delay began in the third frame";
  EXPECT_THAT(events, ElementsAre("c waits", "a2", "b2", "a3", "b3", "a4", "b4"));
  EXPECT_EQ(Time::frameCount(), 4);
  events.clear();
  Step(40);
  EXPECT_THAT(events, ElementsAre("b5", "b6", "b then 7", "a then 34"));
}

TEST_F(TaskTest, WaitBegunDuringUpdateResumesNextFrame) {
  struct Starter : Component {
    std::vector<std::string>* events;
    void Update() override {
      if (Time::frameCount() == 1) WaitThen(Delay(0), *events, "t");
    }
  };
  Make("S")->AddComponent<Starter>()->events = &events;
  Step(3);
  EXPECT_THAT(events, ElementsAre("t waits", "t resumed at 2"));
}

TEST_F(TaskTest, CancelledWaitNeverResumesAndReleasesItsLocals) {
  CancellationSource source;
  bool released = false;
  WaitThen(Delay(100, source.Token()), events, "t", &released);
  Step(2);
  source.Cancel();
  EXPECT_FALSE(released) << "the coroutine ends at the next task moment, not inside Cancel";
  Step(1);
  EXPECT_TRUE(released);
  Step(20);
  EXPECT_THAT(events, ElementsAre("t waits"));
  EXPECT_EQ(TaskScheduler::WaitingCount(), 0u);
}

TEST_F(TaskTest, CancelledBeforeTheWaitEndsItToo) {
  CancellationSource source;
  source.Cancel();
  bool released = false;
  WaitThen(NextFrame(source.Token()), events, "t", &released);
  Step(3);
  EXPECT_TRUE(released);
  EXPECT_THAT(events, ElementsAre("t waits"));
}

TEST_F(TaskTest, AWaitBegunAtTheTaskMomentWithATokenCancelledLongAgoEndsWithTheFrame) {
  CancellationSource source;
  source.Cancel();
  Step(2);  // no cancellation since
  bool released = false;
  auto starter = [](CancellationToken token, std::vector<std::string>& ev, bool* rel) -> Task {
    co_await NextFrame();
    WaitThen(NextFrame(std::move(token)), ev, "t", rel);
  };
  starter(source.Token(), events, &released);
  Step(1);  // the starter resumes at the task moment and begins the wait
  EXPECT_TRUE(released) << "swept at the end of that frame";
  EXPECT_THAT(events, ElementsAre("t waits"));
}

TEST_F(TaskTest, CancelledByAnEarlierContinuationOfTheSameFrame) {
  CancellationSource source;
  auto canceller = [](CancellationSource& s, std::vector<std::string>& ev) -> Task {
    co_await NextFrame();
    ev.push_back("cancel");
    s.Cancel();
  };
  canceller(source, events);
  WaitThen(NextFrame(source.Token()), events, "t");
  Step(2);
  EXPECT_THAT(events, ElementsAre("t waits", "cancel"));
}

TEST_F(TaskTest, DestroyTokenEndsTheWaitWithItsComponent) {
  GameObject* go = Make("Owner");
  auto* owner = go->AddComponent<Component>();
  bool released = false;
  WaitThen(Delay(1000, owner->destroyCancellationToken()), events, "t", &released);
  Step(5);
  Destroy(go);
  Step(1);
  EXPECT_TRUE(released) << "swept at the end of the frame of the teardown";
  Step(100);
  EXPECT_THAT(events, ElementsAre("t waits"));
}

TEST_F(TaskTest, TokenOutlivingItsSourceStaysUncancelled) {
  CancellationToken token;
  {
    CancellationSource source;
    token = source.Token();
  }
  WaitThen(NextFrame(token), events, "t");
  Step(1);
  EXPECT_THAT(events, ElementsAre("t waits", "t resumed at 1"));
}

TEST_F(TaskTest, ErrorInATaskIsLogged) {
  LogCapture log;
  auto failing = []() -> Task {
    co_await NextFrame();
    throw std::runtime_error("no dragon");
  };
  failing();
  Step(1);
  EXPECT_THAT(log.messages(), ElementsAre("Task failed: no dragon"));
}

TEST_F(TaskTest, ResetDestroysWaitingTasks) {
  bool released = false;
  WaitThen(Delay(5000), events, "t", &released);
  Engine::Reset();
  EXPECT_TRUE(released);
  EXPECT_EQ(TaskScheduler::WaitingCount(), 0u);
}

TEST_F(TaskTest, ASourceTiedToATokenIsCancelledWithIt) {
  CancellationSource owner;
  CancellationSource tied(owner.Token());
  CancellationToken token = tied.Token();
  EXPECT_FALSE(token.IsCancellationRequested());
  WaitThen(Frames(3, token), events, "t");
  Step(1);
  owner.Cancel();
  EXPECT_TRUE(tied.IsCancellationRequested());
  EXPECT_TRUE(token.IsCancellationRequested());
  Step(5);
  EXPECT_THAT(events, ElementsAre("t waits"));
  EXPECT_EQ(TaskScheduler::WaitingCount(), 0u);
}

// A component whose timer restarts on every Kick, as the animators and the buttons do.
class Restarter : public Component {
 public:
  std::vector<std::string>* events = nullptr;
  RestartableWait timer;
  Task Kick(std::string name) {
    CancellationToken token = timer.Restart(destroyCancellationToken());
    co_await Frames(3, token);
    events->push_back(name + " done at " + std::to_string(Time::frameCount()));
  }
};

TEST_F(TaskTest, ARestartableWaitEndsTheRunBeforeOnRestartCancelAndItsOwnersDestruction) {
  auto* r = Make("Restarter")->AddComponent<Restarter>();
  r->events = &events;
  EXPECT_FALSE(r->timer.started());
  r->timer.Cancel();  // nothing to cancel yet
  r->Kick("first");
  Step(1);
  r->Kick("second");  // frame 1: the first run ends, the second is due at frame 4
  Step(5);
  EXPECT_TRUE(r->timer.started());
  r->Kick("cancelled");
  r->timer.Cancel();
  Step(5);
  r->Kick("orphaned");
  Destroy(r->gameObject());
  Step(5);
  EXPECT_THAT(events, ElementsAre("second done at 4"));
  EXPECT_EQ(TaskScheduler::WaitingCount(), 0u);
}

}  // namespace
}  // namespace Pelmora::Platform
