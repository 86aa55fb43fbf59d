#include "platform/engine/camera.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/transform.h"

namespace Pelmora::Platform {

Vector3 Camera::forward() const { return transform()->forward(); }
Vector3 Camera::up() const { return transform()->up(); }

namespace {
Camera* FirstIn(const Scene* scene) {
  if (!scene) return nullptr;
  for (const auto& go : scene->objects()) {
    if (!go->activeInHierarchy() || go->destroyPending()) continue;
    for (const auto& c : go->components()) {
      auto* cam = dynamic_cast<Camera*>(c.get());
      if (cam && cam->enabled()) return cam;
    }
  }
  return nullptr;
}
}  // namespace

Camera* Camera::main() {
  if (Camera* c = FirstIn(SceneManager::GetActiveScene())) return c;
  return FirstIn(&SceneManager::GetPersistentScene());
}

Vector3 Camera::WorldToViewportPoint(Vector3 world, float aspect) const {
  const Transform* t = transform();
  Vector3 d = world - t->position();
  Vector3 f = t->forward();
  Vector3 u = t->up();
  Vector3 r = t->right();
  float z = Vector3::Dot(d, f);
  float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float depth = std::fabs(z) > 1e-6f ? z : 1e-6f;
  float y = Vector3::Dot(d, u) / (depth * tanHalf);
  float x = Vector3::Dot(d, r) / (depth * tanHalf * (aspect > 0 ? aspect : 1.0f));
  return {x * 0.5f + 0.5f, y * 0.5f + 0.5f, z};
}

void Camera::DeclareFields(FieldVisitor& fields) {
  fields("fieldOfView", fieldOfView);
  fields("nearClipPlane", nearClipPlane);
  fields("farClipPlane", farClipPlane);
}

}  // namespace Pelmora::Platform
