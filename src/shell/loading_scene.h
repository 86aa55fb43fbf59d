#pragma once
// LoadingScene: the component of the start-up scene. It loads the current level's scene in the
// background, holds it back for secondsToLoad seconds of game time, then lets it appear (at once
// if it has loaded, else as soon as loading completes).

#include "platform/engine/component.h"
#include "platform/tasks/task.h"

namespace Pelmora::System {

class LoadingScene : public Platform::Component {
 public:
  float secondsToLoad = 0;  // seconds of game time (the engine's time scale) the level is held back; 0

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Starts the routine; throws std::logic_error when no level manager is registered.
  void Start() override;

 private:
  Platform::Task LoadCurrentLevel();
};

}  // namespace Pelmora::System
