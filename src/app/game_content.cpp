#include "app/game_content.h"

#include "app/command_line.h"
#include "content/data_set.h"
#include "platform/engine/scene_manager.h"

namespace Pelmora::App {

namespace {

std::string DirOf(const std::optional<std::filesystem::path>& dataDir) {
  if (!dataDir) return {};
  std::error_code ec;
  if (!std::filesystem::is_directory(*dataDir, ec)) {
    throw UsageError("--data-dir " + dataDir->string() + " is not a folder");
  }
  return dataDir->string();
}

}  // namespace

SceneSetup GameScenes(const std::optional<std::filesystem::path>& dataDir) {
  std::shared_ptr<Content::DataSet> data = Content::LoadDataSet(DirOf(dataDir));
  return [data] {
    Content::RegisterScenes(data);
    Platform::SceneManager::LoadScene(0);
  };
}

std::vector<std::string> CheckGameData(const std::optional<std::filesystem::path>& dataDir) {
  return Content::CheckData(DirOf(dataDir));
}

}  // namespace Pelmora::App
