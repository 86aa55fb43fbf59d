#pragma once
// A simple follower: moves its own position straight towards one of a list of positions, one per
// arena level, at a fixed speed of speed-modified time. The HUD points it at the new arena level
// after each arena upgrade.

#include <vector>

#include "economy/game_balance_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/transform.h"

class CameraMover : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // One target position per arena level, in level order; designer-set.
  std::vector<Ref<Pelmora::Platform::Transform>> cameraPoints;
  // Source of the current arena level; designer-set.
  Ref<GameBalanceManager> gameBalanceManager;
  // Jump to the current arena level's position when starting; false.
  bool setPointAtStart = false;
  // World units per second of speed-modified time; 0.
  float speed = 0;
  // Start at the saved arena level (else level 0); true.
  bool enableSave = true;

  // Sets the target position's index.
  void MoveToNextPoint(int32_t index) { _pointIndex = index; }
  int32_t pointIndex() const { return _pointIndex; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;
  // One step towards the target; nothing for an index without a position.
  void Update() override;

 private:
  int32_t _pointIndex = 0;
};
