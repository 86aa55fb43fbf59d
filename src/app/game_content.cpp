/*
 * Turns an optional data folder into what the commands need: a setup that starts the scenes, the
 * bounds on a save, or a list of faults. Both scene setups load the data set at once and return a
 * closure, so bad data fails before a session exists. Save bounds come from building the scenes of
 * the same data and reading their components. Overrides are first parsed from text, then applied
 * to JSON documents in memory, and the resulting texts go to the loader; the files themselves are
 * not written.
 */
#include "app/game_content.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include "app/command_line.h"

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
  // The error_code overload keeps a file system error from throwing its own exception; such a path
  // counts as no folder and ends in the UsageError.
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
  // An arena needs both a price entry and a path set, so the smaller count wins: 4 prices and 3
  // sets give 3. Zero means nothing has been counted yet.
  auto fewerArenas = [&limits](size_t arenas) {
    int32_t n = static_cast<int32_t>(arenas);
    limits.arenas = limits.arenas > 0 ? std::min(limits.arenas, n) : n;
  };
  for (int build = 0; build < data.sceneCount(); ++build) {
    Platform::Scene scene(data.sceneName(build), build);
    data.BuildScene(build, scene);
    // Collected in a pass of its own, because a camera point may come after the spawner in the
    // object list.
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
        // A null set counts as an empty list and still adds a 0 to arenaDragons, so its indices
        // stay those of the arenas.
        const auto& list = set ? set->TrackPathes() : std::vector<Platform::Ref<TrackPath>>{};
        if (limits.pathMaxima.size() < list.size()) limits.pathMaxima.resize(list.size(), 0);
        for (size_t i = 0; i < list.size(); ++i) {
          const TrackPath* path = list[i].Get();
          if (!path) continue;
          // A path without a camera view gets 0 from the map, which cannot lower the maximum.
          int32_t most = std::max({path->maxTracksCount, path->startMaxTracksCount, raised[path]});
          room += most;
          // The maximum is per path position across arenas, while room is a sum within one. Arenas
          // holding {3, 5} and {4, 2} give rooms 8 and 6 and maxima {4, 5}.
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
  // The closure shares ownership, so the data set outlives this function until the session runs
  // the setup.
  return [data] {
    Content::RegisterScenes(data);
    Platform::SceneManager::LoadScene(0);
  };
}

DataOverride ParseDataOverride(const std::string& option, const std::string& text) {
  DataOverride o;
  o.text = text;
  size_t colon = text.find(':'), eq = text.find('=');
  // Both positions are first occurrences, so the value may contain further colons and equals
  // signs. In balance.json:arenaGradeCost[1]=20 they are 12 and 30, which leaves 17 characters for
  // the field.
  if (colon == std::string::npos || eq == std::string::npos || eq < colon || colon == 0 || eq == colon + 1) {
    throw UsageError(option + " needs FILE:FIELD=VALUE (for example balance.json:tier01StartIncome=2), not '" + text +
                     "'");
  }
  o.file = text.substr(0, colon);
  o.field = text.substr(colon + 1, eq - colon - 1);
  o.value = text.substr(eq + 1);
  if (o.value.empty()) throw UsageError(option + " " + text + ": the value is empty");
  return o;
}

std::map<std::string, std::string> ApplyOverrides(const std::optional<std::filesystem::path>& dataDir,
                                                  const std::vector<DataOverride>& overrides) {
  using nlohmann::json;
  Content::DataFiles files(DirOf(dataDir));
  std::map<std::string, json> changed;
  for (const DataOverride& o : overrides) {
    const std::string at = "--set " + o.text + ": ";
    // Each file is read and parsed once; later overrides change the same document and see the
    // earlier changes.
    auto it = changed.find(o.file);
    if (it == changed.end()) {
      std::string fault;
      std::optional<std::string> text = files.Read(o.file, fault);
      if (!text) throw UsageError(at + o.file + " " + fault);
      // Without exceptions, a parse failure yields a discarded value, which is no object either,
      // so both cases end in the same error.
      json doc = json::parse(*text, nullptr, false);
      if (!doc.is_object()) throw UsageError(at + o.file + " is not a JSON object");
      it = changed.emplace(o.file, std::move(doc)).first;
    }
    json& doc = it->second;
    std::string name = o.field;
    std::optional<size_t> index;
    // For arenaGradeCost[1] the digits are "1" and the name becomes arenaGradeCost.
    if (size_t open = name.find('['); open != std::string::npos && name.back() == ']') {
      std::string digits = name.substr(open + 1, name.size() - open - 2);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        throw UsageError(at + "'" + o.field + "' needs a whole index in [ ]");
      }
      index = std::stoul(digits);
      name = name.substr(0, open);
    }
    // Must come before doc[name], which would otherwise insert a missing field as null.
    if (!doc.contains(name)) throw UsageError(at + o.file + " has no field " + name);
    json value = json::parse(o.value, nullptr, false);
    if (value.is_discarded()) value = o.value;  // a text
    json& target = doc[name];
    if (index) {
      if (!target.is_array() || *index >= target.size()) {
        throw UsageError(at + name + " has no element " + std::to_string(*index));
      }
      target[*index] = value;
    } else {
      target = value;
    }
  }
  std::map<std::string, std::string> texts;
  for (const auto& [file, doc] : changed) texts[file] = doc.dump(2);
  return texts;
}

SceneSetup GameScenes(const std::optional<std::filesystem::path>& dataDir, const std::vector<DataOverride>& overrides) {
  if (overrides.empty()) return GameScenes(dataDir);
  // The overrides are applied before the load starts, so a bad one throws UsageError first.
  std::shared_ptr<Content::DataSet> data = Content::LoadDataSet(DirOf(dataDir), ApplyOverrides(dataDir, overrides));
  return [data] {
    Content::RegisterScenes(data);
    Platform::SceneManager::LoadScene(0);
  };
}

// Faults of the data are returned, but a --data-dir that is no folder still throws UsageError.
std::vector<std::string> CheckGameData(const std::optional<std::filesystem::path>& dataDir) {
  return Content::CheckData(DirOf(dataDir));
}

}  // namespace Pelmora::App
