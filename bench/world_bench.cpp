// One frame of a world of 150 dragons on 10 paths, 200 running farmers on 10 farmer paths and 60
// trigger volumes (speed zones), trigger pass included; with the heap allocations it makes. The
// argument multiplies the whole world (paths, units and volumes): at 4 and 16 times the cost per
// unit should stay what it is at 1.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "effects/main_truck_effect.h"
#include "effects/unit_animators.h"
#include "platform/engine/application.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_manager.h"
#include "platform/fx/animator.h"
#include "platform/physics/collider.h"
#include "platform/spline/path_spline.h"
#include "world/dragon.h"
#include "world/farmer.h"
#include "world/pathes_data.h"
#include "world/path_speed_by_time.h"
#include "world/track_path.h"

namespace {
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Pelmora::Platform;
using Pelmora::Truck::Dragon;
using Pelmora::Truck::Farmer;

namespace {

std::vector<PathSpline::Anchor> Circle(float r) {
  const float k = 0.5522847498f * r;
  return {{{r, 0, 0}, {0, 0, -k}, {0, 0, k}},
          {{0, 0, r}, {k, 0, 0}, {-k, 0, 0}},
          {{-r, 0, 0}, {0, 0, k}, {0, 0, -k}},
          {{0, 0, -r}, {-k, 0, 0}, {k, 0, 0}}};
}

struct World {
  Scene templates{"templates"};
  Dragon* dragon = nullptr;
  Farmer* farmer = nullptr;
  std::vector<TrackPath*> dragonPaths, farmerPaths;

  World() {
    GameObject* d = templates.CreateGameObject("Dragon");
    d->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* animator = d->AddComponent<Animator>();
    auto* fire = d->AddComponent<ParticleEmitter>();
    auto* attack = d->AddComponent<Pelmora::Animation::DragonAnimator>();
    attack->animator = animator;
    attack->fireFXs = {fire};
    GameObject* trail = templates.CreateGameObject("Trail", d->transform());
    trail->SetActive(false);
    dragon = d->AddComponent<Dragon>();
    dragon->Level = 1;
    dragon->dragonAnimator = attack;
    dragon->speedUpTrail = trail;

    GameObject* f = templates.CreateGameObject("Farmer");
    f->AddComponent<SphereCollider>()->radius = 0.3f;
    GameObject* body = templates.CreateGameObject("Body", f->transform());
    body->AddComponent<Animator>();
    auto* anim = body->AddComponent<Pelmora::Animation::FarmerAnimator>();
    farmer = f->AddComponent<Farmer>();
    farmer->farmerAnimator = anim;
  }

  // Sets of 10 paths in a row of 300 world units; more rows of them for a larger world.
  void Build(Scene& s, int scale) {
    auto addPaths = [&](const char* prefix, float z, std::vector<TrackPath*>& out) {
      std::vector<TrackPath*> set;
      for (int i = 0; i < 10 * scale; ++i) {
        GameObject* go = s.CreateGameObject(std::string(prefix) + std::to_string(i));
        go->transform()->setPosition({30.0f * static_cast<float>(i % 10), 0, z + 80.0f * static_cast<float>(i / 10)});
        auto* path = go->AddComponent<PathSpline>();
        path->SetPoints(Circle(10), true);
        auto* track = go->AddComponent<TrackPath>();
        track->path = path;
        track->maxTracksCount = 25;
        for (int k = 0; k < 3; ++k) {
          GameObject* v = s.CreateGameObject("Zone");
          v->transform()->setPosition(path->GetPointAtDistance(static_cast<float>(k) * 20.0f));
          auto* box = v->AddComponent<BoxCollider>();
          box->isTrigger = true;
          box->size = {2, 2, 2};
          auto* zone = v->AddComponent<PathSpeedByTime>();
          zone->_speed = 2.5f;
          zone->pathSpline = path;
          track->pathPoints.emplace_back(zone);
        }
        set.push_back(track);
      }
      auto* data = s.CreateGameObject(std::string(prefix) + "Set")->AddComponent<PathesData>();
      for (TrackPath* t : set) data->trackPathes.emplace_back(t);
      out = set;
    };
    addPaths("Dragons", 0, dragonPaths);
    addPaths("Farmers", 40, farmerPaths);
  }

  void Populate() {
    for (TrackPath* p : dragonPaths) {
      for (int i = 0; i < 15; ++i) p->AddTrack(Instantiate(dragon), 0, true);
    }
    for (TrackPath* p : farmerPaths) {
      for (int i = 0; i < 20; ++i) {
        Farmer* f = Instantiate(farmer);
        p->AddTrack(f, static_cast<float>(i) * 3, true);
        f->ChangeStateToRun();
      }
    }
  }
};

void WorldFrame(benchmark::State& state) {
  SceneManager::Reset();
  World world;
  const auto scale = static_cast<int>(state.range(0));
  SceneManager::RegisterScene(0, "Bench", [&world, scale](Scene& s) { world.Build(s, scale); });
  SceneManager::LoadScene(0);
  world.Populate();
  Application::RunFrames(120);  // every Start done, every overlap settled

  long allocations = g_allocations;
  long frames = 0;
  for (auto _ : state) {
    Application::RunFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(g_allocations - allocations) / static_cast<double>(frames));
  state.counters["bodies"] = static_cast<double>(Physics::bodyCount());
  state.counters["volumes"] = static_cast<double>(Physics::volumeCount());
  // Seconds of frame per unit: flat when the frame scales with the population.
  state.counters["per_unit"] =
      benchmark::Counter(static_cast<double>(Physics::bodyCount()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  SceneManager::Reset();
}
BENCHMARK(WorldFrame)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
