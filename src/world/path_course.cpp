#include "world/path_course.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/kept_by_bytes.h"
#include "platform/physics/collider.h"
#include "world/path_speed_by_time.h"

namespace Pelmora::Away {

using namespace Platform;

namespace {

// A volume as the trigger pass tests a sphere of the unit's radius against it.
struct Volume {
  bool box = false;
  Vector3 center;
  float reach = 0;  // sphere: both radii together
  Vector3 half;     // box: half extents
  Vector3 axis[3];  // box: its axes
  float unitRadius = 0;

  bool Holds(Vector3 p) const {
    if (!box) return (p - center).sqrMagnitude() <= reach * reach;
    Vector3 d = p - center;
    Vector3 closest = center;
    const float h[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) closest += axis[i] * std::clamp(Vector3::Dot(d, axis[i]), -h[i], h[i]);
    return (p - closest).sqrMagnitude() <= unitRadius * unitRadius;
  }
  // A bound on the distance from the center at which the unit can overlap.
  float Extent() const { return box ? half.magnitude() + unitRadius : reach; }
};

// The volume of a trigger collider (a sphere or a box, enabled and active).
bool VolumeOf(const Collider& collider, float unitRadius, Volume& v) {
  if (!collider.isTrigger || !collider.enabled() || !collider.gameObject() ||
      !collider.gameObject()->activeInHierarchy())
    return false;
  v.unitRadius = unitRadius;
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    v.center = sphere->worldCenter();
    v.reach = sphere->worldRadius() + unitRadius;
    return true;
  }
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    v.box = true;
    v.center = box->worldCenter();
    v.half = box->worldHalfExtents();
    Quaternion q = box->worldRotation();
    v.axis[0] = q * Vector3::right();
    v.axis[1] = q * Vector3::up();
    v.axis[2] = q * Vector3::forward();
    return true;
  }
  return false;
}

bool VolumeOf(const PathPoint& point, float unitRadius, Volume& v) {
  GameObject* go = point.gameObject();
  if (!go || !go->activeInHierarchy()) return false;
  if (auto* sphere = go->GetComponent<SphereCollider>(); sphere && sphere->isTrigger && sphere->enabled())
    return VolumeOf(*sphere, unitRadius, v);
  if (auto* box = go->GetComponent<BoxCollider>(); box && box->isTrigger && box->enabled())
    return VolumeOf(*box, unitRadius, v);
  return false;
}

// The stretches of the path (sampled at `at`, places `places`) that lie in `v`, refined to the
// place's own float precision.
std::vector<PathCourse::Stretch> StretchesIn(const PathSpline& path, const Volume& v, const std::vector<float>& at,
                                             const std::vector<Vector3>& places, double length) {
  std::vector<PathCourse::Stretch> out;
  const size_t n = at.size();
  std::vector<bool> inside(n);
  const float extent = v.Extent() + 1.0f;
  bool any = false, all = true;
  for (size_t i = 0; i < n; ++i) {
    inside[i] = (places[i] - v.center).sqrMagnitude() <= extent * extent && v.Holds(places[i]);
    any = any || inside[i];
    all = all && inside[i];
  }
  if (!any) return out;
  if (all) {
    out.push_back({0, length, 0});
    return out;
  }
  // The first distance at which holding changes between two samples.
  auto edge = [&](float from, float to, bool wasInside) {
    for (int k = 0; k < 40 && to - from > 0; ++k) {
      float mid = from + (to - from) * 0.5f;
      if (mid <= from || mid >= to) break;
      (v.Holds(path.GetPointAtDistance(mid)) == wasInside ? from : to) = mid;
    }
    return static_cast<double>(to);
  };
  std::vector<double> enters, exits;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    float from = at[i], to = j == 0 ? static_cast<float>(length) : at[j];
    if (!inside[i] && inside[j]) enters.push_back(edge(from, to, false));
    if (inside[i] && !inside[j]) exits.push_back(edge(from, to, true));
  }
  // Pair each enter with the first exit after it along the loop.
  std::sort(exits.begin(), exits.end());
  for (double e : enters) {
    auto it = std::upper_bound(exits.begin(), exits.end(), e);
    double x = it != exits.end() ? *it : exits.front();
    double enter = e >= length ? 0 : e, exit = x >= length ? 0 : x;
    out.push_back({enter, exit, 0});
  }
  return out;
}

}  // namespace

namespace {
// The sampled path's vertices, where the unit's place is exact.
void Samples(const PathSpline& path, std::vector<float>& at, std::vector<Vector3>& places) {
  const size_t n = std::max<size_t>(path.vertexCount(), 2) - 1;
  at.resize(n);
  places.resize(n);
  const float step = path.length() / static_cast<float>(n);
  for (size_t i = 0; i < n; ++i) {
    at[i] = static_cast<float>(i) * step;
    places[i] = path.GetPointAtDistance(at[i]);
  }
}
}  // namespace

namespace {
// The stretches of the track's closed path inside `v` (none when there is no volume).
std::vector<PathCourse::Stretch> StretchesOfVolume(const TrackPath& track, bool found, const Volume& v) {
  const PathSpline* path = track.Path();
  if (!found || !path || !path->isClosed() || !(path->length() > 0)) return {};
  std::vector<float> at;
  std::vector<Vector3> places;
  Samples(*path, at, places);
  return StretchesIn(*path, v, at, places, path->length());
}
}  // namespace

std::vector<PathCourse::Stretch> StretchesOf(const TrackPath& track, const PathPoint& point, float unitRadius) {
  Volume v;
  const bool found = VolumeOf(point, unitRadius, v);
  return StretchesOfVolume(track, found, v);
}

std::vector<PathCourse::Stretch> StretchesOf(const TrackPath& track, const Collider& volume, float unitRadius) {
  Volume v;
  const bool found = VolumeOf(volume, unitRadius, v);
  return StretchesOfVolume(track, found, v);
}

namespace {

// Where a path's places lie is a function of its sampling and of the poses from its object up to
// the root, and the stretches of a volume on it a function of those and of the volume: they are
// kept for the process by the bytes of those inputs (a long game comes round to each village
// again, whose scene is built anew). Some hundred kilobytes for the default villages.
using Stretches = std::vector<std::pair<double, double>>;
KeptByBytes<Stretches>& KeptStretches() {
  static KeptByBytes<Stretches> kept(size_t{4} << 20);
  return kept;
}

void Put(std::string& key, float f) { key.append(reinterpret_cast<const char*>(&f), sizeof f); }
void Put(std::string& key, Vector3 v) {
  Put(key, v.x);
  Put(key, v.y);
  Put(key, v.z);
}

// The bytes the places of `path` are a function of.
std::string PlacesKey(const PathSpline& path) {
  std::string key = path.samplingKey();
  for (const Transform* t = path.transform(); t; t = t->parent()) {
    const Quaternion q = t->localRotation();
    Put(key, t->localPosition());
    Put(key, Vector3{q.x, q.y, q.z});
    Put(key, q.w);
    Put(key, t->localScale());
  }
  return key;
}

// And of a volume tested against a unit (a sphere's by its reach, a box's by its extents).
void PutVolume(std::string& key, const Volume& v) {
  key.push_back(v.box ? 'b' : 's');
  Put(key, v.center);
  Put(key, v.unitRadius);
  if (!v.box) {
    Put(key, v.reach);
    return;
  }
  Put(key, v.half);
  for (const Vector3& axis : v.axis) Put(key, axis);
}

}  // namespace

std::vector<PointVolume> PointVolumesOf(const TrackPath& track, float unitRadius,
                                        const std::function<bool(const PathPoint&, const Collider&)>& take) {
  std::vector<PointVolume> out;
  const PathSpline* path = track.Path();
  const bool walkable = path && path->isClosed() && path->length() > 0;
  // The path sampled once for all its points (and only when a volume's stretches are not kept).
  std::vector<float> at;
  std::vector<Vector3> places;
  std::string placesKey;
  KeptByBytes<Stretches>& kept = KeptStretches();
  for (const auto& ref : track.pathPoints) {
    PathPoint* point = ref.Get();
    if (!point || !point->gameObject()) continue;
    Collider* collider = point->gameObject()->GetComponent<SphereCollider>();
    if (!collider) collider = point->gameObject()->GetComponent<BoxCollider>();
    if (!collider || !take(*point, *collider)) continue;
    PointVolume p{point, collider, {}};
    if (Volume v; walkable && VolumeOf(*point, unitRadius, v)) {
      if (placesKey.empty()) placesKey = PlacesKey(*path);
      std::string key = placesKey;
      PutVolume(key, v);
      if (std::optional<Stretches> found = kept.Find(key)) {
        p.in = std::move(*found);
      } else {
        if (at.empty()) Samples(*path, at, places);
        for (const PathCourse::Stretch& s : StretchesIn(*path, v, at, places, path->length()))
          p.in.emplace_back(s.enter, s.exit);
        kept.Keep(std::move(key), p.in, p.in.size() * sizeof(p.in[0]));
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

PathCourse CourseOf(const TrackPath& track, float unitRadius, const std::function<bool(const PathPoint&)>& isMoney) {
  PathCourse course;
  const PathSpline* path = track.Path();
  if (!path || !path->isClosed() || !(path->length() > 0)) return course;
  course.length = path->length();
  std::vector<float> at;
  std::vector<Vector3> places;
  Samples(*path, at, places);
  for (const auto& ref : track.pathPoints) {
    const PathPoint* point = ref.Get();
    if (!point) continue;
    const auto* zone = dynamic_cast<const PathSpeedByTime*>(point);
    bool money = !zone && isMoney(*point);
    if (!zone && !money) continue;
    Volume v;
    if (!VolumeOf(*point, unitRadius, v)) {
      if (money) ++course.moneyPoints;
      continue;
    }
    for (PathCourse::Stretch s : StretchesIn(*path, v, at, places, course.length)) {
      if (zone) {
        course.zones.push_back({s.enter, s.exit, zone->Speed()});
      } else {
        s.point = course.moneyPoints;
        course.money.push_back(s);
      }
    }
    if (money) ++course.moneyPoints;
  }
  return course;
}

ArenaSnapshot SnapshotOf(const PathesData& set, const std::function<bool(const PathPoint&)>& isMoney,
                         CourseCache* cache) {
  ArenaSnapshot snap;
  for (size_t pathIndex = 0; pathIndex < set.TrackPathes().size(); ++pathIndex) {
    const TrackPath* track = set.TrackPathes()[pathIndex].Get();
    if (!track || !track->Path()) continue;
    // One course per size of dragon on this path.
    std::vector<std::pair<float, int>> sized;
    for (const auto& unitRef : track->Trucks()) {
      auto* dragon = dynamic_cast<Truck::Dragon*>(unitRef.Get());
      if (!dragon || dragon->isChangingPathSpline() || dragon->pathSpline.Get() != track->Path()) continue;
      if (dragon->endOfPathMode != EndOfPathInstruction::Loop) continue;
      auto* body = dragon->gameObject()->GetComponent<SphereCollider>();
      float radius = body ? body->worldRadius() : 0.0f;
      int course = -1;
      for (const auto& [r, index] : sized) {
        if (r == radius) course = index;
      }
      if (course < 0) {
        course = static_cast<int>(snap.courses.size());
        if (cache) {
          auto key = std::make_pair(track, radius);
          auto it = cache->courses.find(key);
          if (it == cache->courses.end()) it = cache->courses.emplace(key, CourseOf(*track, radius, isMoney)).first;
          snap.courses.push_back(it->second);
        } else {
          snap.courses.push_back(CourseOf(*track, radius, isMoney));
        }
        snap.coursePaths.push_back(pathIndex);
        sized.emplace_back(radius, course);
      }
      UnitPlace place{course, dragon->Level, dragon->distanceTravelled, dragon->speed};
      // At a zone's speed (inside it): outside, the speed the zone gives back.
      for (const auto& pointRef : track->pathPoints) {
        const auto* zone = dynamic_cast<const PathSpeedByTime*>(pointRef.Get());
        if (zone && zone->Speed() == dragon->speed && zone->baseSpeed() > 0) place.speed = zone->baseSpeed();
      }
      snap.units.push_back(place);
      snap.dragons.emplace_back(dragon);
      snap.laps.push_back(dragon->lapsDistance());
    }
  }
  return snap;
}

TierIncomes IncomesOf(const GameBalanceManager& balance) {
  return {balance.Tier01Income(), balance.Tier02Income(), balance.Tier03Income(), balance.Tier04Income(),
          balance.Tier05Income()};
}

void PlaceUnits(const ArenaSnapshot& snapshot, const Outcome& outcome) {
  for (size_t u = 0; u < snapshot.dragons.size() && u < outcome.units.size(); ++u) {
    Truck::Dragon* dragon = snapshot.dragons[u].Get();
    if (!dragon || !dragon->pathSpline) continue;
    const PathSpline& path = *dragon->pathSpline;
    const UnitOutcome& end = outcome.units[u];
    const PathCourse& course = snapshot.courses[static_cast<size_t>(snapshot.units[u].course)];
    const double L = course.length;
    // The volumes it stands in at the end: entered during the stretch (a new overlap, whose
    // enter the next trigger pass must see), or held since before it (the overlap goes on).
    const double travelled = end.distance - snapshot.units[u].distance;
    bool entered = false, held = false, heldZone = false;
    auto standIn = [&](double enter, double exit, bool zone) {
      const bool within =
          enter <= exit ? end.place >= enter && end.place < exit : end.place >= enter || end.place < exit;
      if (!within || !(L > 0)) return;
      double since = end.place - enter;
      if (since < 0) since += L;
      if (since < travelled) {
        entered = true;
      } else {
        held = true;
        heldZone = heldZone || zone;
      }
    };
    for (const PathCourse::Stretch& m : course.money) standIn(m.enter, m.exit, false);
    for (const PathCourse::Zone& z : course.zones) standIn(z.enter, z.exit, true);
    // Whole laps into the count of laps, the place within the lap as the unit's distance.
    const double laps = L > 0 ? L * std::round((end.distance - end.place) / L) : 0.0;
    dragon->SetDistanceTravelled(static_cast<float>(end.place), snapshot.laps[u] + laps);
    // Outside the zones, the speed they give back; in one held since before, the zone's own.
    if (!heldZone) dragon->speed = snapshot.units[u].speed;
    Vector3 point;
    Quaternion rotation;
    path.GetPointAndRotationAtDistance(dragon->distanceTravelled, dragon->endOfPathMode, point, rotation);
    dragon->transform()->SetPositionAndRotation(point, rotation);
    // A volume entered anew where it stood in the same one before (a lap or more on): its
    // overlaps end without an exit, so that the next trigger pass sees the enter (the money
    // point of the model's pending pass pays, a zone gives its speed). Not where it also holds
    // an overlap from before, which would be entered twice.
    if (entered && !held) {
      if (auto* body = dragon->gameObject()->GetComponent<SphereCollider>(); body && body->enabled()) {
        body->setEnabled(false);
        body->setEnabled(true);
      }
    }
  }
}

}  // namespace Pelmora::Away
