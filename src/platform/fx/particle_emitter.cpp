#include "platform/fx/particle_emitter.h"

#include "platform/time/time.h"

namespace Pelmora::Platform {

void ParticleEmitter::Play() {
  _isPlaying = true;
  _time = 0;
  ++_playCount;
}

void ParticleEmitter::Stop() { _isPlaying = false; }

void ParticleEmitter::Awake() {
  if (playOnAwake) Play();
}

void ParticleEmitter::Update() {
  if (_isPlaying) _time += Time::deltaTime() * simulationSpeed;
}

void ParticleEmitter::DeclareFields(FieldVisitor& fields) {
  fields("simulationSpeed", simulationSpeed);
  fields("playOnAwake", playOnAwake);
}

void Light::DeclareFields(FieldVisitor& fields) {
  fields("color", color);
  fields("intensity", intensity);
  fields("range", range);
}

}  // namespace Pelmora::Platform
