#pragma once
// The game's global states, in the order of their values.

#include <cstdint>
#include <string>

namespace Pelmora::Managers {

enum class GameState : int32_t {
  None = 0,
  LoadingMainMenu = 1,
  MainMenu = 2,
  SettingsMenu = 3,
  Game = 4,
  Victory = 5,
  Defeat = 6,
};

// Whether `state` is one of the seven values.
bool IsDefined(GameState state);
// The state's name ("MainMenu"); the number for a value outside the enumeration.
std::string ToString(GameState state);

}  // namespace Pelmora::Managers
