#pragma once
// The game's scenes for the commands that run it: the loading scene and the village from the
// authored data (built in, or from --data-dir).

#include <filesystem>
#include <map>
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

// A change of one value of the data for a run: FILE:FIELD=VALUE (a top-level field of a JSON
// object file, or one element of it as FIELD[i]; VALUE is JSON, or else a text).
struct DataOverride {
  std::string file;   // "balance.json"
  std::string field;  // "tier01StartIncome", "arenaGradeCost[1]"
  std::string value;  // "2", "[10, 20]"
  std::string text;   // as given on the command line
};
// Reads "FILE:FIELD=VALUE"; throws UsageError naming `option` and what is wrong.
DataOverride ParseDataOverride(const std::string& option, const std::string& text);
// The texts of the changed files, each read from the data and changed by every override of it
// in order. Throws UsageError when a file or field is not there or a value does not fit.
std::map<std::string, std::string> ApplyOverrides(const std::optional<std::filesystem::path>& dataDir,
                                                  const std::vector<DataOverride>& overrides);
// GameScenes with the overrides applied.
SceneSetup GameScenes(const std::optional<std::filesystem::path>& dataDir, const std::vector<DataOverride>& overrides);

// Every fault of the data, one "file: object/component.field: what is wrong" line each; empty
// when the data is sound.
std::vector<std::string> CheckGameData(const std::optional<std::filesystem::path>& dataDir);

}  // namespace Pelmora::App
