#pragma once
// GameManager: owns the one global game state, announces every change through two static
// events and writes each change to the log. When started it sets the frame rate, reports the
// first village on the first play and enters the main menu.

#include "core/singleton.h"
#include "platform/engine/event.h"
#include "shell/game_state.h"

namespace Pelmora::Managers {

class GameManager : public HCPelmoraCore::StaticInstance<GameManager> {
 public:
  // Raised at the start of every ChangeState, with the new state. Belongs to the process, not to
  // a manager; cleared with the engine.
  static Platform::Event<GameState>& OnBeforeStateChanged();
  // Raised once the state has changed, with the new state.
  static Platform::Event<GameState>& OnAfterStateChanged();

  // The current state; None until the first change.
  GameState State() const { return _state; }

  // Raises OnBeforeStateChanged, sets the state, then (for a value of the enumeration) raises
  // OnAfterStateChanged and logs "<color=green>New state: {name}</color>". Any transition is
  // accepted, the current state again too. A value outside the enumeration throws
  // std::out_of_range naming "newState" after the first event and the assignment.
  void ChangeState(GameState newState);

 protected:
  // Frame rate 60; on the first play (no "IS_FIRST_PLAY" stored) village 0 is reported to the
  // analytics component, or a warning logged when the scene has none; then MainMenu.
  void Start() override;

 private:
  GameState _state = GameState::None;
};

}  // namespace Pelmora::Managers
