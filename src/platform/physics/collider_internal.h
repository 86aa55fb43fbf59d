#pragma once
// Engine side of the colliders: the trigger pass that the frame loop runs and the registration
// order it sorts events by. Only src/platform/ and the engine's tests include this header.

#include <cstdint>

#include "platform/engine/transform.h"
#include "platform/physics/collider.h"

namespace Pelmora::Platform {

class PhysicsInternal {
 public:
  // Compares this frame's overlaps with last frame's and raises the enters and exits (step 2 of
  // a frame; installed into the frame loop with the first collider).
  static void RunTriggerPass();
  // Order of registration, for a deterministic order of trigger events; 0 when unregistered.
  static uint64_t RegistrationId(const Collider& c) { return c._registrationId; }
  // Whether the collider takes part in the trigger pass now.
  static bool Registered(const Collider& c) { return c._registered; }
  // Called by Transform when a pose the pass watches changed (see Transform::_bodySlot): the
  // mirrored bodies at or below `t` take their new place, volumes there are measured again.
  static void PoseChanged(Transform& t);
  // Called by Transform when it hands out references to a watched pose: every mirrored body and
  // volume is measured again at the next pass.
  static void PoseFieldsDeclared();
  // The pass's watch fields of a transform.
  static uint32_t& MirrorSlot(Transform& t) { return t._bodySlot; }
  static Vector3*& Mirror(Transform& t) { return t._mirror; }
  static uint32_t& BodiesBelow(Transform& t) { return t._bodiesBelow; }
  static uint32_t& VolumesBelow(Transform& t) { return t._volumesBelow; }
};

}  // namespace Pelmora::Platform
