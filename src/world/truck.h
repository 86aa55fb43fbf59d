#pragma once
// Units: anything that travels along a path. Truck holds a unit's identity, tier, path, speed
// and travelled distance and drives it once per frame; Dragon and Farmer derive from it.

#include <type_traits>

#include "effects/main_truck_effect.h"
#include "effects/unit_animators.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/prefetch.h"
#include "platform/engine/transform.h"
#include "platform/spline/path_spline.h"

namespace Pelmora::Truck {

// What a unit's step reads of the frame: the global speed factor and the frame's delta time.
struct FrameStep {
  float speedModifier = 1;      // GlobalSpeedController::SpeedModifier; 1
  float deltaTime = 0;          // seconds of scaled frame time; 0
  float modifiedDeltaTime = 0;  // speedModifier x deltaTime, as ModifiedDeltaTime; 0
  // The current frame's.
  static FrameStep Now();
};

class Truck : public Platform::Component {
  // First, beside the fields that every frame's step reads (pathSpline .. distanceTravelled).
  Platform::PathCursor _cursor;  // the last look-up on pathSpline

 public:
  // Number within its tier, given by the spawner; farmers keep 0.
  int32_t ID = 0;
  // Tier 1..5 for dragons, 0 for farmers; set on the template.
  int32_t Level = 0;
  // The path followed; absent until placed.
  Platform::Ref<Platform::PathSpline> pathSpline;
  // How a distance past the path's end maps onto it; loop.
  Platform::EndOfPathInstruction endOfPathMode = Platform::EndOfPathInstruction::Loop;
  // World units per second before the global speed factor; 2.5.
  float speed = 2.5f;
  // World units along the path within the current lap: the unit's place, which the path maps by
  // endOfPathMode. Each step that takes it past a lap (the path's length when looping, there and
  // back when reversing) takes the whole laps off into lapsDistance(), so that the float keeps its
  // precision for any session length: a unit moves as fast in hour 1,000 as in hour 1. Any value
  // may be written (the next step takes its whole laps off); writing it keeps the laps counted.
  float distanceTravelled = 0;
  // Where one-shot effects appear; designer-set.
  Platform::Ref<Platform::Transform> mainEffectParent;
  // Shown while the global speed is boosted; may be absent.
  Platform::Ref<Platform::GameObject> speedUpTrail;
  // Effect templates played on destruction and on a spawn with effect; may be absent.
  Platform::Ref<MainTruckEffect> destroyEffect;
  Platform::Ref<MainTruckEffect> spawnEffect;

  // Called every frame after SetNextStep.
  virtual void OnUpdate() {}
  // Called once when the unit starts.
  virtual void OnStart() {}
  // Puts the unit on `path`.
  virtual void SetNewPathSpline(Platform::PathSpline* path, bool changePathSplineImidiately) = 0;
  // One frame of movement.
  virtual void SetNextStep() = 0;

  // The distance travelled, world units: lapsDistance() + distanceTravelled. It grows without
  // bound; the place on the path is distanceTravelled.
  double DistanceTravelled() const { return _lapsDistance + distanceTravelled; }
  // World units of the whole laps taken off distanceTravelled since the unit was last placed; 0.
  double lapsDistance() const { return _lapsDistance; }
  // Places the unit `distance` world units along its path, `lapsDistance` of whole laps behind
  // it counted as travelled (0: a fresh start).
  void SetDistanceTravelled(float distance, double lapsDistance = 0) {
    distanceTravelled = distance;
    _lapsDistance = lapsDistance;
  }

  // Takes the distance along the path closest to where the unit stands.
  void OnPathChanged();
  void PlaySpawnEffect();
  // A copy of `effect` at mainEffectParent, played; nothing when either is absent.
  void PlayMainEffect(MainTruckEffect* effect);
  // Plays destroyEffect, then destroys the unit's object.
  void Destroy();

  void DeclareFields(Platform::FieldVisitor& fields) override;

  // Engine side: the frame moves the units of one type a run at a time through this instead of
  // calling Update on each (see Platform::ComponentType): SetNextStep then OnUpdate of each, as
  // Update does, asking the memory ahead for what the next units will read. For a final type T
  // the step is T::Step with the frame's speed read once for the run, called directly.
  template <class T>
  static void UpdateBatched(Platform::UpdateBatch& batch);

 protected:
  void Start() override;
  void Update() override;

  // Position and rotation from the path at distanceTravelled.
  void PlaceOnPath();
  // The same on `path` (pathSpline, present); inline for the loop that moves the units.
  [[gnu::always_inline]] void PlaceOnPath(const Platform::PathSpline& path) {
    Platform::Vector3 point;
    Platform::Quaternion rotation;
    path.GetPointAndRotationAtDistance(distanceTravelled, endOfPathMode, point, rotation, _cursor);
    transform()->SetPositionAndRotation(point, rotation);
  }
  // After a step on `path`: whole laps off distanceTravelled into lapsDistance(), exactly (a lap
  // of a float length taken off a float at least one lap long leaves a float, and the path maps
  // both to the same place). A path that stops at its end has no laps.
  [[gnu::always_inline]] void KeepWithinLap(const Platform::PathSpline& path) {
    using Platform::EndOfPathInstruction;
    float lap = endOfPathMode == EndOfPathInstruction::Loop      ? path.length()
                : endOfPathMode == EndOfPathInstruction::Reverse ? 2 * path.length()
                                                                 : 0;
    if (distanceTravelled >= lap && lap > 0) TakeWholeLaps(lap);
  }
  // Asks the memory for the fields of this unit that its step reads (a unit type with more of
  // them hides this with its own, which calls this one).
  void PrefetchFields() const {
    Platform::Prefetch(&_cursor);
    Platform::Prefetch(&distanceTravelled);
  }
  // Asks the memory for this unit's pose and the part of its path that its next step reads;
  // reads the fields above.
  void PrefetchStep() const {
    transform()->PrefetchPose();
    if (const Platform::PathSpline* path = pathSpline.Get()) path->Prefetch(_cursor);
  }

 private:
  void TakeWholeLaps(float lap);

  Platform::Subscription _pathChanged;  // OnPathChanged on the path held at Start
  double _lapsDistance = 0;             // see lapsDistance()
};

template <class T>
void Truck::UpdateBatched(Platform::UpdateBatch& batch) {
  FrameStep frame = FrameStep::Now();
  // A unit's fields, then its pose and path vertex, which the fields lead to, lie apart in
  // memory: ask for the fields 2 x kAhead units ahead, for the rest kAhead ahead.
  constexpr size_t kAhead = 8;
  auto unitAt = [&batch](size_t k) { return static_cast<const T*>(batch.items[k]); };
  for (size_t k = batch.done; k < batch.count && k < batch.done + 2 * kAhead; ++k) unitAt(k)->PrefetchFields();
  for (size_t k = batch.done; k < batch.count && k < batch.done + kAhead; ++k) unitAt(k)->PrefetchStep();
  for (; batch.done < batch.count; ++batch.done) {
    if (batch.done + 2 * kAhead < batch.count) unitAt(batch.done + 2 * kAhead)->PrefetchFields();
    if (batch.done + kAhead < batch.count) unitAt(batch.done + kAhead)->PrefetchStep();
    T* unit = static_cast<T*>(batch.items[batch.done]);
    if constexpr (std::is_final_v<T>) {
      unit->T::Step(frame);
      unit->T::OnUpdate();
    } else {
      // A type that may be derived from again: its own overrides decide.
      unit->SetNextStep();
      unit->OnUpdate();
    }
  }
}

}  // namespace Pelmora::Truck
