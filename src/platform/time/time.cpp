/*
 * Advances the engine's frame clock and reads it out through static accessors. Getters and setters
 * all go to the one clock held by the current engine context, so a setter's value is seen by the
 * next read.
 */
#include "platform/time/time.h"

#include "platform/engine/engine_context_internal.h"
#include "platform/time/time_internal.h"

namespace Pelmora::Platform {

namespace {
FrameClock& Clock() { return Context().clock; }
}  // namespace

void FrameClock::BeginFrame(float unscaledSeconds) {
  ++frameCount;
  unscaledDeltaTime = unscaledSeconds;
  // Uses the scale in force as the frame begins: 0.02 s at scale 0.5 adds 0.01 s to time.
  deltaTime = unscaledSeconds * timeScale;
  unscaledTime += unscaledSeconds;
  time += deltaTime;
}

float Time::deltaTime() { return Clock().deltaTime; }
float Time::unscaledDeltaTime() { return Clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Clock().fixedDeltaTime; }
void Time::setFixedDeltaTime(float seconds) { Clock().fixedDeltaTime = seconds; }
double Time::time() { return Clock().time; }
double Time::unscaledTime() { return Clock().unscaledTime; }
float Time::timeScale() { return Clock().timeScale; }
void Time::setTimeScale(float scale) { Clock().timeScale = scale; }
long Time::frameCount() { return Clock().frameCount; }
int Time::targetFrameRate() { return Clock().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { Clock().targetFrameRate = fps; }

}  // namespace Pelmora::Platform
