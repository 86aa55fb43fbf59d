#pragma once
// Frame time, sampled once per frame by the engine and read by everything else. Nothing in the
// game reads the OS clock: the host passes each frame's length in.

namespace Pelmora::Platform {

class Time {
 public:
  // Seconds of scaled time that the current frame advanced; 0 before the first frame.
  static float deltaTime() { return _deltaTime; }
  // Seconds of real time that the current frame advanced; 0 before the first frame.
  static float unscaledDeltaTime() { return _unscaledDeltaTime; }
  // Seconds of the fixed physics step; 0.02.
  static float fixedDeltaTime() { return _fixedDeltaTime; }
  static void setFixedDeltaTime(float seconds) { _fixedDeltaTime = seconds; }
  // Seconds of scaled time since the start; 0 before the first frame.
  static double time() { return _time; }
  // Seconds of real time since the start.
  static double unscaledTime() { return _unscaledTime; }
  // Factor from real to scaled time; 1. The game never changes it.
  static float timeScale() { return _timeScale; }
  static void setTimeScale(float scale) { _timeScale = scale; }
  // Frames begun since the start; the first frame is frame 1.
  static long frameCount() { return _frameCount; }
  // Frames per second the window aims for; -1 (the platform's default rate).
  static int targetFrameRate() { return _targetFrameRate; }
  static void setTargetFrameRate(int fps) { _targetFrameRate = fps; }

  // Engine side: begins a frame that lasted `unscaledSeconds` of real time.
  static void BeginFrame(float unscaledSeconds);
  // Engine side: back to the state before the first frame.
  static void Reset();

 private:
  static inline float _deltaTime = 0;
  static inline float _unscaledDeltaTime = 0;
  static inline float _fixedDeltaTime = 0.02f;
  static inline double _time = 0;
  static inline double _unscaledTime = 0;
  static inline float _timeScale = 1;
  static inline long _frameCount = 0;
  static inline int _targetFrameRate = -1;
};

}  // namespace Pelmora::Platform
