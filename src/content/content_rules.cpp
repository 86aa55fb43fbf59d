#include "content/content_rules.h"

#include <algorithm>

#include "world/dragon_spawner.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::Content {

namespace {

using PathSets = std::vector<Platform::Ref<PathesData>>;

void CheckArenaPaths(const PathSets& sets, const std::string& where, const std::string& file, Faults& faults) {
  size_t before = 0;
  for (size_t i = 0; i < sets.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    const PathesData* set = sets[i].Get();
    if (!set) {
      faults.Add(file, at, "is missing: every arena level needs its path set");
      continue;
    }
    size_t count = set->TrackPathes().size();
    if (i > 0 && count < before) {
      faults.Add(file, at,
                 "arena level " + std::to_string(i) + " has " + std::to_string(count) + " paths, fewer than the " +
                     std::to_string(before) + " of arena level " + std::to_string(i - 1));
    }
    before = count;
  }
}

}  // namespace

void CheckSceneRules(const BuiltObjects& built, const std::string& file, Faults& faults) {
  // By name path, so that the faults come out in the same order every time.
  std::vector<std::pair<std::string, const Platform::GameObject*>> objects;
  for (const auto& [go, path] : built.pathOf) objects.emplace_back(path, go);
  std::sort(objects.begin(), objects.end());
  for (const auto& [path, go] : objects) {
    for (const auto& c : go->components()) {
      if (auto* spawner = dynamic_cast<const DragonSpawner*>(c.get())) {
        CheckArenaPaths(spawner->pathesData, path + "/DragonSpawner.pathesData", file, faults);
      } else if (auto* merge = dynamic_cast<const TracksMergeController*>(c.get())) {
        CheckArenaPaths(merge->pathesData, path + "/TracksMergeController.pathesData", file, faults);
      }
    }
  }
}

}  // namespace Pelmora::Content
