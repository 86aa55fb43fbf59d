#include "app/game_content.h"

#include "app/command_line.h"
#include <algorithm>

#include <map>

#include "camera/camera_manager.h"
#include "camera/camera_point.h"
#include "content/data_set.h"
#include "economy/game_balance_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "world/dragon_spawner.h"
#include "world/pathes_data.h"
#include "world/track_path.h"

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

// Reads the bounds off the scene that holds the dragon spawner (built, never loaded: no moment
// runs). A path holds what its own fields say, or what a camera view raises it to.
SaveLimits LimitsOf(Content::DataSet& data) {
  SaveLimits limits;
  auto fewerArenas = [&limits](size_t arenas) {
    int32_t n = static_cast<int32_t>(arenas);
    limits.arenas = limits.arenas > 0 ? std::min(limits.arenas, n) : n;
  };
  for (int build = 0; build < data.sceneCount(); ++build) {
    Platform::Scene scene(data.sceneName(build), build);
    data.BuildScene(build, scene);
    std::map<const TrackPath*, int32_t> raised;
    for (const auto& go : scene.objects()) {
      if (const auto* point = go->GetComponent<CameraPoint>()) {
        for (const auto& path : point->pathToChangeMaxTracksCount) {
          if (path) raised[path.Get()] = std::max(raised[path.Get()], point->maxTracksCount);
        }
      }
    }
    for (const auto& go : scene.objects()) {
      if (const auto* balance = go->GetComponent<GameBalanceManager>(); balance && balance->balanceData) {
        limits.incomeLevels = static_cast<int32_t>(balance->balanceData->incomeGradeCost.size());
        fewerArenas(balance->balanceData->arenaGradeCost.size());
      }
      if (const auto* camera = go->GetComponent<CameraManager>()) {
        limits.cameraViews = static_cast<int32_t>(camera->cameraPoints.size());
      }
      const auto* spawner = go->GetComponent<DragonSpawner>();
      if (!spawner) continue;
      fewerArenas(spawner->pathesData.size());
      for (const auto& set : spawner->pathesData) {
        int32_t room = 0;
        const auto& list = set ? set->TrackPathes() : std::vector<Platform::Ref<TrackPath>>{};
        if (limits.pathMaxima.size() < list.size()) limits.pathMaxima.resize(list.size(), 0);
        for (size_t i = 0; i < list.size(); ++i) {
          const TrackPath* path = list[i].Get();
          if (!path) continue;
          int32_t most = std::max({path->maxTracksCount, path->startMaxTracksCount, raised[path]});
          room += most;
          limits.pathMaxima[i] = std::max(limits.pathMaxima[i], most);
        }
        limits.arenaDragons.push_back(room);
      }
    }
  }
  return limits;
}

}  // namespace

SaveLimits SaveLimitsOf(const std::optional<std::filesystem::path>& dataDir) {
  std::shared_ptr<Content::DataSet> data = Content::LoadDataSet(DirOf(dataDir));
  return LimitsOf(*data);
}

SceneSetup GameScenes(const std::optional<std::filesystem::path>& dataDir, SaveLimits* limits) {
  std::shared_ptr<Content::DataSet> data = Content::LoadDataSet(DirOf(dataDir));
  if (limits) *limits = LimitsOf(*data);
  return [data] {
    Content::RegisterScenes(data);
    Platform::SceneManager::LoadScene(0);
  };
}

std::vector<std::string> CheckGameData(const std::optional<std::filesystem::path>& dataDir) {
  return Content::CheckData(DirOf(dataDir));
}

}  // namespace Pelmora::App
