#pragma once
// The game's scenes for the commands that run it: the loading scene and the village from the
// authored data (built in, or from --data-dir).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/game_session.h"

namespace Pelmora::App {

// Checks the data and returns the setup that registers the game's scenes and loads the first
// (the loading scene, which goes on to the village). Throws Content::DataError with every fault
// of the data before anything runs, UsageError when --data-dir is no folder.
SceneSetup GameScenes(const std::optional<std::filesystem::path>& dataDir);

// Every fault of the data, one "file: object/component.field: what is wrong" line each; empty
// when the data is sound.
std::vector<std::string> CheckGameData(const std::optional<std::filesystem::path>& dataDir);

}  // namespace Pelmora::App
