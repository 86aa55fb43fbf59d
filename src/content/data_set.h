#pragma once
// The game's authored data: scenes by build number, templates and data assets, read from a data
// folder or from the copy of data/ embedded in the program.
//
// What the command line calls:
//   CheckData(dir)     every fault of the data at once (check-data); empty when it is sound
//   LoadDataSet(dir)   the checked data set, or DataError listing every fault (exit code 2)
//   RegisterScenes(d)  registers each scene with the scene manager under its build number
//                      (0 the loading scene, 1 the village); SceneManager::LoadScene(n) builds it
//
//   auto data = Content::LoadDataSet(dataDir);   // "" = the embedded data; throws DataError
//   Content::RegisterScenes(data);                // kept across the engine's Reset
//   Platform::SceneManager::LoadScene(0);         // the loading scene hands over to the village
//
// The data folder holds "scenes.json" ({"scenes": [{"name": "Loading", "file":
// "scenes/loading.json"}, ...]}, build number = place in the list), the scene and template files
// (see scene_file_builder.h for their form) and the data assets: balance tables (the form of
// data/balance.json) and unit catalogues ({"tracks": ["units/dragon_1.json", ...]}, each entry a
// template whose root carries a unit). Every fault reads "file: object/component.field: what is
// wrong"; files over 16 MiB are refused; the path sets of each arena in turn may not shrink.

#include <memory>
#include <string>
#include <vector>

#include "content/data_error.h"
#include "content/data_files.h"
#include "economy/game_balance_data.h"
#include "platform/engine/scene.h"
#include "world/tracks_data.h"

namespace Pelmora::Content {

class DataSet {
 public:
  // Reads the data under `dataDir`, or the embedded data when it is empty, and checks all of it:
  // every scene is built once, unloaded, with every template and asset it reaches, and every
  // other .json file is read for its syntax. Throws DataError with every fault.
  static std::shared_ptr<DataSet> Load(const std::string& dataDir = {});
  // The same with some files' texts replaced (DataFiles::Replaced).
  static std::shared_ptr<DataSet> Load(const std::string& dataDir, const DataFiles::Replaced& replaced);
  // Every fault of the data under `dataDir` (embedded when empty), in file order; empty when sound.
  static std::vector<std::string> Check(const std::string& dataDir = {});

  ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  const DataFiles& files() const { return _files; }
  // Number of scenes; build numbers run 0 .. sceneCount() - 1.
  int sceneCount() const { return static_cast<int>(_scenes.size()); }
  // Name and file of scene `buildNumber`; throws std::out_of_range for an unknown one.
  const std::string& sceneName(int buildNumber) const { return _scenes.at(static_cast<size_t>(buildNumber)).name; }
  const std::string& sceneFile(int buildNumber) const { return _scenes.at(static_cast<size_t>(buildNumber)).file; }

  // Builds scene `buildNumber` into `scene` (no moments run). Throws DataError on a fault, which a
  // checked data set does not have.
  void BuildScene(int buildNumber, Platform::Scene& scene);

  // A balance table or unit catalogue by file name; null with `fault` when it cannot be read.
  // The data set owns them; they live as long as it does.
  const GameBalanceData* BalanceTable(const std::string& file, std::string& fault);
  const TracksData* UnitCatalogue(const std::string& file, std::string& fault);
  // The root object of a template file, built once into the data set's template scene (never
  // loaded); null with `fault`.
  Platform::GameObject* TemplateRoot(const std::string& file, std::string& fault);

 private:
  class Context;
  struct SceneEntry {
    std::string name;
    std::string file;
  };

  explicit DataSet(DataFiles files);
  // Reads scenes.json and builds every scene once; faults into `faults`.
  void CheckAll(Faults& faults);

  DataFiles _files;
  std::vector<SceneEntry> _scenes;
  std::unique_ptr<Context> _context;
  Platform::Scene _templates{"Templates"};  // template objects; never loaded
};

// DataSet::Load and DataSet::Check under the names the command line uses.
std::shared_ptr<DataSet> LoadDataSet(const std::string& dataDir = {}, const DataFiles::Replaced& replaced = {});
std::vector<std::string> CheckData(const std::string& dataDir = {});

// Registers every scene of `data` with the scene manager under its build number; the builders
// keep the data set alive.
void RegisterScenes(const std::shared_ptr<DataSet>& data);

}  // namespace Pelmora::Content
