#pragma once
// The frame loop and the application's end.
//
// One frame, in this order:
//   1. Start of every component enabled since the last frame (in the order they were enabled);
//   2. the trigger pass (enter / exit);
//   3. Update of every enabled component of every active object, in scene order;
//   4. task continuations (every wait whose condition now holds, in the order it began waiting);
//   5. teardown of everything destroyed during the frame (OnDisable, OnDestroy, free);
//   6. scene loads that became due, then the application's quit when it was asked for.
// Steps 1 to 5 are one batch of the prefs store: what they save is committed once, after step 5.

#include <cstdint>

namespace Pelmora::Platform {

class Application {
 public:
  // Seconds per frame of a headless run: 1/60.
  static constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

  // Runs one frame that lasted `unscaledSeconds` of real time.
  static void RunFrame(float unscaledSeconds = kHeadlessFrameSeconds);
  // Runs `count` headless frames.
  static void RunFrames(int count, float unscaledSeconds = kHeadlessFrameSeconds);
  // Moves the frame clock on as `count` headless frames would, without running them (a
  // simulation that computed what they do); waits that fall due in them resume at the next
  // frame, but for the shown frames' waits (NextShownFrame), which resume in each frame passed
  // as at its task moment (what they destroy is torn down at its end). Returns the frames
  // passed: fewer when such a task left a wait of another kind or cancelled one (the frames
  // after that one are to be run).
  static long AdvanceClock(long count, float unscaledSeconds = kHeadlessFrameSeconds);
  // Headless frames, up to `limit`, whose task moments would resume nothing but shown frames'
  // waits (no other wait falls due in them): a simulation may move the clock over them with
  // AdvanceClock. The waits cancelled since the last frame are dropped first.
  static long FramesWithoutTasks(long limit, float unscaledSeconds = kHeadlessFrameSeconds);
  // Task continuations resumed since the start (a frame in which none resumed changed nothing
  // that only a task changes).
  static uint64_t TasksResumed();
  // One headless frame of which only some work is done, for a simulation that computes the
  // rest: the clock moves on, `triggers` stands for the trigger pass and `updates` for the
  // Update step (either may be null), and the task continuations and the teardown of what was
  // destroyed run as in a frame; `beforeTasks` (may be null) runs just before the continuations.
  static void RunPartialFrame(void (*triggers)(void*), void (*updates)(void*), void (*beforeTasks)(void*),
                              void* context, float unscaledSeconds = kHeadlessFrameSeconds);
  // Whether a wait for a time resumes in the task moment of the frame being run.
  static bool TimeWaitDue();
  // Whether a frame is being run (scene changes made now are deferred to its end).
  static bool inFrame();

  // Sends OnApplicationQuit to every component of every active object, then tears down what
  // those destroyed. Called during a frame it happens at the end of that frame. The host stops
  // running frames afterwards.
  static void Quit();
  // Whether Quit has run (until the engine's Reset); false.
  static bool isQuitting();
};

}  // namespace Pelmora::Platform
