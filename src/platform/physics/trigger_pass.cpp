#include "platform/physics/collider_internal.h"

// The trigger pass, once per frame before Update.
//
// How overlaps are found: the pass keeps its own copy of what it reads, told of every change as
// it happens, so that a frame reads little beyond one compact array. Bodies move: each body's
// world position and scale sit in its slot, written by Transform's setters as the unit moves
// (see PoseChanged); the collider's own fields (isTrigger, centre, radius, size) are read again
// only after one of them was written (see ColliderField), and a switch of isTrigger is found
// then: the collider changes lists. Volumes rarely move: their bounds are measured again only
// after a pose at or above one changed or a shape field did, and they are filed in a ground grid
// (ground_grid_internal.h) that is rebuilt only when a volume moved, came or went.
// A sphere body (the units) keeps an anchor: the place where it was last tested against the
// grid, the two volumes nearest it and how far it may travel from there before it could reach
// any other; until it has travelled that far (or its radius changed, or the grid was rebuilt)
// it tests those two alone, and most bodies, far from every volume, none. Any other body, or one
// that went past its reach, tests the volumes filed under the grid cells its bounds cover, each
// volume once: first the bounds, then the exact shape test (a sphere against an unrotated box
// straight from their bounds). Each overlap found is a (volume, body) pair.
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

// Where a body is and how far it may go: all the pass reads of most bodies in a frame, in one
// compact array beside the body slots (the same index).
struct BodyPlace {
  Vector3 position;  // a mirrored body's world position, written by Transform
  float r = 0;       // a mirrored sphere's world radius: radius * scale
  // Within `reach` of (anchorX, anchorZ) along x and along z, the sphere touches no volume's
  // bounds but those of `nearest` (volume indices, or GroundGrid::kNone). Negative when unknown
  // and for any body but a mirrored sphere on its object's origin; made so when its radius, its
  // scale or its centre changes, or the grid is built again.
  float anchorX = 0, anchorZ = 0, reach = -1;
  uint32_t nearest[2] = {GroundGrid::kNone, GroundGrid::kNone};
};

// The rest of a body, read when it is near a volume.
struct BodySlot {
  Collider* collider;
  Transform* transform;  // the collider's own
  uint64_t id;           // the collider's registration id
  // A sphere on an object that carries no other mirrored body: its place's `position` and its
  // `scale` are kept equal to the object's world position and the largest axis of its world
  // scale by Transform.
  bool mirrored = false;
  // The collider's own fields as last read (after any write to them, see ColliderField): a
  // sphere's `radius`, and whether its `center` is the object's origin.
  bool centred = false;
  float radius = 0;
  float scale = 1;
};

struct VolumeEntry {
  Collider* collider;
  uint64_t id;  // the collider's registration id
  const Transform* transform;
  Bounds bounds;
  bool axisAlignedBox = false;  // a box whose world rotation is the identity: its bounds are the box
  // The shape fields the bounds were measured with; measured false until the first measure.
  bool measured = false;
  Vector3 center, size;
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
  std::vector<BodySlot> bodies;
  std::vector<BodyPlace> places;  // by body index
  std::vector<Pair> overlaps;     // sorted
  std::vector<Pair> current;      // scratch
  std::vector<TriggerEvent> events;
  std::vector<size_t> enters;  // scratch: indices of this frame's new pairs
  GroundGrid grid;
  std::vector<Bounds> volumeBounds;  // scratch for building the grid
  std::vector<uint32_t> seen;        // per volume: the stamp of the body test that last saw it
  uint32_t stamp = 0;
  bool gridDirty = true;
  bool volumesMoved = true;       // a pose at or above a volume changed since the last pass
  bool volumesUnmeasured = true;  // a volume waits for its first measure, or its shape changed
  bool fieldsWritten = true;      // a collider's field may have been written since the last pass
  bool posesWritten = false;      // a watched pose may have been written past its setters
  uint64_t nextId = 1;
  bool installed = false;
};

}  // namespace

// The engine's state holds the world (see engine_context_internal.h); the engine's Reset drops it.
struct TriggerWorld {
  World world;
};
void TriggerWorldDeleter::operator()(TriggerWorld* world) const {
  // Colliders still registered (normally none: scenes unload first) stop being watched.
  for (BodySlot& b : world->world.bodies) {
    if (!b.mirrored) continue;
    PhysicsInternal::MirrorSlot(*b.transform) = 0;
    PhysicsInternal::Mirror(*b.transform) = nullptr;
  }
  delete world;
}

namespace {

World& W() {
  auto& slot = Context().triggers;
  if (!slot) slot.reset(new TriggerWorld);
  return slot->world;
}

void BuildGrid(World& w) {
  w.volumeBounds.clear();
  for (const VolumeEntry& v : w.volumes) w.volumeBounds.push_back(v.bounds);
  w.grid.Build(w.volumeBounds);
  w.seen.assign(w.volumes.size(), 0);
  w.stamp = 0;
  w.gridDirty = false;
  for (BodyPlace& p : w.places) p.reach = -1;  // measured against the old volumes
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

void Test(const VolumeEntry& volume, const BodySlot& body, bool sphere, const Bounds& bounds, std::vector<Pair>& out) {
  if (!volume.bounds.Intersects(bounds)) return;
  bool overlap = volume.axisAlignedBox && sphere ? SphereInBounds(bounds, volume.bounds)
                                                 : volume.collider->Overlaps(*body.collider);
  if (!overlap) return;
  out.push_back({volume.id, body.id, volume.collider, body.collider});
}

// The pass's watch fields of a transform (see Transform::_bodySlot).
uint32_t& SlotOf(Transform& t) { return PhysicsInternal::MirrorSlot(t); }
Vector3*& MirrorOf(Transform& t) { return PhysicsInternal::Mirror(t); }
uint32_t& BodiesBelow(Transform& t) { return PhysicsInternal::BodiesBelow(t); }
uint32_t& VolumesBelow(Transform& t) { return PhysicsInternal::VolumesBelow(t); }

// The largest axis of a scale, as SphereCollider::ScaledRadius takes it.
float LargestAxis(Vector3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

}  // namespace

// What the pass watches in a transform, added or taken away on it and every ancestor.
static void WatchBodyBelow(Transform* from, int delta) {
  for (Transform* t = from; t; t = t->parent()) BodiesBelow(*t) += static_cast<uint32_t>(delta);
}
static void WatchVolumeAt(Transform* from, int delta) {
  for (Transform* t = from; t; t = t->parent()) VolumesBelow(*t) += static_cast<uint32_t>(delta);
}

// A body's world radius, after its radius or its scale changed; a new one forgets the anchor.
static void SetRadius(BodySlot& b, BodyPlace& p) {
  float r = b.radius * b.scale;
  if (!(r == p.r)) p.reach = -1;
  p.r = r;
}

// A mirrored body's scale.
static void SetScale(BodySlot& b, BodyPlace& p, float scale) {
  b.scale = scale;
  SetRadius(b, p);
}

// A body's own fields, into its slot.
static void ReadFields(BodySlot& b, BodyPlace& p) {
  const Collider& c = *b.collider;
  bool centred = Vector3(c.center) == Vector3::zero();
  if (!centred) p.reach = -1;
  b.centred = centred;
  b.radius =
      c.shape() == Collider::Shape::Sphere ? static_cast<float>(static_cast<const SphereCollider&>(c).radius) : 0;
  SetRadius(b, p);
}

static void AddBody(World& w, Collider& c) {
  BodySlot b;
  BodyPlace p;
  b.collider = &c;
  b.id = PhysicsInternal::RegistrationId(c);
  b.transform = c.transform();
  Transform* t = b.transform;
  if (c.shape() == Collider::Shape::Sphere && SlotOf(*t) == 0) {
    b.mirrored = true;
    p.position = t->position();
    b.scale = LargestAxis(t->lossyScale());
    SlotOf(*t) = static_cast<uint32_t>(w.bodies.size() + 1);
    WatchBodyBelow(t->parent(), 1);
  }
  ReadFields(b, p);
  p.reach = -1;
  w.bodies.push_back(b);
  const BodyPlace* before = w.places.data();
  w.places.push_back(p);
  if (w.places.data() != before) {
    for (size_t i = 0; i < w.bodies.size(); ++i) {  // moved: every mirror follows
      if (w.bodies[i].mirrored) MirrorOf(*w.bodies[i].transform) = &w.places[i].position;
    }
  } else if (b.mirrored) {
    MirrorOf(*t) = &w.places.back().position;
  }
}

// Takes the body at `i` out; the last one takes its slot.
static void RemoveBody(World& w, size_t i) {
  BodySlot& b = w.bodies[i];
  if (b.mirrored) {
    SlotOf(*b.transform) = 0;
    MirrorOf(*b.transform) = nullptr;
    WatchBodyBelow(b.transform->parent(), -1);
  }
  if (i + 1 != w.bodies.size()) {
    b = w.bodies.back();
    w.places[i] = w.places.back();
    if (b.mirrored) {
      SlotOf(*b.transform) = static_cast<uint32_t>(i + 1);
      MirrorOf(*b.transform) = &w.places[i].position;
    }
  }
  w.bodies.pop_back();
  w.places.pop_back();
}

static void AddVolume(World& w, Collider& c) {
  VolumeEntry e;
  e.collider = &c;
  e.id = PhysicsInternal::RegistrationId(c);
  e.transform = c.transform();
  e.bounds = c.worldBounds();
  w.volumes.push_back(e);
  w.volumesUnmeasured = true;
  WatchVolumeAt(c.transform(), 1);
  w.gridDirty = true;
}

static void RemoveVolume(World& w, size_t i) {
  WatchVolumeAt(w.volumes[i].collider->transform(), -1);
  w.volumes.erase(w.volumes.begin() + static_cast<std::ptrdiff_t>(i));
  w.gridDirty = true;
}

// A mirrored body on `t` takes its new place; what hangs below follows.
static void Follow(World& w, Transform& t) {
  if (SlotOf(t)) {
    size_t i = SlotOf(t) - 1;
    if (i < w.bodies.size() && w.bodies[i].transform == &t && w.bodies[i].mirrored) {
      w.places[i].position = t.position();
      SetScale(w.bodies[i], w.places[i], LargestAxis(t.lossyScale()));
    } else {
      SlotOf(t) = 0;  // left over from a world that was dropped
      MirrorOf(t) = nullptr;
    }
  }
  if (VolumesBelow(t)) w.volumesMoved = true;
  if (BodiesBelow(t)) {
    for (Transform* child : t.children()) {
      if (SlotOf(*child) | BodiesBelow(*child)) Follow(w, *child);
    }
  }
}

void PhysicsInternal::PoseChanged(Transform& t) {
  auto& slot = Context().triggers;
  if (!slot) {
    SlotOf(t) = 0;  // left over from a world that was dropped
    MirrorOf(t) = nullptr;
    return;
  }
  Follow(slot->world, t);
}

void PhysicsInternal::PoseFieldsDeclared() {
  if (auto& slot = Context().triggers) slot->world.posesWritten = true;
}

void Detail::ColliderFieldWritten() {
  if (auto& slot = Context().triggers) slot->world.fieldsWritten = true;
}

// A volume's bounds, measured again when a pose at or above it changed or its shape fields did.
static void MeasureVolume(VolumeEntry& e) {
  const Collider& c = *e.collider;
  e.bounds = c.worldBounds();
  e.axisAlignedBox = c.shape() == Collider::Shape::Box && e.transform->rotation() == Quaternion::identity();
  e.center = c.center;
  e.size = c.shapeSize();
  e.measured = true;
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
  if (c.isTrigger) {
    AddVolume(w, c);
  } else {
    AddBody(w, c);
  }
}

void Physics::Unregister(Collider& c) {
  if (!c._registered) return;
  World& w = W();
  c._registered = false;
  for (size_t i = 0; i < w.volumes.size(); ++i) {
    if (w.volumes[i].collider == &c) RemoveVolume(w, i--);
  }
  Transform* t = c.transform();
  size_t at = SlotOf(*t) - 1;  // the mirrored slot of its object, when it is that one
  if (SlotOf(*t) && at < w.bodies.size() && w.bodies[at].collider == &c) {
    RemoveBody(w, at);
  } else {
    for (size_t i = 0; i < w.bodies.size(); ++i) {
      if (w.bodies[i].collider == &c) RemoveBody(w, i--);
    }
  }
  // Its overlaps end without an exit.
  w.overlaps.erase(std::remove_if(w.overlaps.begin(), w.overlaps.end(),
                                  [&](const Pair& p) { return p.volume == &c || p.body == &c; }),
                   w.overlaps.end());
}

// After a collider's field was written: every collider's fields are read again. One whose
// isTrigger was switched after it was enabled changes lists (a body made a volume is measured
// afresh); a body's slot takes its radius and centre; a volume whose shape changed is measured
// again.
static void ReadAllFields(World& w) {
  for (size_t i = 0; i < w.bodies.size(); ++i) {
    BodySlot& b = w.bodies[i];
    if (b.collider->isTrigger) {
      Collider& c = *b.collider;
      RemoveBody(w, i--);
      AddVolume(w, c);
      continue;
    }
    ReadFields(b, w.places[i]);
  }
  for (size_t i = 0; i < w.volumes.size(); ++i) {
    VolumeEntry& e = w.volumes[i];
    Collider& c = *e.collider;
    if (!c.isTrigger) {
      RemoveVolume(w, i--);
      AddBody(w, c);
      continue;
    }
    if (!(Vector3(c.center) == e.center && c.shapeSize() == e.size)) {
      e.measured = false;
      w.volumesUnmeasured = true;
    }
  }
  w.fieldsWritten = false;
}

// After a watched pose was written past its setters: every mirrored body takes its place again
// and every volume is measured again.
static void ReadAllPoses(World& w) {
  for (size_t i = 0; i < w.bodies.size(); ++i) {
    BodySlot& b = w.bodies[i];
    if (!b.mirrored) continue;
    w.places[i].position = b.transform->position();
    SetScale(b, w.places[i], LargestAxis(b.transform->lossyScale()));
  }
  w.volumesMoved = true;
  w.posesWritten = false;
}

// This frame's overlaps into w.current.
static void FindOverlaps(World& w) {
  if (w.volumesMoved || w.volumesUnmeasured) {
    for (VolumeEntry& e : w.volumes) {
      if (!w.volumesMoved && e.measured) continue;
      Bounds before = e.bounds;
      MeasureVolume(e);
      if (!(e.bounds.min == before.min && e.bounds.max == before.max)) w.gridDirty = true;
    }
    w.volumesMoved = w.volumesUnmeasured = false;
  }
  if (w.gridDirty) BuildGrid(w);

  // Each body tests the volumes filed under the cells its bounds cover, each volume once; most
  // bodies are far from every volume, which their anchor tells without a look-up.
  w.current.clear();
  const GroundGrid& g = w.grid;
  const size_t n = w.bodies.size();
  for (size_t bi = 0; bi < n; ++bi) {
    // A unit's sphere is the common case: while it stays within reach of its anchor, its place
    // tells all, and only the volumes nearest that anchor can be touched.
    BodyPlace& place = w.places[bi];
    const Vector3 p = place.position;
    if (std::max(std::fabs(p.x - place.anchorX), std::fabs(p.z - place.anchorZ)) < place.reach) {
      if (place.nearest[0] != GroundGrid::kNone) {
        const float r = place.r;
        const Bounds bounds{p - Vector3{r, r, r}, p + Vector3{r, r, r}};
        for (uint32_t v : place.nearest) {
          if (v != GroundGrid::kNone) Test(w.volumes[v], w.bodies[bi], true, bounds, w.current);
        }
      }
      continue;
    }
    BodySlot& body = w.bodies[bi];
    Collider& c = *body.collider;
    const bool sphere = body.mirrored && body.centred;
    Bounds bounds;
    if (sphere) {
      const float r = place.r;
      bounds = {p - Vector3{r, r, r}, p + Vector3{r, r, r}};
    } else {
      bounds = c.worldBounds();
    }
    GroundGrid::Span span = g.CellsOf(bounds);
    if (!span.empty()) {     // on the volumes' ground
      if (++w.stamp == 0) {  // wrapped: no stale stamp may match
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
            Test(w.volumes[v], body, sphere || c.shape() == Collider::Shape::Sphere, bounds, w.current);
          }
        }
      }
    }
    if (sphere) {
      // How far it may go from here and touch no other volume than the nearest two: the clear
      // distance less its radius, less a margin that covers the rounding of the bounds and of
      // this test (relative 1e-5, where floats round at 6e-8).
      const float r = place.r;
      GroundGrid::Surroundings around = g.Around(p.x, p.z);
      double margin = 1e-5 * (1.0 + std::fabs(p.x) + std::fabs(p.z) + std::fabs(r) + around.clear);
      place.anchorX = p.x;
      place.anchorZ = p.z;
      place.reach = static_cast<float>(around.clear - static_cast<double>(r) - margin);
      place.nearest[0] = around.nearest[0];
      place.nearest[1] = around.nearest[1];
    }
  }
}

void PhysicsInternal::RunTriggerPass() {
  World& w = W();
  if (w.fieldsWritten) ReadAllFields(w);
  if (w.posesWritten) ReadAllPoses(w);
  if (w.volumes.empty() && w.overlaps.empty()) return;  // nothing to test
  FindOverlaps(w);
  std::sort(w.current.begin(), w.current.end());

  // Diff with the last frame: exits first, then enters, each in registration order; one merge
  // of the two sorted lists, the enters held back until every exit is out.
  w.events.clear();
  w.enters.clear();
  const std::vector<Pair>& before = w.overlaps;
  const std::vector<Pair>& now = w.current;
  size_t a = 0, b = 0;
  while (a < before.size() && b < now.size()) {
    if (before[a] < now[b]) {
      w.events.push_back({before[a].volume, before[a].body, false});
      ++a;
    } else if (now[b] < before[a]) {
      w.enters.push_back(b++);
    } else {
      ++a;
      ++b;
    }
  }
  for (; a < before.size(); ++a) w.events.push_back({before[a].volume, before[a].body, false});
  for (; b < now.size(); ++b) w.enters.push_back(b);
  for (size_t k : w.enters) w.events.push_back({now[k].volume, now[k].body, true});
  std::swap(w.overlaps, w.current);

  // A moment may switch colliders off: an event of a collider that is gone is dropped.
  for (size_t k = 0; k < w.events.size(); ++k) {
    Collider* volume = w.events[k].volume.Get();
    Collider* body = w.events[k].body.Get();
    if (!volume || !body || !Registered(*volume) || !Registered(*body)) continue;
    EngineCore::DispatchTrigger(*volume->gameObject(), *body, w.events[k].enter);
  }
}

bool Physics::Overlapping(const Collider& volume, const Collider& body) {
  const World& w = W();
  const Pair key{volume._registrationId, body._registrationId, nullptr, nullptr};
  return std::binary_search(w.overlaps.begin(), w.overlaps.end(), key);
}

void Physics::BodiesOverlapping(const Collider& volume, std::vector<uint64_t>& bodies) {
  const World& w = W();
  bodies.clear();
  const Pair first{volume._registrationId, 0, nullptr, nullptr};
  for (auto at = std::lower_bound(w.overlaps.begin(), w.overlaps.end(), first);
       at != w.overlaps.end() && at->volumeId == volume._registrationId; ++at)
    bodies.push_back(at->bodyId);
}

void Physics::SetOverlapping(Collider& volume, Collider& body, bool overlapping) {
  if (!volume._registered || !body._registered) return;
  World& w = W();
  const Pair key{volume._registrationId, body._registrationId, &volume, &body};
  auto at = std::lower_bound(w.overlaps.begin(), w.overlaps.end(), key);
  const bool held = at != w.overlaps.end() && *at == key;
  if (overlapping && !held) w.overlaps.insert(at, key);
  if (!overlapping && held) w.overlaps.erase(at);
}

void Physics::SendTrigger(Collider& volume, Collider& body, bool enter) {
  if (!volume._registered || !body._registered || !volume.gameObject()) return;
  EngineCore::DispatchTrigger(*volume.gameObject(), body, enter);
}

namespace {
// Whether the segment from `a` to `b` passes through `box` (its slabs, axis by axis).
bool SegmentMeets(Vector3 a, Vector3 b, const Bounds& box) {
  const double from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
  const double lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
  double enter = 0, exit = 1;
  for (int i = 0; i < 3; ++i) {
    const double d = to[i] - from[i];
    if (d == 0) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    double t0 = (lo[i] - from[i]) / d, t1 = (hi[i] - from[i]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  return true;
}
}  // namespace

void Physics::VolumesNear(Vector3 a, Vector3 b, float reach, std::vector<Collider*>& out) {
  out.clear();
  const Vector3 widen{reach, reach, reach};
  for (const VolumeEntry& e : W().volumes) {
    const Bounds bounds = e.collider->worldBounds();
    if (SegmentMeets(a, b, {bounds.min - widen, bounds.max + widen})) out.push_back(e.collider);
  }
  std::sort(out.begin(), out.end(),
            [](const Collider* x, const Collider* y) { return x->_registrationId < y->_registrationId; });
}

bool Physics::WouldOverlap(const std::vector<Collider*>& volumes, const std::vector<Vector3>& centers, float radius,
                           std::vector<uint64_t>& overlaps) {
  const World& w = W();
  if (volumes.size() > 64 || w.volumesMoved || w.volumesUnmeasured || w.fieldsWritten || w.posesWritten) return false;
  std::vector<const VolumeEntry*> entries;
  for (const Collider* volume : volumes) {
    auto e = std::find_if(w.volumes.begin(), w.volumes.end(), [&](const VolumeEntry& v) { return v.collider == volume; });
    if (e == w.volumes.end() || !e->measured) return false;
    entries.push_back(&*e);
  }
  overlaps.assign(centers.size(), 0);
  for (size_t j = 0; j < centers.size(); ++j) {
    // The pass's own test of a sphere body on its object's origin (see Test).
    const Vector3 c = centers[j];
    const Bounds bounds{c - Vector3{radius, radius, radius}, c + Vector3{radius, radius, radius}};
    for (size_t i = 0; i < entries.size(); ++i) {
      const VolumeEntry& e = *entries[i];
      if (!e.bounds.Intersects(bounds)) continue;
      if (e.axisAlignedBox ? SphereInBounds(bounds, e.bounds) : e.collider->OverlapsSphere(c, radius))
        overlaps[j] |= uint64_t{1} << i;
    }
  }
  return true;
}

size_t Physics::volumeCount() { return W().volumes.size(); }
size_t Physics::bodyCount() { return W().bodies.size(); }
size_t Physics::overlapCount() { return W().overlaps.size(); }

}  // namespace Pelmora::Platform
