#include "platform/physics/collider_internal.h"

// The trigger pass, once per frame before Update.
//
// How overlaps are found: volumes rarely move, so their bounds are measured again only when a
// root volume's pose or shape changed, and they are filed in a ground grid
// (ground_grid_internal.h) that is rebuilt only when a volume moved, came or went. Bodies move,
// so each body is measured every frame. A unit's sphere far from every volume (most of them) is
// told so by one bit of the grid's occupancy map, looked up from its centre; any other body
// tests the volumes filed under the grid cells its bounds cover, each volume once: first the
// bounds, then the exact shape test (a sphere against an unrotated box straight from their
// bounds). Each overlap found is a (volume, body) pair. A collider whose isTrigger was switched
// since it was filed is noticed by the same loops; it changes lists and the search starts over.
//
// In which order events go out: this frame's pairs, sorted by (volume, body) registration order,
// are compared with last frame's. Every ended pair gives an exit, all exits first, then every new
// pair an enter, each in that order. They are delivered after the comparison, to the components
// of the volume's object; an event whose volume or body was switched off by an earlier moment of
// the same pass is dropped.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/engine_context_internal.h"
#include "platform/engine/engine_core_internal.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/physics/ground_grid_internal.h"

namespace Pelmora::Platform {

namespace {

struct Entry {
  Collider* collider;
  const Transform* transform;  // the collider's own, kept here so a body needs no walk to find it
  Bounds bounds;
  bool axisAlignedBox;  // a box volume whose world rotation is the identity: its bounds are the box
};

// A volume's entry also keeps the root pose and shape it was last measured at (kept here, not
// on the collider, so that a body's collider is small enough to read in one cache line).
struct VolumeEntry : Entry {
  struct Measured {
    Vector3 position, scale, center, size;
    Quaternion rotation;
    Bounds bounds;
    bool valid = false;
  } measured;
  VolumeEntry() = default;
  explicit VolumeEntry(const Entry& e) : Entry(e) {}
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
  std::vector<VolumeEntry> volumes;
  std::vector<Entry> bodies;
  std::vector<Pair> overlaps;  // sorted
  std::vector<Pair> current;   // scratch
  std::vector<TriggerEvent> events;
  GroundGrid grid;
  std::vector<Bounds> volumeBounds;  // scratch for building the grid
  std::vector<uint32_t> seen;  // per volume: the stamp of the body test that last saw it
  uint32_t stamp = 0;
  bool gridDirty = true;
  uint64_t nextId = 1;
  bool installed = false;
};

}  // namespace

// The engine's state holds the world (see engine_context_internal.h); the engine's Reset drops it.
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

void BuildGrid(World& w) {
  w.volumeBounds.clear();
  for (const Entry& v : w.volumes) w.volumeBounds.push_back(v.bounds);
  w.grid.Build(w.volumeBounds);
  w.seen.assign(w.volumes.size(), 0);
  w.stamp = 0;
  w.gridDirty = false;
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
static Bounds MeasureVolume(VolumeEntry& e) {
  const Collider& c = *e.collider;
  const Transform* t = e.transform;
  if (t->parent()) return c.worldBounds();
  VolumeEntry::Measured& m = e.measured;
  Vector3 p = t->localPosition(), s = t->localScale(), size = c.shapeSize();
  Quaternion q = t->localRotation();
  if (m.valid && p == m.position && q == m.rotation && s == m.scale && c.center == m.center && size == m.size) {
    return m.bounds;
  }
  m = {p, s, c.center, size, q, c.worldBounds(), true};
  return m.bounds;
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
  Entry e{&c, c.transform(), c.worldBounds(), false};
  if (c.isTrigger) {
    w.volumes.emplace_back(e);
  } else {
    w.bodies.push_back(e);
  }
  w.gridDirty = true;
}

void Physics::Unregister(Collider& c) {
  if (!c._registered) return;
  World& w = W();
  c._registered = false;
  auto drop = [&](auto& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.collider == &c; }), list.end());
  };
  drop(w.volumes);
  drop(w.bodies);
  w.gridDirty = true;
  // Its overlaps end without an exit.
  w.overlaps.erase(std::remove_if(w.overlaps.begin(), w.overlaps.end(),
                                  [&](const Pair& p) { return p.volume == &c || p.body == &c; }),
                   w.overlaps.end());
}

// A collider whose isTrigger was switched after it was enabled changes lists.
// (A volume's measured pose stays behind: a body made a volume is measured afresh.)
template <class From, class To>
static bool MoveSwitched(std::vector<From>& from, std::vector<To>& to, bool wantTrigger) {
  bool moved = false;
  for (size_t i = 0; i < from.size();) {
    if (from[i].collider->isTrigger == wantTrigger) {
      to.emplace_back(static_cast<const Entry&>(from[i]));
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
      moved = true;
    } else {
      ++i;
    }
  }
  return moved;
}

// This frame's overlaps into w.current; false, with nothing found, when a collider turned out to
// have been switched to or from a trigger since it was filed (the caller moves it and asks again).
static bool FindOverlaps(World& w) {
  for (VolumeEntry& e : w.volumes) {
    if (!e.collider->isTrigger) return false;
    Bounds before = e.bounds;
    e.bounds = MeasureVolume(e);
    e.axisAlignedBox = e.collider->shape() == Collider::Shape::Box && e.transform->rotation() == Quaternion::identity();
    if (!(e.bounds.min == before.min && e.bounds.max == before.max)) w.gridDirty = true;
  }
  if (w.gridDirty) BuildGrid(w);

  // Each body tests the volumes filed under the cells its bounds cover, each volume once; most
  // bodies are nowhere near a volume, which one look-up in the grid's occupancy tells.
  w.current.clear();
  const GroundGrid& g = w.grid;
  const size_t n = w.bodies.size();
  for (size_t bi = 0; bi < n; ++bi) {
    Entry& body = w.bodies[bi];
    if (bi + 8 < n) {
      __builtin_prefetch(w.bodies[bi + 8].collider);
      __builtin_prefetch(w.bodies[bi + 8].transform);
    }
    // Bodies move: measured every frame. A unit's sphere on a root object is the common case:
    // no virtual call, no scale walk, and rejected from its centre alone when far from volumes.
    const Collider& c = *body.collider;
    if (c.isTrigger) return false;
    const Transform* t = body.transform;
    if (c.shape() == Collider::Shape::Sphere && !t->parent() && c.center == Vector3::zero()) {
      Vector3 p = t->localPosition(), s = t->localScale();
      float r = static_cast<const SphereCollider&>(c).radius *
                std::max(std::max(std::fabs(s.x), std::fabs(s.y)), std::fabs(s.z));
      if (r <= g.clearance() && g.NothingNear(p.x, p.z)) continue;
      body.bounds = {p - Vector3{r, r, r}, p + Vector3{r, r, r}};
    } else {
      body.bounds = c.worldBounds();
    }
    GroundGrid::Span span = g.CellsOf(body.bounds);
    if (span.empty()) continue;  // off the volumes' ground
    if (++w.stamp == 0) {        // wrapped: no stale stamp may match
      std::fill(w.seen.begin(), w.seen.end(), 0);
      w.stamp = 1;
    }
    for (int64_t z = span.za; z <= span.zb; ++z) {
      for (int64_t x = span.xa; x <= span.xb; ++x) {
        const GroundGrid::Cell& cell = g.cell(x, z);
        for (uint32_t k = cell.begin; k < cell.begin + cell.count; ++k) {
          uint32_t v = g.volumeAt(k);
          if (w.seen[v] == w.stamp) continue;
          w.seen[v] = w.stamp;
          Test(w.volumes[v], body, w.current);
        }
      }
    }
  }
  return true;
}

void PhysicsInternal::RunTriggerPass() {
  World& w = W();
  if (w.volumes.empty() && w.overlaps.empty()) {
    // Nothing to test, unless a body became a volume.
    if (!MoveSwitched(w.bodies, w.volumes, true)) return;
    w.gridDirty = true;
  }
  while (!FindOverlaps(w)) {
    MoveSwitched(w.bodies, w.volumes, true);
    MoveSwitched(w.volumes, w.bodies, false);
    w.gridDirty = true;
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
