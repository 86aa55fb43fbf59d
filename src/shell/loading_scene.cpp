#include "shell/loading_scene.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/scene_manager.h"
#include "shell/level_manager.h"

namespace Pelmora::System {

using namespace Platform;

void LoadingScene::Start() {
  if (!Managers::LevelManager::Instance()) {
    throw std::logic_error("LoadingScene on \"" + name() + "\": no level manager is registered");
  }
  LoadCurrentLevel();
}

Task LoadingScene::LoadCurrentLevel() {
  AsyncOperation& load = SceneManager::LoadSceneAsync(Managers::LevelManager::Instance()->CurrentLevel());
  load.allowSceneActivation = false;
  const auto ms = static_cast<int>(std::lround(std::fmax(secondsToLoad, 0.0f) * 1000.0f));
  // The operation stays with the scene manager until it is done, and it cannot be done before it
  // is allowed: the reference holds across the wait.
  co_await Delay(ms, DelayType::Scaled, destroyCancellationToken());
  load.allowSceneActivation = true;
}

void LoadingScene::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("secondsToLoad", secondsToLoad);
}

}  // namespace Pelmora::System
