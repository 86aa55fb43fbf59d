/*
 * Finds the camera in use by a fresh search on each call, and projects world points through it.
 * WorldToViewportPoint moves a point into the camera's local space, then divides by depth and by
 * the half-extents that follow from VerticalFieldOfView, so projected points match the widened
 * view of narrow screens.
 */
#include "platform/engine/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"

namespace Pelmora::Platform {

namespace {
Camera* FirstCameraIn(const Scene* scene) {
  if (!scene) return nullptr;
  for (const auto& object : scene->objects()) {
    if (!object->activeInHierarchy() || object->destroyPending()) continue;
    for (const auto& component : object->components()) {
      auto* camera = dynamic_cast<Camera*>(component.get());
      if (camera && camera->enabled()) return camera;
    }
  }
  return nullptr;
}
}  // namespace

Vector3 Camera::forward() const { return transform()->forward(); }
Vector3 Camera::up() const { return transform()->up(); }

Camera* Camera::main() {
  if (Camera* c = FirstCameraIn(SceneManager::GetActiveScene())) return c;
  return FirstCameraIn(&SceneManager::GetPersistentScene());
}

Vector3 Camera::WorldToViewportPoint(Vector3 world, float aspect) const {
  const Transform* t = transform();
  Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
  float depth = local.z;
  float halfHeight = std::tan(VerticalFieldOfView(aspect) * 0.5f * Mathf::Deg2Rad);
  // Keeps the divisions below finite in the eye's own plane. The returned z is the unclamped
  // depth: negative behind the camera, where x and y come out mirrored.
  if (std::fabs(depth) < 1e-6f) depth = 1e-6f;
  float ndcY = local.y / (depth * halfHeight);
  float ndcX = local.x / (depth * halfHeight * aspect);
  return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, local.z};
}

float Camera::VerticalFieldOfView(float aspect) const {
  if (fitWidthAspect <= 0 || aspect <= 0 || aspect >= fitWidthAspect) return fieldOfView;
  // Keep the half-width tan(fov / 2) * fitWidthAspect: the half-height grows as the aspect shrinks.
  float halfHeight = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * fitWidthAspect / aspect;
  // The cap stays below 180 degrees, where the half-angle's tangent has no finite value.
  return std::min(179.0f, 2.0f * std::atan(halfHeight) * Mathf::Rad2Deg);
}

void Camera::DeclareFields(FieldVisitor& fields) {
  fields("fieldOfView", fieldOfView);
  fields("nearClipPlane", nearClipPlane);
  fields("farClipPlane", farClipPlane);
  fields("fitWidthAspect", fitWidthAspect);
}

}  // namespace Pelmora::Platform
