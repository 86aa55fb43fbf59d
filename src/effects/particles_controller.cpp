/*
 * Fans play and stop out to an optional light and a list of emitters, skipping empty references,
 * and copies the global speed factor to the emitters whenever the speed event reaches it.
 */
#include "effects/particles_controller.h"

#include "effects/global_speed_controller.h"

// Recorded once; Play and Stop still test the reference itself, which may have emptied since.
void ParticlesController::Awake() { _hasLigthing = static_cast<bool>(lighting); }

void ParticlesController::OnEnable() {
  _speedChanged = GlobalSpeedController::OnSpeedChanged().Add<&ParticlesController::OnSpeedChange>(this);
}

void ParticlesController::OnDisable() { _speedChanged.Reset(); }

void ParticlesController::Play() {
  if (_hasLigthing && lighting) lighting->setEnabled(true);
  for (auto& emitter : particleSystems) {
    if (emitter) emitter->Play();
  }
}

void ParticlesController::Stop() {
  if (_hasLigthing && lighting) lighting->setEnabled(false);
  for (auto& emitter : particleSystems) {
    if (emitter) emitter->Stop();
  }
}

void ParticlesController::OnSpeedChange(bool isNotDefault) {
  (void)isNotDefault;
  // The event carries just a flag, so the factor is read from the controller.
  for (auto& emitter : particleSystems) {
    if (emitter) emitter->simulationSpeed = GlobalSpeedController::SpeedModifier();
  }
}

void ParticlesController::DeclareFields(Pelmora::Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("particleSystems", particleSystems);
  fields("lighting", lighting);
}
