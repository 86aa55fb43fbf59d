#include "app/game_content.h"

#include "app/command_line.h"

namespace Pelmora::App {

SceneSetup GameScenes(const std::optional<std::filesystem::path>& dataDir) {
  (void)dataDir;
  throw RunError("the village is not part of this build yet");
}

std::vector<std::string> CheckGameData(const std::optional<std::filesystem::path>& dataDir) {
  (void)dataDir;
  return {};
}

}  // namespace Pelmora::App
