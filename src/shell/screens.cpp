/*
 * Connects each screen's button to its action. ButtonScreen::Start asks the subclass for its
 * button and subscribes the virtual OnClicked, so a subclass supplies only those two; a click that
 * finds no manager to act on logs a warning.
 */
#include "shell/screens.h"

#include "platform/log/log.h"
#include "shell/game_manager.h"
#include "shell/level_manager.h"

namespace Pelmora::UI {

using Managers::GameManager;
using Managers::LevelManager;
using Platform::Log;

void ButtonScreen::Start() {
  // The button is read only here: one assigned after Start gets no subscription.
  if (Platform::Button* b = button()) _click = b->onClick.Add<&ButtonScreen::OnClicked>(this);
}

void MainMenuUI::OnClicked() {
  if (GameManager* manager = GameManager::Instance()) {
    manager->ChangeState(Managers::GameState::Game);
  } else {
    Log::Warning("The play button needs a game manager in the scene", this);
  }
}

void VictoryScreen::OnClicked() {
  // The village goal comes first and alone, as its NextVillage already calls LoadNextLevel;
  // calling both would advance two levels for one click.
  if (villageGoal) {
    villageGoal->NextVillage();
  } else if (LevelManager* levels = LevelManager::Instance()) {
    levels->LoadNextLevel();
  } else {
    Log::Warning("The next-level button needs a level manager", this);
  }
}

void DefeatScreen::OnClicked() {
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->RestartLevel();
  } else {
    Log::Warning("The restart button needs a level manager", this);
  }
}

void MainMenuUI::DeclareFields(Platform::FieldVisitor& fields) {
  ButtonScreen::DeclareFields(fields);
  fields("playButton", playButton);
}

void VictoryScreen::DeclareFields(Platform::FieldVisitor& fields) {
  ButtonScreen::DeclareFields(fields);
  fields("nextLevelButton", nextLevelButton);
  fields("villageGoal", villageGoal);
}

void DefeatScreen::DeclareFields(Platform::FieldVisitor& fields) {
  ButtonScreen::DeclareFields(fields);
  fields("restartLevelButton", restartLevelButton);
}

}  // namespace Pelmora::UI
