#pragma once
// A group of particle emitters (and an optional light) played and stopped together, whose
// simulation speed follows the global speed factor while the group is enabled.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/fx/particle_emitter.h"

class ParticlesController : public Pelmora::Platform::Component {
 public:
  // The emitters driven, in order; designer-set.
  std::vector<Pelmora::Platform::Ref<Pelmora::Platform::ParticleEmitter>> particleSystems;
  // Switched with the emitters; designer-set, may be absent.
  Pelmora::Platform::Ref<Pelmora::Platform::Light> lighting;

  // Light on (when there is one), then every emitter started in order.
  void Play();
  // Light off (when there is one), then every emitter stopped in order.
  void Stop();
  // Sets every emitter's simulation speed to the current factor; the argument is not used.
  void OnSpeedChange(bool isNotDefault);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool _hasLigthing = false;                      // whether `lighting` was assigned when created
  Pelmora::Platform::Subscription _speedChanged;  // OnSpeedChange while enabled
};
