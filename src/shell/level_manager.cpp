#include "shell/level_manager.h"

#include <stdexcept>
#include <string>

#include "core/constants.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"

namespace Pelmora::Managers {

void LevelManager::Awake() {
  PersistentSingleton<LevelManager>::Awake();
  level.emplace(Constants::LEVEL, 0);
  totalLevelsCompleted.emplace(Constants::TOTAL_LEVEL, 0);
  // A duplicate that is about to go leaves the saved level alone.
  if (Instance() != this || playableLevel.empty()) return;
  const int32_t saved = level->Value();
  const auto count = static_cast<int32_t>(playableLevel.size());
  if (saved >= 0 && saved < count) return;
  Platform::Log::Warning("Saved level " + std::to_string(saved) + " does not fit the " + std::to_string(count) +
                             " playable levels; starting again at level 0",
                         this);
  level->SetValue(0);
}

int32_t LevelManager::Entry() const {
  const int32_t index = level->Value();
  if (index < 0 || static_cast<size_t>(index) >= playableLevel.size()) {
    throw std::out_of_range("LevelManager: level " + std::to_string(index) + " is outside the " +
                            std::to_string(playableLevel.size()) + " playable levels");
  }
  return playableLevel[static_cast<size_t>(index)];
}

int32_t LevelManager::CurrentLevel() const { return Entry() + 1; }

int32_t LevelManager::TotalLevels() const { return totalLevelsCompleted->Value(); }

void LevelManager::LoadLevel(int32_t index) { Platform::SceneManager::LoadScene(index); }

void LevelManager::LoadNextLevel() {
  level->SetValue(level->Value() + 1);
  totalLevelsCompleted->SetValue(totalLevelsCompleted->Value() + 1);
  if (static_cast<size_t>(level->Value()) >= playableLevel.size()) level->SetValue(0);
  // The scene of the new level, as the loading scene opens it: loading the bare index would open
  // the level before it (build number 0 is the loading scene), so "next" would replay a level.
  LoadLevel(CurrentLevel());
}

void LevelManager::RestartLevel() { LoadLevel(Entry()); }

void LevelManager::DeclareFields(Platform::FieldVisitor& fields) {
  PersistentSingleton<LevelManager>::DeclareFields(fields);
  fields("playableLevel", playableLevel);
}

}  // namespace Pelmora::Managers
