#pragma once
// UIController: shows the screen element of each game state as the game manager announces it.

#include "core/ui_element.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "shell/game_state.h"

namespace Pelmora::UI {

class UIController : public Platform::Component {
 public:
  Platform::Ref<HCPelmoraCore::UIElement> mainMenu;       // designer-set
  Platform::Ref<HCPelmoraCore::UIElement> mainGame;       // designer-set: the in-game screen
  Platform::Ref<HCPelmoraCore::UIElement> victoryScreen;  // designer-set
  Platform::Ref<HCPelmoraCore::UIElement> defeatScreen;   // designer-set

  // The screens of `gameState` (an element that is not set is left out). Nothing is ever
  // deactivated here: hiding is the elements' own business. Throws std::out_of_range naming
  // "gameState" for a value outside the enumeration.
  void OnGameStateChange(Managers::GameState gameState);

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Follows GameManager::OnAfterStateChanged exactly while enabled; a controller enabled later
  // does not catch up on the current state.
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The game screen hidden at once, `screen` activated and shown animated (victory, defeat).
  void LeaveGameFor(HCPelmoraCore::UIElement* screen);

  Platform::Subscription _stateChanged;  // to GameManager::OnAfterStateChanged while enabled
};

}  // namespace Pelmora::UI
