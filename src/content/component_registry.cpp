/*
 * Links the names that data files write to component types, in both directions, and gives
 * enumeration fields their value names. One registry is filled in a single function and then
 * shared as a const object, so its users can look things up but not change it. Types are held by
 * address, which makes a type's descriptor its identity. Enumeration names are keyed by the text
 * of the type name and field, so that text has to match the name the type is registered under.
 */
#include "content/component_registry.h"

#include "analytics/custom_analytics.h"
#include "camera/camera_manager.h"
#include "camera/camera_mover.h"
#include "camera/camera_point.h"
#include "core/canvas_safe_area.h"
#include "core/ui_bouncer.h"
#include "core/ui_hider.h"
#include "core/ui_rotator.h"
#include "core/ui_scaler.h"
#include "economy/game_balance_manager.h"
#include "effects/fire_distributor.h"
#include "effects/main_truck_effect.h"
#include "effects/particles_controller.h"
#include "effects/unit_animators.h"
#include "effects/wing_beat.h"
#include "hud/global_speed_changer.h"
#include "hud/income_rate_text.h"
#include "hud/money_counter.h"
#include "hud/offline_earnings.h"
#include "hud/payment_announcements.h"
#include "hud/pool_manager.h"
#include "hud/purchase_buttons.h"
#include "hud/tap_button.h"
#include "hud/ui_manager.h"
#include "hud/ui_money_anouncer.h"
#include "platform/engine/camera.h"
#include "platform/fx/animator.h"
#include "platform/fx/audio.h"
#include "platform/fx/mesh_renderer.h"
#include "platform/fx/particle_emitter.h"
#include "platform/fx/scenery.h"
#include "platform/physics/collider.h"
#include "platform/spline/path_spline.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"
#include "shell/claim_coins.h"
#include "shell/currency_manager.h"
#include "shell/first_time_hints.h"
#include "shell/game_manager.h"
#include "shell/game_settings.h"
#include "shell/game_sounds.h"
#include "shell/level_manager.h"
#include "shell/loading_scene.h"
#include "shell/screens.h"
#include "shell/settings_menu_ui.h"
#include "shell/sound_manager.h"
#include "shell/statistics_recorder.h"
#include "shell/ui_coin.h"
#include "shell/ui_controller.h"
#include "shell/village_goal.h"
#include "world/add_money_point.h"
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

// Fills both directions. The name is copied into the reverse map first because the second line
// moves it away; swapped, the reverse map would receive a moved-from string. A type added under
// two names is found by either, and NameOf gives the later one.
void ComponentRegistry::Add(std::string name, const Platform::ComponentType& type) {
  _names[&type] = name;
  _byName[std::move(name)] = &type;
}

// The map's transparent comparator lets a string_view be compared with the stored strings
// directly, without building a temporary string. The match is exact, including case.
const Platform::ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = _byName.find(name);
  return it == _byName.end() ? nullptr : it->second;
}

// The view points at the string stored in the map, so it must not outlive the registry, and adding
// the same type again may invalidate it. A null type is simply a key that is not there and gives
// the empty view.
std::string_view ComponentRegistry::NameOf(const Platform::ComponentType* type) const {
  auto it = _names.find(type);
  return it == _names.end() ? std::string_view{} : std::string_view(it->second);
}

// The sorting comes from the map's own order, which compares bytes: "UICoin" comes before
// "UIController", and capitals come before small letters.
std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  out.reserve(_byName.size());
  for (const auto& [name, type] : _byName) out.push_back(name);
  return out;
}

// A name's position in the list is its value, so the order matters as much as the spelling. A
// second call for the same type and field replaces the whole list. Nothing here checks that the
// type is registered.
void ComponentRegistry::AddEnumNames(std::string typeName, std::string field, std::vector<std::string> names) {
  _enums[{std::move(typeName), std::move(field)}] = std::move(names);
}

// The key is a pair of owned strings, so the lookup builds one from the two views. The returned
// pointer refers to the list inside the map and stays usable as long as the registry lives.
const std::vector<std::string>* ComponentRegistry::EnumNames(std::string_view typeName, std::string_view field) const {
  auto it = _enums.find(std::pair<std::string, std::string>(typeName, field));
  return it == _enums.end() ? nullptr : &it->second;
}

namespace {

// The strings here are what data files contain, so changing one breaks the files that use it,
// while renaming a C++ class does not as long as its string stays. Namespaces are not part of the
// names: Truck::Dragon is plain "Dragon". Two types with the same last part therefore need
// different strings, or the later would take the name over. The order of the lines has no effect
// on lookups while names and types are distinct.
ComponentRegistry MakeGameComponents() {
  namespace P = Platform;
  ComponentRegistry r;
  // Engine layer.
  r.Register<P::Animator>("Animator");
  r.Register<P::AudioSource>("AudioSource");
  r.Register<P::BoxCollider>("BoxCollider");
  r.Register<P::Button>("Button");
  r.Register<P::Camera>("Camera");
  r.Register<P::Canvas>("Canvas");
  r.Register<P::CanvasGroup>("CanvasGroup");
  r.Register<P::Image>("Image");
  r.Register<P::Light>("Light");
  r.Register<P::MeshRenderer>("MeshRenderer");
  r.Register<P::ParticleEmitter>("ParticleEmitter");
  r.Register<P::PathTrack>("PathTrack");
  r.Register<P::Atmosphere>("Atmosphere");
  r.Register<P::PathSpline>("PathSpline");
  r.Register<P::RectTransform>("RectTransform");
  r.Register<P::SphereCollider>("SphereCollider");
  r.Register<P::SpriteRenderer>("SpriteRenderer");
  r.Register<P::Text>("Text");
  r.Register<P::WorldText>("WorldText");
  // Core widgets.
  r.Register<HCPelmoraCore::CanvasSafeArea>("CanvasSafeArea");
  r.Register<HCPelmoraCore::UIBouncer>("UIBouncer");
  r.Register<HCPelmoraCore::UIHider>("UIHider");
  r.Register<HCPelmoraCore::UIRotator>("UIRotator");
  r.Register<HCPelmoraCore::UIScaler>("UIScaler");
  // Shell.
  r.Register<UI::ClaimCoins>("ClaimCoins");
  r.Register<Managers::CurrencyManager>("CurrencyManager");
  r.Register<UI::DefeatScreen>("DefeatScreen");
  r.Register<Managers::GameManager>("GameManager");
  r.Register<UI::InGameUI>("InGameUI");
  r.Register<Managers::LevelManager>("LevelManager");
  r.Register<Managers::VillageGoal>("VillageGoal");
  r.Register<System::LoadingScene>("LoadingScene");
  r.Register<UI::MainMenuUI>("MainMenuUI");
  r.Register<Managers::PoolManager>("PoolManager");
  r.Register<Managers::SoundManager>("SoundManager");
  r.Register<Managers::GameSounds>("GameSounds");
  r.Register<Managers::GameSettings>("GameSettings");
  r.Register<Managers::SettingsMenuUI>("SettingsMenuUI");
  r.Register<Managers::StatisticsRecorder>("StatisticsRecorder");
  r.Register<Managers::FirstTimeHints>("FirstTimeHints");
  r.Register<UI::UICoin>("UICoin");
  r.Register<UI::UIController>("UIController");
  r.Register<UI::VictoryScreen>("VictoryScreen");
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
  r.Register<AddMoneyPoint>("AddMoneyPoint");
  r.Register<AddTrackButton>("AddTrackButton");
  r.Register<ArenaButton>("ArenaButton");
  r.Register<IncomeButton>("IncomeButton");
  r.Register<MergeButton>("MergeButton");
  r.Register<MoneyCounter>("MoneyCounter");
  r.Register<IncomeRateText>("IncomeRateText");
  r.Register<TapButton>("TapButton");
  r.Register<UIManager>("UIManager");
  r.Register<PaymentAnnouncements>("PaymentAnnouncements");
  r.Register<OfflineEarnings>("OfflineEarnings");
  r.Register<Animation::UIMoneyAnouncer>("UIMoneyAnouncer");
  // Effects.
  r.Register<Animation::DragonAnimator>("DragonAnimator");
  r.Register<Animation::FarmerAnimator>("FarmerAnimator");
  r.Register<Animation::WingBeat>("WingBeat");
  r.Register<Animation::FireDistributor>("FireDistributor");
  r.Register<GlobalSpeedChanger>("GlobalSpeedChanger");
  r.Register<MainTruckEffect>("MainTruckEffect");
  r.Register<ParticlesController>("ParticlesController");
  // Camera.
  r.Register<CameraManager>("CameraManager");
  r.Register<CameraMover>("CameraMover");
  r.Register<CameraPoint>("CameraPoint");
  // Analytics.
  r.Register<Ads::CustomAnalytics>("CustomAnalytics");
  // Enumeration fields, by their value names in order.
  r.AddEnumNames("MeshRenderer", "shape", {"Box", "Sphere", "Cylinder", "Cone", "Plane", "Disc", "Wedge"});
  // "ScreenSpaceOverlay" stands for 0 and "WorldSpace" for 1, so a new value's name must go in at
  // the position of its number.
  r.AddEnumNames("Canvas", "renderMode", {"ScreenSpaceOverlay", "WorldSpace"});
  // Both unit types have a field of this name with the same values, but the lists are stored per
  // type, so each needs its own entry. "Stop" is value 2 for either.
  for (const char* unit : {"Dragon", "Farmer"}) r.AddEnumNames(unit, "endOfPathMode", {"Loop", "Reverse", "Stop"});
  return r;
}

}  // namespace

// The registry is a function-local static: the first call builds it, and C++ guarantees that this
// happens once even when several threads call together. It also makes the registry usable from
// another static's initialiser, whatever the order in which source files are initialised.
// References to it, and the pointers its lookups return, hold until the program's static objects
// are destroyed.
const ComponentRegistry& GameComponents() {
  static const ComponentRegistry registry = MakeGameComponents();
  return registry;
}

}  // namespace Pelmora::Content
