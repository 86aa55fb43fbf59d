#include "shell/screens.h"

#include "platform/log/log.h"
#include "shell/game_manager.h"
#include "shell/level_manager.h"

namespace Pelmora::UI {

using Managers::GameManager;
using Managers::LevelManager;
using Platform::Log;

void MainMenuUI::Start() {
  if (playButton) _click = playButton->onClick.Add<&MainMenuUI::Play>(this);
}

void MainMenuUI::Play() {
  if (GameManager* manager = GameManager::Instance()) {
    manager->ChangeState(Managers::GameState::Game);
  } else {
    Log::Warning("The play button needs a game manager in the scene", this);
  }
}

void MainMenuUI::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("playButton", playButton);
}

void VictoryScreen::Start() {
  if (nextLevelButton) _click = nextLevelButton->onClick.Add<&VictoryScreen::NextLevel>(this);
}

void VictoryScreen::NextLevel() {
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->LoadNextLevel();
  } else {
    Log::Warning("The next-level button needs a level manager", this);
  }
}

void VictoryScreen::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("nextLevelButton", nextLevelButton);
}

void DefeatScreen::Start() {
  if (restartLevelButton) _click = restartLevelButton->onClick.Add<&DefeatScreen::Restart>(this);
}

void DefeatScreen::Restart() {
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->RestartLevel();
  } else {
    Log::Warning("The restart button needs a level manager", this);
  }
}

void DefeatScreen::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("restartLevelButton", restartLevelButton);
}

}  // namespace Pelmora::UI
