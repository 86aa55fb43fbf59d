#pragma once
// Frame time, sampled once per frame by the engine and read by everything else. Nothing in the
// game reads the OS clock: the host passes each frame's length in.

namespace Pelmora::Platform {

class Time {
 public:
  Time() = delete;

  // Seconds of scaled time that the current frame advanced; 0 before the first frame.
  static float deltaTime();
  // Seconds of real time that the current frame advanced; 0 before the first frame.
  static float unscaledDeltaTime();
  // Seconds of the fixed physics step; 0.02.
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float seconds);
  // Seconds of scaled time since the start; 0 before the first frame.
  static double time();
  // Seconds of real time since the start.
  static double unscaledTime();
  // Factor from real to scaled time; 1. The game never changes it.
  static float timeScale();
  static void setTimeScale(float scale);
  // Frames begun since the start; the first frame is frame 1.
  static long frameCount();
  // Frames per second the window aims for; -1 (the platform's default rate).
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
};

}  // namespace Pelmora::Platform
