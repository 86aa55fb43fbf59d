/*
 * Checks a built scene for rules that involve several objects or lists, and records each breach as
 * a fault without changing the scene. CheckSceneRules has the animators checked first, then lists
 * the objects by name path and goes over them twice. The first pass collects the buttons through
 * which the HUD sells dragons; the second tells components apart by dynamic type and applies the
 * rules for each. The small helpers compare path sets with each other and list lengths with the
 * balance table.
 */
#include "content/content_rules.h"

#include <algorithm>

#include "camera/camera_manager.h"
#include "camera/camera_mover.h"
#include "effects/fire_distributor.h"
#include "hud/ui_manager.h"
#include "platform/fx/animator.h"
#include "shell/level_manager.h"
#include "world/dragon_spawner.h"
#include "world/track_path.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::Content {

namespace {

using PathSets = std::vector<Platform::Ref<PathesData>>;

// Compares each arena only with the one before it. Path counts 3, 5, 4 give a fault at level 2,
// because 4 is fewer than 5. Equal counts pass, and an empty list adds no fault here.
void CheckArenaPaths(const PathSets& sets, const std::string& where, const std::string& file, Faults& faults) {
  size_t before = 0;
  for (size_t i = 0; i < sets.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    const PathesData* set = sets[i].Get();
    if (!set) {
      faults.Add(file, at, "is missing: every arena level needs its path set");
      continue;
    }
    size_t count = set->TrackPathes().size();
    if (i > 0 && count < before) {
      faults.Add(file, at,
                 "arena level " + std::to_string(i) + " has " + std::to_string(count) + " paths, fewer than the " +
                     std::to_string(before) + " of arena level " + std::to_string(i - 1));
    }
    // Updated even after a fault, so a drop is reported once: with 3, 5, 4, 4 the last level
    // passes.
    before = count;
  }
}

// Arenas the balance table can reach through `manager`: one per entry of arenaGradeCost; 0 when
// the manager or its table is absent (nothing to compare with).
size_t ArenasOf(const Platform::Ref<GameBalanceManager>& manager) {
  if (!manager || !manager->balanceData) return 0;
  return manager->balanceData->arenaGradeCost.size();
}

// A list kept per arena level must have an entry for every arena the balance table reaches.
void CheckPerArena(size_t entries, size_t arenas, const std::string& where, const std::string& what,
                   const std::string& file, Faults& faults) {
  // Spare entries are allowed. With 0 arenas, which is what ArenasOf gives when there is no table,
  // the comparison can never be true and the check is skipped.
  if (entries < arenas) {
    faults.Add(file, where,
               "has " + std::to_string(entries) + " " + what + " for the " + std::to_string(arenas) +
                   " arenas of the balance table");
  }
}

}  // namespace

void CheckAnimators(const BuiltObjects& built, const std::string& file, Faults& faults) {
  std::vector<std::pair<std::string, const Platform::GameObject*>> objects;
  for (const auto& [go, path] : built.pathOf) objects.emplace_back(path, go);
  // The path is the first half of the pair, so it decides the order; the pointer matters only
  // between objects with equal paths.
  std::sort(objects.begin(), objects.end());
  for (const auto& [path, go] : objects) {
    for (const Platform::Animator* animator : go->GetComponents<Platform::Animator>()) {
      // Each fault text is appended straight after "Animator.", so it continues the field path
      // instead of starting a sentence.
      for (const std::string& fault : animator->CheckBindings())
        faults.AddLine(file + ": " + path + "/Animator." + fault);
    }
  }
}

void CheckSceneRules(const BuiltObjects& built, const std::string& file, Faults& faults, int sceneCount) {
  CheckAnimators(built, file, faults);
  // By name path, so that the faults come out in the same order every time.
  std::vector<std::pair<std::string, const Platform::GameObject*>> objects;
  for (const auto& [go, path] : built.pathOf) objects.emplace_back(path, go);
  std::sort(objects.begin(), objects.end());
  // The buttons whose dragon the HUD sells: its purchase makes the dragon, so a spawner that
  // listens to one of them too would make a second, free one on every click.
  std::vector<const Platform::Button*> soldDragons;
  // This pass must finish before the next one starts, because a spawner may come before the HUD in
  // path order and would otherwise be compared with an incomplete list.
  for (const auto& [path, go] : objects) {
    for (const auto& c : go->components()) {
      if (auto* hud = dynamic_cast<const UIManager*>(c.get()); hud && hud->addTrackButton) {
        soldDragons.push_back(hud->addTrackButton->button.Get());
      }
    }
  }
  for (const auto& [path, go] : objects) {
    // The branches form one chain, so a component is handled by the first type it matches.
    for (const auto& c : go->components()) {
      if (auto* spawner = dynamic_cast<const DragonSpawner*>(c.get())) {
        std::string where = path + "/DragonSpawner.pathesData";
        CheckArenaPaths(spawner->pathesData, where, file, faults);
        CheckPerArena(spawner->pathesData.size(), ArenasOf(spawner->gameBalanceManager), where, "path sets", file,
                      faults);
        // Buttons are compared by address, so only the very same object counts. The test for a set
        // field comes first: a HUD button reference that is null puts a null in the list, and a
        // spawner without a button must not match it.
        if (spawner->addTrackButton &&
            std::find(soldDragons.begin(), soldDragons.end(), spawner->addTrackButton.Get()) != soldDragons.end()) {
          faults.Add(file, path + "/DragonSpawner.addTrackButton",
                     "is the HUD's add-dragon button, whose purchase makes the dragon: the spawner would make a "
                     "second one on every click (leave the field out)");
        }
      } else if (auto* merge = dynamic_cast<const TracksMergeController*>(c.get())) {
        CheckArenaPaths(merge->pathesData, path + "/TracksMergeController.pathesData", file, faults);
      } else if (auto* hud = dynamic_cast<const UIManager*>(c.get())) {
        std::string where = path + "/UIManager.pathesData";
        CheckArenaPaths(hud->pathesData, where, file, faults);
        CheckPerArena(hud->pathesData.size(), ArenasOf(hud->gameBalanceManager), where, "path sets", file, faults);
      } else if (auto* mover = dynamic_cast<const CameraMover*>(c.get())) {
        // Only the number of camera points is compared here, not whether each one is set.
        CheckPerArena(mover->cameraPoints.size(), ArenasOf(mover->gameBalanceManager),
                      path + "/CameraMover.cameraPoints", "positions", file, faults);
      } else if (auto* levels = dynamic_cast<const Managers::LevelManager*>(c.get())) {
        std::string where = path + "/LevelManager.playableLevel";
        if (levels->playableLevel.empty()) faults.Add(file, where, "is empty: the game needs at least one level");
        for (size_t i = 0; i < levels->playableLevel.size(); ++i) {
          // Level n opens the build number playableLevel[n] + 1; 0 is the loading scene.
          const int32_t entry = levels->playableLevel[i];
          // With a sceneCount of 4 the levels are builds 1 to 3, so entries 0 to 2 pass. Entry 3
          // would open build 4, which is past the end, and entry -1 would open build 0, the
          // loading scene. With a sceneCount of 1 there is no level at all, and every entry is a
          // fault.
          if (entry < 0 || entry + 1 >= sceneCount) {
            faults.Add(file, where + "[" + std::to_string(i) + "]",
                       std::to_string(entry) + " opens build number " + std::to_string(entry + 1) +
                           ", which scenes.json does not have as a level (build numbers 1.." +
                           std::to_string(sceneCount - 1) + " are the levels)");
          }
        }
      } else if (auto* track = dynamic_cast<const TrackPath*>(c.get())) {
        if (track->maxTracksCount < 0) {
          faults.Add(file, path + "/TrackPath.maxTracksCount",
                     std::to_string(track->maxTracksCount) + " is negative (0 is a path that is always full)");
        }
      } else if (auto* fire = dynamic_cast<const Animation::FireDistributor*>(c.get())) {
        CheckPerArena(fire->locationFires.size(), ArenasOf(fire->gameBalanceManager),
                      path + "/FireDistributor.locationFires", "fire sets", file, faults);
      }
    }
  }
}

}  // namespace Pelmora::Content
