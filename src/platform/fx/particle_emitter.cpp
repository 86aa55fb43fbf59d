/*
 * Keeps an emitter's play state and names the settings of emitters and lights for a field visitor.
 * No time is counted here, so a started emitter plays until Stop.
 */
#include "platform/fx/particle_emitter.h"

namespace Pelmora::Platform {

// While already playing, this changes only the count.
void ParticleEmitter::Play() {
  _isPlaying = true;
  ++_playCount;
}

void ParticleEmitter::Stop() { _isPlaying = false; }

void ParticleEmitter::Awake() {
  if (playOnAwake) Play();
}

void ParticleEmitter::DeclareFields(FieldVisitor& fields) {
  fields("simulationSpeed", simulationSpeed);
  fields("playOnAwake", playOnAwake);
  fields("startColor", startColor);
  fields("endColor", endColor);
  fields("startSize", startSize);
  fields("startLifetime", startLifetime);
  fields("startSpeed", startSpeed);
  fields("rateOverTime", rateOverTime);
}

void Light::DeclareFields(FieldVisitor& fields) {
  fields("color", color);
  fields("intensity", intensity);
  fields("range", range);
}

}  // namespace Pelmora::Platform
