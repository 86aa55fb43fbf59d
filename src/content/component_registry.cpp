#include "content/component_registry.h"

#include "economy/game_balance_manager.h"
#include "effects/main_truck_effect.h"
#include "effects/particles_controller.h"
#include "effects/unit_animators.h"
#include "hud/purchase_buttons.h"
#include "hud/tap_button.h"
#include "platform/fx/animator.h"
#include "platform/fx/particle_emitter.h"
#include "platform/physics/collider.h"
#include "platform/spline/path_spline.h"
#include "platform/ui/ui.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/farmer.h"
#include "world/farmer_spawner.h"
#include "world/farmer_state_changer.h"
#include "world/hide_point.h"
#include "world/path_speed_by_time.h"
#include "world/pathes_data.h"
#include "world/track_path.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::Content {

void ComponentRegistry::Add(std::string name, const Platform::ComponentType& type) {
  _names[&type] = name;
  _byName[std::move(name)] = &type;
}

const Platform::ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = _byName.find(name);
  return it == _byName.end() ? nullptr : it->second;
}

std::string_view ComponentRegistry::NameOf(const Platform::ComponentType* type) const {
  auto it = _names.find(type);
  return it == _names.end() ? std::string_view{} : std::string_view(it->second);
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  out.reserve(_byName.size());
  for (const auto& [name, type] : _byName) out.push_back(name);
  return out;
}

namespace {

ComponentRegistry MakeGameComponents() {
  namespace P = Platform;
  ComponentRegistry r;
  // Engine layer.
  r.Register<P::Animator>("Animator");
  r.Register<P::BoxCollider>("BoxCollider");
  r.Register<P::Button>("Button");
  r.Register<P::Canvas>("Canvas");
  r.Register<P::Image>("Image");
  r.Register<P::Light>("Light");
  r.Register<P::ParticleEmitter>("ParticleEmitter");
  r.Register<P::PathSpline>("PathSpline");
  r.Register<P::RectTransform>("RectTransform");
  r.Register<P::SphereCollider>("SphereCollider");
  r.Register<P::Text>("Text");
  // Economy.
  r.Register<GameBalanceManager>("GameBalanceManager");
  // Track world.
  r.Register<Truck::Dragon>("Dragon");
  r.Register<DragonSpawner>("DragonSpawner");
  r.Register<Truck::Farmer>("Farmer");
  r.Register<FarmerSpawner>("FarmerSpawner");
  r.Register<Truck::FarmerStateChanger>("FarmerStateChanger");
  r.Register<HidePoint>("HidePoint");
  r.Register<PathSpeedByTime>("PathSpeedByTime");
  r.Register<PathesData>("PathesData");
  r.Register<TrackPath>("TrackPath");
  r.Register<TracksMergeController>("TracksMergeController");
  // HUD.
  r.Register<AddTrackButton>("AddTrackButton");
  r.Register<ArenaButton>("ArenaButton");
  r.Register<IncomeButton>("IncomeButton");
  r.Register<MergeButton>("MergeButton");
  r.Register<TapButton>("TapButton");
  // Effects.
  r.Register<Animation::DragonAnimator>("DragonAnimator");
  r.Register<Animation::FarmerAnimator>("FarmerAnimator");
  r.Register<MainTruckEffect>("MainTruckEffect");
  r.Register<ParticlesController>("ParticlesController");
  return r;
}

}  // namespace

const ComponentRegistry& GameComponents() {
  static const ComponentRegistry registry = MakeGameComponents();
  return registry;
}

}  // namespace Pelmora::Content
