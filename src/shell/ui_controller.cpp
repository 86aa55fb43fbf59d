/*
 * Turns each announced game state into calls that activate, show or hide the menu, game, victory
 * and defeat screens. The small helpers pass over an element that is not set, so the switch needs
 * no null checks. A screen is activated before it is shown, so its object is already active when
 * the showing begins.
 */
#include "shell/ui_controller.h"

#include <stdexcept>

#include "platform/engine/game_object.h"
#include "shell/game_manager.h"

namespace Pelmora::UI {

using HCPelmoraCore::UIElement;
using Managers::GameManager;
using Managers::GameState;

namespace {
void Activate(UIElement* element) {
  if (element) element->gameObject()->SetActive(true);
}
void ShowAnimated(UIElement* element) {
  if (element) element->Show();
}
void ShowAtOnce(UIElement* element) {
  if (element) element->ShowInstantly();
}
void HideAtOnce(UIElement* element) {
  if (element) element->HideInstantly();
}
}  // namespace

void UIController::LeaveGameFor(UIElement* screen) {
  HideAtOnce(mainGame.Get());
  Activate(screen);
  ShowAnimated(screen);
}

void UIController::OnEnable() {
  _stateChanged = GameManager::OnAfterStateChanged().Add<&UIController::OnGameStateChange>(this);
}

void UIController::OnDisable() { _stateChanged.Reset(); }

void UIController::OnGameStateChange(GameState gameState) {
  switch (gameState) {
    // These two states leave the screens just as they are.
    case GameState::None:
    case GameState::LoadingMainMenu: return;
    case GameState::MainMenu:
      Activate(mainMenu.Get());
      ShowAnimated(mainMenu.Get());
      return;
    // Only the menu is hidden, so the game screen is left as it stands when the settings are
    // opened from the game.
    case GameState::SettingsMenu: HideAtOnce(mainMenu.Get()); return;
    case GameState::Game:
      HideAtOnce(mainMenu.Get());
      Activate(mainGame.Get());
      ShowAtOnce(mainGame.Get());
      return;
    case GameState::Victory: LeaveGameFor(victoryScreen.Get()); return;
    case GameState::Defeat: LeaveGameFor(defeatScreen.Get()); return;
  }
  // The switch has no default, so a value without a case ends up here. A newly added state needs
  // its own case, or announcing it will throw.
  throw std::out_of_range("gameState: " + Managers::ToString(gameState) + " is not a GameState");
}

void UIController::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("mainMenu", mainMenu);
  fields("mainGame", mainGame);
  fields("victoryScreen", victoryScreen);
  fields("defeatScreen", defeatScreen);
}

}  // namespace Pelmora::UI
