#pragma once
// The game's scenes for the commands that run it: the loading scene and the village from the
// authored data (built in, or from --data-dir).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/save_folder_check.h"

namespace Pelmora::App {

// Checks the data and returns the setup that registers the game's scenes and loads the first
// (the loading scene, which goes on to the village). Throws Content::DataError with every fault
// of the data before anything runs, UsageError when --data-dir is no folder.
// With `limits`, also fills in what the data bound a save by (see SaveLimitsOf).
SceneSetup GameScenes(const std::optional<std::filesystem::path>& dataDir, SaveLimits* limits = nullptr);

// The bounds the data put on a save: arenas and income levels of the village's balance table,
// its camera views, and what its dragon paths hold. Throws like GameScenes.
SaveLimits SaveLimitsOf(const std::optional<std::filesystem::path>& dataDir);

// Every fault of the data, one "file: object/component.field: what is wrong" line each; empty
// when the data is sound.
std::vector<std::string> CheckGameData(const std::optional<std::filesystem::path>& dataDir);

}  // namespace Pelmora::App
