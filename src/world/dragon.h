#pragma once
// A dragon: follows its path, flies over to a new path when the arena changes, breathes fire at
// money points and shows a trail while the game speed is boosted.

#include <cstdint>
#include <vector>

#include "world/truck.h"

namespace Pelmora::Truck {

class Dragon final : public Truck {
 public:
  // World units per second while flying to a new path; designer-set.
  float changeLocationSpeed = 0;
  // Attack animation and fire; designer-set.
  Platform::Ref<Animation::DragonAnimator> dragonAnimator;
  // Degrees per second of turning during a flight; 100.
  float rotationSpeed = 100;

  Dragon();
  Dragon(const Dragon&) = delete;
  Dragon& operator=(const Dragon&) = delete;
  ~Dragon() override;
  // Every dragon that exists, attached to an object of a scene or not (to count the dragons
  // without a look at every object of the scenes).
  static const std::vector<Dragon*>& Existing();

  void SetNewPathSpline(Platform::PathSpline* path, bool changePathSplineImidiately) override;
  void SetNextStep() override;
  // SetNextStep with the frame's speed as given (and the pose of the path it remembers).
  [[gnu::always_inline]] inline void Step(FrameStep& frame);
  // Breathes fire, unless flying to another path.
  void CastSpell();
  // One step of the flight toward `pathPoint` (in a frame of `modifiedDeltaTime`, the speed
  // factor times the frame time: the frame's own by default).
  void MoveToPathSpline(Platform::Vector3 pathPoint);
  void MoveToPathSpline(Platform::Vector3 pathPoint, float modifiedDeltaTime);
  // World units its flight covers in a frame of `modifiedDeltaTime` (its step's own product).
  float FlightStep(float modifiedDeltaTime) const;
  // Its flight from where it stands at `step` world units a frame, as its steps fly it: its
  // local position (its transform's) before each step, the last where the last step lands it;
  // empty when it is not flying, or does not land within `limit` steps.
  std::vector<Platform::Vector3> FlightLocals(float step, int64_t limit) const;
  // Landed in its last step, its pose still where its flight ended: its next step puts it on
  // its path.
  bool landing() const { return _landing; }
  // Shows the trail while `isOn`.
  void OnSpeedChanged(bool isOn);

  bool isChangingPathSpline() const { return _isChanginPathSpline; }
  // The distance its pose was last placed at by its step (what the next trigger pass tests);
  // distanceTravelled is a step on from it.
  float placedDistance() const { return _placed; }
  // Its pose placed at `distance` along its path as its step places it, its distance left as it
  // is (for a simulation that moved it past the frames).
  void PlaceAt(float distance);
  Platform::Vector3 startPosition() const { return _startPosition; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void OnStart() override;

 private:
  friend class Truck;  // UpdateBatched
  // A flight ends this near (world units) the point it flies to.
  static constexpr float kLanded = 0.001f;
  // Truck's, and the flight flag that each step tests.
  void PrefetchFields() const {
    Truck::PrefetchFields();
    Platform::Prefetch(&_isChanginPathSpline);
  }

  Platform::Subscription _speedChanged;  // OnSpeedChanged on the global speed event
  bool _isChanginPathSpline = false;     // flying to a new path
  bool _landing = false;                 // see landing()
  Platform::Vector3 _startPosition;      // target of the flight
  float _placed = 0;                     // see placedDistance()
  size_t _existing = 0;                  // its place in Existing()
};

extern template void Truck::UpdateBatched<Dragon>(Platform::UpdateBatch& batch);

}  // namespace Pelmora::Truck
