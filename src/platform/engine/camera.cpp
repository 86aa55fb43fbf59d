#include "platform/engine/camera.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/math/quaternion.h"

namespace Pelmora::Platform {

namespace {
Camera* FirstIn(const Scene* scene) {
  if (!scene) return nullptr;
  for (const auto& object : scene->objects()) {
    if (!object->activeInHierarchy() || object->destroyPending()) continue;
    for (Camera* camera : object->GetComponents<Camera>()) {
      if (camera->enabled()) return camera;
    }
  }
  return nullptr;
}
}  // namespace

Vector3 Camera::forward() const { return transform()->forward(); }
Vector3 Camera::up() const { return transform()->up(); }

Camera* Camera::main() {
  if (Camera* c = FirstIn(SceneManager::GetActiveScene())) return c;
  return FirstIn(&SceneManager::GetPersistentScene());
}

Vector3 Camera::WorldToViewportPoint(Vector3 world, float aspect) const {
  const Vector3 local = Quaternion::Inverse(transform()->rotation()) * (world - transform()->position());
  const float halfHeight = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  if (local.z == 0.0f || halfHeight == 0.0f || aspect == 0.0f) return {0.5f, 0.5f, local.z};
  const float y = local.y / (local.z * halfHeight);
  const float x = local.x / (local.z * halfHeight * aspect);
  return {0.5f + 0.5f * x, 0.5f + 0.5f * y, local.z};
}

void Camera::DeclareFields(FieldVisitor& fields) {
  fields("fieldOfView", fieldOfView);
  fields("nearClipPlane", nearClipPlane);
  fields("farClipPlane", farClipPlane);
}

}  // namespace Pelmora::Platform
