#include "shell/loading_scene.h"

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
  // The operation stays with the scene manager until it is done, and it cannot be done before it
  // is allowed: the reference holds across the wait. The hold is the authored seconds exactly
  // (a whole-millisecond Delay would move a hold near a frame's end by a frame); a hold of 0 or
  // less resumes in the next frame.
  co_await Wait(WaitKind::ScaledTime, secondsToLoad, destroyCancellationToken());
  load.allowSceneActivation = true;
}

void LoadingScene::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("secondsToLoad", secondsToLoad);
}

}  // namespace Pelmora::System
