#pragma once
// LevelManager: which level the player is on and how many levels were completed, both saved,
// and the loading of level scenes by build number. One lives for the whole run (it survives
// scene loads); one in a later scene destroys itself.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/savable_value.h"
#include "core/singleton.h"

namespace Pelmora::Managers {

class LevelManager : public HCPelmoraCore::PersistentSingleton<LevelManager> {
 public:
  // Designer-set: one entry per playable level in play order; CurrentLevel adds 1 to an entry
  // to get the level's scene build number.
  std::vector<int32_t> playableLevel;
  // Index into playableLevel of the current level; key "Level", default 0. Made when created.
  std::optional<HCPelmoraCore::SavableValue<int32_t>> level;
  // Times LoadNextLevel has run, never wrapped; key "Total_Level", default 0. Made when created.
  std::optional<HCPelmoraCore::SavableValue<int32_t>> totalLevelsCompleted;

  // playableLevel[level] + 1: the build number of the current level's scene. Throws
  // std::out_of_range when the table is empty.
  int32_t CurrentLevel() const;
  // The value of totalLevelsCompleted.
  int32_t TotalLevels() const;

  // Loads the scene with build number `index` in place of the current one (a direct load).
  void LoadLevel(int32_t index);
  // level + 1 (wrapping to 0 past the table, a second write), totalLevelsCompleted + 1, then
  // loads the new level's scene, CurrentLevel(). Throws std::out_of_range for an empty table.
  void LoadNextLevel();
  // Loads the build number playableLevel[level] (without the + 1 of CurrentLevel).
  void RestartLevel();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Registers (or destroys a duplicate), then makes the two saved values. A saved level that no
  // longer fits the table (the table was shortened) goes back to 0 with a warning naming both.
  void Awake() override;

 private:
  // playableLevel[level]; std::out_of_range with both numbers when it does not fit.
  int32_t Entry() const;
};

}  // namespace Pelmora::Managers
