#pragma once
// The village's four purchases as commands (game/command.h): a tier-1 dragon, an income
// upgrade, an arena upgrade and a merge. Each checks price, room and lock, charges the wallet,
// raises its level, changes the units, and commits once. The HUD's button handlers call them;
// GameSession, the bot and scripts ask their Query.

#include <cstdint>
#include <vector>

#include "camera/camera_mover.h"
#include "economy/game_balance_manager.h"
#include "game/command.h"
#include "platform/engine/object.h"
#include "world/pathes_data.h"
#include "world/tracks_merge_controller.h"

// What the purchases act on, as the scene wires it; any part may be absent (a purchase that
// needs it is then refused as Missing).
struct PurchaseScene {
  GameBalanceManager* balance = nullptr;
  const std::vector<Pelmora::Platform::Ref<PathesData>>* pathesData = nullptr;  // by arena level
  TracksMergeController* merge = nullptr;                                       // its trackSpawner makes the dragons
  CameraMover* cameraMover = nullptr;

  PathesData* CurrentPathes() const;
  DragonSpawner* Spawner() const { return merge ? merge->trackSpawner.Get() : nullptr; }
};

// One tier-1 dragon on the least filled path of the current arena, with its spawn effect.
class AddDragonCommand {
 public:
  explicit AddDragonCommand(const PurchaseScene& scene) : _scene(scene) {}
  // NoRoom while every path of the current arena is full, else TooExpensive below the price.
  CommandQuery Query() const;
  void Apply(const CommandQuery& query);

 private:
  PurchaseScene _scene;
};

class IncomeCommand {
 public:
  explicit IncomeCommand(const PurchaseScene& scene) : _scene(scene) {}
  CommandQuery Query() const;
  void Apply(const CommandQuery& query);

 private:
  PurchaseScene _scene;
};

// The next arena: every unit moves to the same path of the new arena, the camera is sent to its
// view and analytics told the new village.
class ArenaCommand {
 public:
  explicit ArenaCommand(const PurchaseScene& scene) : _scene(scene) {}
  CommandQuery Query() const;
  void Apply(const CommandQuery& query);

 private:
  PurchaseScene _scene;
};

// The merge of the chosen tier: charged now with its merge level raised and the merge saved as
// in flight; the three dragons merge when the HUD's announcement ends.
class MergeCommand {
 public:
  explicit MergeCommand(const PurchaseScene& scene) : _scene(scene) {}
  // Merging while one is under way, NoPair without a chosen tier, else TooExpensive.
  CommandQuery Query() const;
  void Apply(const CommandQuery& query);
  // The tier of the dragons the merge takes; absent when none is chosen.
  bool Tier(GameBalanceManager::Tiers& tier) const;

 private:
  PurchaseScene _scene;
};
