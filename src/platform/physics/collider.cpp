#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/engine_context_internal.h"
#include "platform/engine/engine_core_internal.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/physics/collider_internal.h"

namespace Pelmora::Platform {

namespace {

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

struct Obb {
  Vector3 center, half;
  Vector3 axis[3];
};

Obb ToObb(const BoxCollider& b) {
  Quaternion q = b.worldRotation();
  if (q == Quaternion::identity()) return {b.worldCenter(), b.worldHalfExtents(), {Vector3::right(), Vector3::up(), Vector3::forward()}};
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
  bool axisAlignedBox;  // a box volume whose world rotation is the identity: its bounds are the box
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

// Volumes filed by the ground-plane (x, z) cells their bounds cover: a dense grid over the
// rectangle the volumes span, each cell a run of volume indices in `entries`.
struct Grid {
  float inv = 1;  // 1 / cell size
  int64_t x0 = 0, z0 = 0, width = 0, depth = 0;
  struct Cell {
    uint32_t begin, count;
  };
  std::vector<Cell> cells;
  std::vector<uint32_t> entries;
};

struct World {
  std::vector<Entry> volumes, bodies;
  std::vector<Pair> overlaps;  // sorted
  std::vector<Pair> current;   // scratch
  std::vector<TriggerEvent> events;
  Grid grid;
  std::vector<std::pair<uint32_t, uint32_t>> filing;  // scratch: (cell, volume)
  std::vector<uint32_t> seen;  // per volume: the stamp of the body test that last saw it
  uint32_t stamp = 0;
  bool gridDirty = true;
  uint64_t nextId = 1;
  bool installed = false;
};

}  // namespace

// The engine's state holds the world (see engine_context_internal.h).
struct TriggerWorld {
  World world;
};
void TriggerWorldDeleter::operator()(TriggerWorld* world) const { delete world; }

namespace {

World& W() {
  auto& slot = Context().triggers;
  if (!slot) slot.reset(new TriggerWorld);
  return slot->world;
}

// floor(v / cell size) without the library floor; `inv` is 1 / cell size.
int64_t CellOf(float v, float inv) {
  float q = v * inv;
  auto i = static_cast<int64_t>(q);
  return q < static_cast<float>(i) ? i - 1 : i;
}

// Cells as large as the largest volume, so a volume covers a few cells and a body looks in a
// few; larger when the volumes spread so far that the grid would pass 64k cells.
void BuildGrid(World& w) {
  Grid& g = w.grid;
  g.cells.clear();
  g.entries.clear();
  w.seen.assign(w.volumes.size(), 0);
  w.stamp = 0;
  w.gridDirty = false;
  g.width = g.depth = 0;
  if (w.volumes.empty()) return;
  float size = 0.5f;
  Bounds all = w.volumes[0].bounds;
  for (const Entry& v : w.volumes) {
    size = std::max({size, v.bounds.max.x - v.bounds.min.x, v.bounds.max.z - v.bounds.min.z});
    all.min.x = std::min(all.min.x, v.bounds.min.x);
    all.max.x = std::max(all.max.x, v.bounds.max.x);
    all.min.z = std::min(all.min.z, v.bounds.min.z);
    all.max.z = std::max(all.max.z, v.bounds.max.z);
  }
  while ((static_cast<double>(all.max.x - all.min.x) / size + 2) * (static_cast<double>(all.max.z - all.min.z) / size + 2) >
         65536) {
    size *= 2;
  }
  g.inv = 1.0f / size;
  g.x0 = CellOf(all.min.x, g.inv);
  g.z0 = CellOf(all.min.z, g.inv);
  g.width = CellOf(all.max.x, g.inv) - g.x0 + 1;
  g.depth = CellOf(all.max.z, g.inv) - g.z0 + 1;
  g.cells.assign(static_cast<size_t>(g.width * g.depth), {0, 0});
  w.filing.clear();
  for (uint32_t i = 0; i < w.volumes.size(); ++i) {
    const Bounds& b = w.volumes[i].bounds;
    for (int64_t z = CellOf(b.min.z, g.inv); z <= CellOf(b.max.z, g.inv); ++z) {
      for (int64_t x = CellOf(b.min.x, g.inv); x <= CellOf(b.max.x, g.inv); ++x) {
        w.filing.emplace_back(static_cast<uint32_t>((z - g.z0) * g.width + (x - g.x0)), i);
      }
    }
  }
  std::sort(w.filing.begin(), w.filing.end());
  for (size_t k = 0; k < w.filing.size(); ++k) {
    Grid::Cell& cell = g.cells[w.filing[k].first];
    if (cell.count == 0) cell.begin = static_cast<uint32_t>(k);
    ++cell.count;
    g.entries.push_back(w.filing[k].second);
  }
}

// A sphere (its bounds a cube around it) against an unrotated box (its bounds): the distance
// from the centre to the nearest point of the box.
bool SphereInBounds(const Bounds& sphere, const Bounds& box) {
  Vector3 c = (sphere.min + sphere.max) * 0.5f;
  float r = (sphere.max.x - sphere.min.x) * 0.5f;
  Vector3 nearest{std::clamp(c.x, box.min.x, box.max.x), std::clamp(c.y, box.min.y, box.max.y),
                  std::clamp(c.z, box.min.z, box.max.z)};
  return (c - nearest).sqrMagnitude() <= r * r;
}

void Test(Entry& volume, Entry& body, std::vector<Pair>& out) {
  if (!volume.bounds.Intersects(body.bounds)) return;
  bool overlap = volume.axisAlignedBox && body.collider->shape() == Collider::Shape::Sphere
                     ? SphereInBounds(body.bounds, volume.bounds)
                     : volume.collider->Overlaps(*body.collider);
  if (!overlap) return;
  out.push_back({PhysicsInternal::RegistrationId(*volume.collider), PhysicsInternal::RegistrationId(*body.collider),
                 volume.collider, body.collider});
}

}  // namespace

// Volumes rarely move: the bounds of a root collider are measured again only when its pose or
// shape changed.
struct PhysicsCache {
  static Bounds Measure(Collider& c) {
    const Transform* t = c.transform();
    if (t->parent()) return c.worldBounds();
    Collider::Measured& m = c._measured;
    Vector3 p = t->localPosition(), s = t->localScale(), size = c.shapeSize();
    Quaternion q = t->localRotation();
    if (m.valid && p == m.position && q == m.rotation && s == m.scale && c.center == m.center && size == m.size) {
      return m.bounds;
    }
    m = {p, s, c.center, size, q, c.worldBounds(), true};
    return m.bounds;
  }
};

// A unit's sphere on a root object is the common case: no virtual call, no scale walk.
Bounds BodyBounds(const Collider& c) {
  const Transform* t = c.transform();
  if (c.shape() == Collider::Shape::Sphere && !t->parent() && c.center == Vector3::zero()) {
    float r = static_cast<const SphereCollider&>(c).radius * MaxAbs(t->localScale());
    Vector3 p = t->localPosition(), e{r, r, r};
    return {p - e, p + e};
  }
  return c.worldBounds();
}

bool Collider::Overlaps(const Collider& other) const {
  bool sphere = _shape == Shape::Sphere, otherSphere = other._shape == Shape::Sphere;
  if (sphere && otherSphere) {
    return SphereSphere(static_cast<const SphereCollider&>(*this), static_cast<const SphereCollider&>(other));
  }
  if (sphere) return SphereBox(static_cast<const SphereCollider&>(*this), static_cast<const BoxCollider&>(other));
  if (otherSphere) return SphereBox(static_cast<const SphereCollider&>(other), static_cast<const BoxCollider&>(*this));
  return BoxBox(static_cast<const BoxCollider&>(*this), static_cast<const BoxCollider&>(other));
}

void Collider::OnEnable() { Physics::Register(*this); }
void Collider::OnDisable() { Physics::Unregister(*this); }

void Collider::DeclareFields(FieldVisitor& fields) {
  fields("isTrigger", isTrigger);
  fields("center", center);
}

Vector3 SphereCollider::worldCenter() const {
  return center == Vector3::zero() ? transform()->position() : transform()->TransformPoint(center);
}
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
    Context().application.triggerPass = &PhysicsInternal::RunTriggerPass;
    w.installed = true;
  }
  if (c._registered) return;
  c._registered = true;
  c._registrationId = w.nextId++;
  c._measured.valid = false;
  (c.isTrigger ? w.volumes : w.bodies).push_back({&c, c.worldBounds(), false});
  w.gridDirty = true;
}

void Physics::Unregister(Collider& c) {
  if (!c._registered) return;
  World& w = W();
  c._registered = false;
  for (auto* list : {&w.volumes, &w.bodies}) {
    list->erase(std::remove_if(list->begin(), list->end(), [&](const Entry& e) { return e.collider == &c; }),
                list->end());
  }
  w.gridDirty = true;
  // Its overlaps end without an exit.
  w.overlaps.erase(std::remove_if(w.overlaps.begin(), w.overlaps.end(),
                                  [&](const Pair& p) { return p.volume == &c || p.body == &c; }),
                   w.overlaps.end());
}

// A collider whose isTrigger was switched after it was enabled changes lists.
bool MoveSwitched(std::vector<Entry>& from, std::vector<Entry>& to, bool wantTrigger) {
  bool moved = false;
  for (size_t i = 0; i < from.size();) {
    if (from[i].collider->isTrigger == wantTrigger) {
      to.push_back(from[i]);
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
      moved = true;
    } else {
      ++i;
    }
  }
  return moved;
}

void PhysicsInternal::RunTriggerPass() {
  World& w = W();
  if (MoveSwitched(w.bodies, w.volumes, true)) w.gridDirty = true;
  if (MoveSwitched(w.volumes, w.bodies, false)) w.gridDirty = true;
  if (w.volumes.empty() && w.overlaps.empty()) return;
  for (Entry& e : w.volumes) {
    Bounds before = e.bounds;
    e.bounds = PhysicsCache::Measure(*e.collider);
    e.axisAlignedBox =
        e.collider->shape() == Collider::Shape::Box && e.collider->transform()->rotation() == Quaternion::identity();
    if (!(e.bounds.min == before.min && e.bounds.max == before.max)) w.gridDirty = true;
  }
  if (w.gridDirty) BuildGrid(w);

  // Each body tests the volumes filed under the cells its bounds cover, each volume once.
  w.current.clear();
  const Grid& g = w.grid;
  for (size_t bi = 0; bi < w.bodies.size(); ++bi) {
    Entry& body = w.bodies[bi];
    if (bi + 2 < w.bodies.size()) {
      __builtin_prefetch(w.bodies[bi + 2].collider);
      __builtin_prefetch(w.bodies[bi + 2].collider->transform());
    }
    body.bounds = BodyBounds(*body.collider);  // bodies move: measured every frame
    const Bounds& b = body.bounds;
    int64_t xa = std::max<int64_t>(CellOf(b.min.x, g.inv) - g.x0, 0);
    int64_t xb = std::min<int64_t>(CellOf(b.max.x, g.inv) - g.x0, g.width - 1);
    int64_t za = std::max<int64_t>(CellOf(b.min.z, g.inv) - g.z0, 0);
    int64_t zb = std::min<int64_t>(CellOf(b.max.z, g.inv) - g.z0, g.depth - 1);
    if (xa > xb || za > zb) continue;  // off the volumes' ground
    if (++w.stamp == 0) {              // wrapped: no stale stamp may match
      std::fill(w.seen.begin(), w.seen.end(), 0);
      w.stamp = 1;
    }
    for (int64_t z = za; z <= zb; ++z) {
      for (int64_t x = xa; x <= xb; ++x) {
        const Grid::Cell& cell = g.cells[static_cast<size_t>(z * g.width + x)];
        for (uint32_t k = cell.begin; k < cell.begin + cell.count; ++k) {
          uint32_t v = g.entries[k];
          if (w.seen[v] == w.stamp) continue;
          w.seen[v] = w.stamp;
          Test(w.volumes[v], body, w.current);
        }
      }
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
    if (!volume || !body || !Registered(*volume) || !Registered(*body)) continue;
    EngineCore::DispatchTrigger(*volume->gameObject(), *body, w.events[k].enter);
  }
}

size_t Physics::volumeCount() { return W().volumes.size(); }
size_t Physics::bodyCount() { return W().bodies.size(); }
size_t Physics::overlapCount() { return W().overlaps.size(); }

}  // namespace Pelmora::Platform
