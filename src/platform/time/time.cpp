#include "platform/time/time.h"

namespace Pelmora::Platform {

void Time::BeginFrame(float unscaledSeconds) {
  ++_frameCount;
  _unscaledDeltaTime = unscaledSeconds;
  _deltaTime = unscaledSeconds * _timeScale;
  _unscaledTime += unscaledSeconds;
  _time += _deltaTime;
}

void Time::Reset() {
  _deltaTime = 0;
  _unscaledDeltaTime = 0;
  _fixedDeltaTime = 0.02f;
  _time = 0;
  _unscaledTime = 0;
  _timeScale = 1;
  _frameCount = 0;
  _targetFrameRate = -1;
}

}  // namespace Pelmora::Platform
