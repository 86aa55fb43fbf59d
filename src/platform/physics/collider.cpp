#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_manager.h"

namespace Pelmora::Platform {

namespace {

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

struct Obb {
  Vector3 center, half;
  Vector3 axis[3];
};

Obb ToObb(const BoxCollider& b) {
  Quaternion q = b.worldRotation();
  return {b.worldCenter(), b.worldHalfExtents(), {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()}};
}

bool SphereSphere(const SphereCollider& a, const SphereCollider& b) {
  float r = a.worldRadius() + b.worldRadius();
  return (a.worldCenter() - b.worldCenter()).sqrMagnitude() <= r * r;
}

bool SphereBox(const SphereCollider& s, const BoxCollider& b) {
  Obb o = ToObb(b);
  Vector3 d = s.worldCenter() - o.center;
  Vector3 closest = o.center;
  const float half[3] = {o.half.x, o.half.y, o.half.z};
  for (int i = 0; i < 3; ++i) {
    float t = std::clamp(Vector3::Dot(d, o.axis[i]), -half[i], half[i]);
    closest += o.axis[i] * t;
  }
  float r = s.worldRadius();
  return (s.worldCenter() - closest).sqrMagnitude() <= r * r;
}

// Separating-axis test of two oriented boxes.
bool BoxBox(const BoxCollider& a, const BoxCollider& b) {
  Obb A = ToObb(a), B = ToObb(b);
  const float ha[3] = {A.half.x, A.half.y, A.half.z}, hb[3] = {B.half.x, B.half.y, B.half.z};
  Vector3 d = B.center - A.center;
  Vector3 candidates[15];
  int n = 0;
  for (auto& ax : A.axis) candidates[n++] = ax;
  for (auto& ax : B.axis) candidates[n++] = ax;
  for (auto& x : A.axis) {
    for (auto& y : B.axis) candidates[n++] = Vector3::Cross(x, y);
  }
  for (const Vector3& axis : candidates) {
    if (axis.sqrMagnitude() < 1e-10f) continue;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += ha[i] * std::fabs(Vector3::Dot(A.axis[i], axis));
      rb += hb[i] * std::fabs(Vector3::Dot(B.axis[i], axis));
    }
    if (std::fabs(Vector3::Dot(d, axis)) > ra + rb) return false;
  }
  return true;
}

struct Entry {
  Collider* collider;
  Bounds bounds;
};

struct Pair {
  uint64_t volumeId, bodyId;
  Collider* volume;
  Collider* body;
  bool operator<(const Pair& o) const { return volumeId != o.volumeId ? volumeId < o.volumeId : bodyId < o.bodyId; }
  bool operator==(const Pair& o) const { return volumeId == o.volumeId && bodyId == o.bodyId; }
};

struct TriggerEvent {
  Ref<Collider> volume, body;
  bool enter;
};

struct World {
  std::vector<Entry> volumes, bodies;  // kept sorted by bounds.min.x between passes
  std::vector<Pair> overlaps;          // sorted
  std::vector<Pair> current;           // scratch
  std::vector<Entry*> activeVolumes, activeBodies;
  std::vector<TriggerEvent> events;
  uint64_t nextId = 1;
  bool installed = false;
};

World& W() {
  static World w;
  return w;
}

// Insertion sort by min x: cheap on the nearly sorted lists of consecutive frames.
void SortByMinX(std::vector<Entry>& v) {
  for (size_t i = 1; i < v.size(); ++i) {
    Entry e = v[i];
    size_t j = i;
    while (j > 0 && v[j - 1].bounds.min.x > e.bounds.min.x) {
      v[j] = v[j - 1];
      --j;
    }
    v[j] = e;
  }
}

void Drop(std::vector<Entry*>& active, float x) {
  active.erase(std::remove_if(active.begin(), active.end(), [x](const Entry* e) { return e->bounds.max.x < x; }),
               active.end());
}

void Test(Entry& volume, Entry& body, std::vector<Pair>& out) {
  if (!volume.bounds.Intersects(body.bounds)) return;
  if (!volume.collider->Overlaps(*body.collider)) return;
  out.push_back({volume.collider->registrationId(), body.collider->registrationId(), volume.collider, body.collider});
}

}  // namespace

bool Collider::Overlaps(const Collider& other) const {
  auto* s1 = dynamic_cast<const SphereCollider*>(this);
  auto* s2 = dynamic_cast<const SphereCollider*>(&other);
  auto* b1 = dynamic_cast<const BoxCollider*>(this);
  auto* b2 = dynamic_cast<const BoxCollider*>(&other);
  if (s1 && s2) return SphereSphere(*s1, *s2);
  if (s1 && b2) return SphereBox(*s1, *b2);
  if (b1 && s2) return SphereBox(*s2, *b1);
  if (b1 && b2) return BoxBox(*b1, *b2);
  return worldBounds().Intersects(other.worldBounds());
}

void Collider::OnEnable() { Physics::Register(*this); }
void Collider::OnDisable() { Physics::Unregister(*this); }

void Collider::DeclareFields(FieldVisitor& fields) {
  fields("isTrigger", isTrigger);
  fields("center", center);
}

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }
float SphereCollider::worldRadius() const { return radius * MaxAbs(transform()->lossyScale()); }
Bounds SphereCollider::worldBounds() const {
  Vector3 c = worldCenter();
  float r = worldRadius();
  return {c - Vector3{r, r, r}, c + Vector3{r, r, r}};
}
void SphereCollider::DeclareFields(FieldVisitor& fields) {
  Collider::DeclareFields(fields);
  fields("radius", radius);
}

Vector3 BoxCollider::worldCenter() const { return transform()->TransformPoint(center); }
Vector3 BoxCollider::worldHalfExtents() const {
  Vector3 s = transform()->lossyScale();
  return {std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2, std::fabs(size.z * s.z) / 2};
}
Quaternion BoxCollider::worldRotation() const { return transform()->rotation(); }
Bounds BoxCollider::worldBounds() const {
  Obb o = ToObb(*this);
  Vector3 e;
  const float half[3] = {o.half.x, o.half.y, o.half.z};
  for (int i = 0; i < 3; ++i) {
    e.x += std::fabs(o.axis[i].x) * half[i];
    e.y += std::fabs(o.axis[i].y) * half[i];
    e.z += std::fabs(o.axis[i].z) * half[i];
  }
  return {o.center - e, o.center + e};
}
void BoxCollider::DeclareFields(FieldVisitor& fields) {
  Collider::DeclareFields(fields);
  fields("size", size);
}

void Physics::Register(Collider& c) {
  World& w = W();
  if (!w.installed) {
    Application::SetTriggerPass(&Physics::RunTriggerPass);
    SceneManager::AddResetHook([] {
      World& world = W();
      world.volumes.clear();
      world.bodies.clear();
      world.overlaps.clear();
      world.nextId = 1;
    });
    w.installed = true;
  }
  if (c._registered) return;
  c._registered = true;
  c._registrationId = w.nextId++;
  (c.isTrigger ? w.volumes : w.bodies).push_back({&c, c.worldBounds()});
}

void Physics::Unregister(Collider& c) {
  if (!c._registered) return;
  World& w = W();
  c._registered = false;
  for (auto* list : {&w.volumes, &w.bodies}) {
    list->erase(std::remove_if(list->begin(), list->end(), [&](const Entry& e) { return e.collider == &c; }),
                list->end());
  }
  // Its overlaps end without an exit.
  w.overlaps.erase(std::remove_if(w.overlaps.begin(), w.overlaps.end(),
                                  [&](const Pair& p) { return p.volume == &c || p.body == &c; }),
                   w.overlaps.end());
}

// A collider whose isTrigger was switched after it was enabled changes lists.
void MoveSwitched(std::vector<Entry>& from, std::vector<Entry>& to, bool wantTrigger) {
  for (size_t i = 0; i < from.size();) {
    if (from[i].collider->isTrigger == wantTrigger) {
      to.push_back(from[i]);
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void Physics::RunTriggerPass() {
  World& w = W();
  MoveSwitched(w.bodies, w.volumes, true);
  MoveSwitched(w.volumes, w.bodies, false);
  if (w.volumes.empty() && w.overlaps.empty()) return;
  for (Entry& e : w.volumes) e.bounds = e.collider->worldBounds();
  for (Entry& e : w.bodies) e.bounds = e.collider->worldBounds();
  SortByMinX(w.volumes);
  SortByMinX(w.bodies);

  // Sweep along x: every volume-body pair whose x ranges meet is tested once.
  w.current.clear();
  w.activeVolumes.clear();
  w.activeBodies.clear();
  size_t i = 0, j = 0;
  while (i < w.volumes.size() || j < w.bodies.size()) {
    bool takeVolume = j == w.bodies.size() ||
                      (i < w.volumes.size() && w.volumes[i].bounds.min.x <= w.bodies[j].bounds.min.x);
    if (takeVolume) {
      Entry& v = w.volumes[i++];
      Drop(w.activeBodies, v.bounds.min.x);
      for (Entry* b : w.activeBodies) Test(v, *b, w.current);
      w.activeVolumes.push_back(&v);
    } else {
      Entry& b = w.bodies[j++];
      Drop(w.activeVolumes, b.bounds.min.x);
      for (Entry* v : w.activeVolumes) Test(*v, b, w.current);
      w.activeBodies.push_back(&b);
    }
  }
  std::sort(w.current.begin(), w.current.end());

  // Diff with the last frame: exits first, then enters, each in registration order.
  w.events.clear();
  std::vector<Pair>& before = w.overlaps;
  size_t a = 0, b = 0;
  while (a < before.size() || b < w.current.size()) {
    if (b == w.current.size() || (a < before.size() && before[a] < w.current[b])) {
      w.events.push_back({before[a].volume, before[a].body, false});
      ++a;
    } else if (a == before.size() || w.current[b] < before[a]) {
      ++b;
    } else {
      ++a;
      ++b;
    }
  }
  a = b = 0;
  while (b < w.current.size()) {
    if (a < before.size() && before[a] < w.current[b]) {
      ++a;
    } else if (a < before.size() && before[a] == w.current[b]) {
      ++a;
      ++b;
    } else {
      w.events.push_back({w.current[b].volume, w.current[b].body, true});
      ++b;
    }
  }
  std::swap(w.overlaps, w.current);

  // A moment may switch colliders off: an event of a collider that is gone is dropped.
  for (size_t k = 0; k < w.events.size(); ++k) {
    Collider* volume = w.events[k].volume.Get();
    Collider* body = w.events[k].body.Get();
    if (!volume || !body || !volume->registered() || !body->registered()) continue;
    EngineCore::DispatchTrigger(*volume->gameObject(), *body, w.events[k].enter);
  }
}

size_t Physics::volumeCount() { return W().volumes.size(); }
size_t Physics::bodyCount() { return W().bodies.size(); }
size_t Physics::overlapCount() { return W().overlaps.size(); }

}  // namespace Pelmora::Platform
