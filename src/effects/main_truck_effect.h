#pragma once
// A one-shot particle effect (a unit's spawn or removal burst): played once, then its object
// removes itself after destroyTime milliseconds.

#include <vector>

#include "platform/engine/component.h"
#include "platform/fx/particle_emitter.h"
#include "platform/tasks/task.h"

class MainTruckEffect : public Pelmora::Platform::Component {
 public:
  // The emitters of the effect, in order; designer-set; unassigned entries are skipped.
  std::vector<Pelmora::Platform::Ref<Pelmora::Platform::ParticleEmitter>> particleSystems;
  // Milliseconds of engine frame time from Play until the object is destroyed; 0.
  int32_t destroyTime = 0;

  // Starts every emitter, then the countdown to the object's removal.
  void Play();
  // Waits `time` ms of engine frame time (not the game's speed factor), then destroys the object.
  Pelmora::Platform::Task DestroyInTime(int32_t time);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Stops every emitter, logging "Stop Effect" for each.
  void Awake() override;
};
