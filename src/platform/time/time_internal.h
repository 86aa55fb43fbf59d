#pragma once
// Engine side of Time: the frame clock that the frame loop advances (part of the engine's state).

namespace Pelmora::Platform {

struct FrameClock {
  float deltaTime = 0;           // seconds of scaled time of the current frame
  float unscaledDeltaTime = 0;   // seconds of real time of the current frame
  float fixedDeltaTime = 0.02f;  // seconds of the fixed step
  double time = 0;               // seconds of scaled time since the start
  double unscaledTime = 0;       // seconds of real time since the start
  float timeScale = 1;           // real to scaled time
  long frameCount = 0;           // frames begun
  int targetFrameRate = -1;      // frames per second the window aims for

  // Begins a frame that lasted `unscaledSeconds` of real time.
  void BeginFrame(float unscaledSeconds);
};

}  // namespace Pelmora::Platform
