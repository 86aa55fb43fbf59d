/*
 * Checks and names states from a single table, whose order must match the numbers of the
 * enumeration because the value is the index.
 */
#include "shell/game_state.h"

#include <array>

namespace Pelmora::Managers {

namespace {
constexpr std::array<const char*, 7> kNames{"None", "LoadingMainMenu", "MainMenu", "SettingsMenu",
                                            "Game", "Victory",         "Defeat"};
}  // namespace

bool IsDefined(GameState state) {
  const auto value = static_cast<int32_t>(state);
  return value >= 0 && value < static_cast<int32_t>(kNames.size());
}

std::string ToString(GameState state) {
  // Guards the lookup below: 4 gives "Game", 7 gives "7".
  if (!IsDefined(state)) return std::to_string(static_cast<int32_t>(state));
  return kNames[static_cast<size_t>(state)];
}

}  // namespace Pelmora::Managers
