#pragma once
// A particle emitter model: whether it plays and how fast it simulates. The window draws it;
// headless runs only keep its state.

#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace Pelmora::Platform {

class ParticleEmitter : public Component {
 public:
  // Starts emitting (again from the beginning when stopped).
  void Play();
  // Stops emitting; particles alive fade out.
  void Stop();
  bool isPlaying() const { return _isPlaying; }
  // Times Play has been called; for inspection.
  int playCount() const { return _playCount; }

  // Factor on the emitter's own clock; 1.
  float simulationSpeed = 1.0f;
  // Whether it starts playing when its object first becomes active; false.
  bool playOnAwake = false;
  // The look of its particles, for the window.
  Color startColor{1.0f, 0.55f, 0.15f, 1.0f};  // colour at birth; orange
  Color endColor{1.0f, 0.3f, 0.0f, 0.0f};      // colour at the end of its life; clear embers
  float startSize = 0.5f;                      // world units across; 0.5
  float startLifetime = 1.0f;                  // seconds of the emitter's clock; 1
  float startSpeed = 1.0f;                     // world units per second, upwards with a spread; 1
  float rateOverTime = 20.0f;                  // particles per second while playing; 20

  void DeclareFields(FieldVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  bool _isPlaying = false;
  int _playCount = 0;
};

// A light that the window lights the scene with while the component is enabled.
class Light : public Component {
 public:
  Color color = Color::white();  // 1, 1, 1, 1
  float intensity = 1.0f;        // 1
  float range = 10.0f;           // world units; 10

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
