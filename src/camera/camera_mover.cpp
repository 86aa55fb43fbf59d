/*
 * Start picks a position index from the arena level, and each Update takes a bounded step towards
 * that position, so an index changed between frames simply redirects the movement.
 */
#include "camera/camera_mover.h"

#include "effects/global_speed_controller.h"

using namespace Pelmora::Platform;

namespace {
// An index out of range and an empty reference both give null, which the callers take as no
// position.
Transform* At(const std::vector<Ref<Transform>>& points, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(points.size())) return nullptr;
  return points[static_cast<size_t>(index)].Get();
}
}  // namespace

void CameraMover::Start() {
  int32_t arena = gameBalanceManager ? gameBalanceManager->ArenaLevel() : 0;
  int32_t level = enableSave ? arena : 0;
  if (!setPointAtStart) return;
  // The position is always the one of the balance manager's arena level.
  if (Transform* p = At(cameraPoints, arena)) transform()->setPosition(p->position());
  // With arena level 2 and enableSave off, the object is placed at position 2 but the index is 0,
  // so Update then moves it towards position 0.
  _pointIndex = level;
}

void CameraMover::Update() {
  Transform* target = At(cameraPoints, _pointIndex);
  if (!target) return;
  transform()->setPosition(Vector3::MoveTowards(transform()->position(), target->position(),
                                                speed * GlobalSpeedController::ModifiedDeltaTime()));
}

void CameraMover::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("cameraPoints", cameraPoints);
  fields("gameBalanceManager", gameBalanceManager);
  fields("setPointAtStart", setPointAtStart);
  fields("speed", speed);
  fields("enableSave", enableSave);
}
